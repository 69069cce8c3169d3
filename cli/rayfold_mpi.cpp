// rayfold-mpi: one module call spread over the ranks of an MPI job. The
// image is cut into slabs that the ranks take in turn (slab k on rank
// k mod size), each rank using every core it was given; rank 0 also writes
// every slab into the output file in order, its own and those the others
// send. A rank that fails aborts the job; a job that ends early leaves no
// output file.
#include "atomic_file.h"
#include "byte_size.h"
#include "common/call_error.h"
#include "mat73_slab_file.h"
#include "mat_file.h"
#include "module_files.h"
#include "module_table.h"
#include "mpi_transfer.h"
#include "options.h"
#include "output_paths.h"
#include "sinogram_filter.h"
#include "slab_modules.h"
#include "slab_progress.h"
#include "slab_run.h"

#include <mpi.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace rayfold;
using namespace rayfold::cli;

const char* usage =
    "usage: mpirun [-n K] rayfold-mpi run --module M --in IN.mat --out OUT.mat [--memory SIZE] [--filter NAME]\n"
    "  the ranks take slabs of the image in turn; rank 0 writes them into OUT.mat (version 7.3).\n"
    "  --memory SIZE (2GiB, 512MiB): what each rank may hold; without it the image is cut into\n"
    "  four slabs per rank. --filter NAME: rank 0 filters sino first, as rayfold run --filter does.\n";

// Ends the whole job. Rank 0 calls it only once its temporary output is
// gone; the launcher's SIGTERM to the other ranks' writer, had it one, is
// handled where the file is written.
[[noreturn]] void abort_job(int rank, const std::string& what) {
    std::fprintf(stderr, "rayfold-mpi: rank %d: %s\n", rank, what.c_str());
    std::fflush(stderr);
    MPI_Abort(MPI_COMM_WORLD, 1);
    _exit(1);  // not reached
}

struct job {
    std::string module, out;
    double budget = std::numeric_limits<double>::infinity();
    int rank = 0, size = 1;
};

// Rank 0 says whether to go on (0) or the exit status everyone returns.
int agree(int status) {
    MPI_Bcast(&status, 1, MPI_INT, 0, MPI_COMM_WORLD);
    return status;
}

// Rank 0: reads the inputs and runs the module's checks; 0 when the run can start.
int prepare(const job& j, const options& o, std::vector<embedded::array_ptr>& in) {
    try {
        check_paths({{"--in", o.required("in")}}, {{"--out", j.out}});  // and removes what killed runs left
        in = read_module_inputs(o.required("in"));
        if (o.has("filter"))
            in[0] = filter_sinogram(module_folder(""), in[0].get(), in[7].get(), in[9].get(), o.text("filter"),
                                    embedded::find_module(j.module)->data_class);
        const std::vector<const mxArray*> raw = embedded::pointers(in);
        plan_slabs(j.module, raw.data());
        return 0;
    } catch (const call_error& e) {
        std::fprintf(stderr, "rayfold-mpi: %s failed: %s\n", j.module.c_str(), e.text());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rayfold-mpi: %s\n", e.what());
    }
    return 1;
}

// Slab r into `buffer`; a refusal by the module or a failure comes out as
// std::runtime_error with its message.
void compute(const job& j, const std::vector<const mxArray*>& raw, const slab_range& r, void* buffer) {
    try {
        compute_slab(j.module, raw.data(), r, buffer);
        embedded::take_loose_transcript();  // the module's text of each slab is not shown
    } catch (const call_error& e) {
        throw std::runtime_error(j.module + " failed: " + e.text());
    }
}

void write_slabs(const job& j, const std::vector<const mxArray*>& raw, const slab_plan& plan, const slab_schedule& s) {
    write_atomically(j.out, [&](const std::string& temporary) {
        mat73_slab_file file(temporary, "image", plan.image_class, plan.dims);
        slab_buffer buffer(plan, s.width);
        slab_progress progress(j.module + " on " + std::to_string(j.size) + (j.size == 1 ? " rank" : " ranks"), s.count(), stdout);
        for (int64_t k = 0; k < s.count(); ++k) {
            const slab_range r = s.slab(k);
            const int owner = int(k % j.size);
            if (owner == 0) compute(j, raw, r, buffer.data.get());
            else receive_bytes(buffer.data.get(), buffer.bytes(r), owner, MPI_COMM_WORLD);
            file.write(slab_offset(plan, r), uint64_t(r.width() * plan.elements_per_position), buffer.data.get());
            progress.done(k + 1);
        }
        progress.finish();
        write_tail(file, plan);
        file.finish();
    });
}

void send_slabs(const job& j, const std::vector<const mxArray*>& raw, const slab_plan& plan, const slab_schedule& s) {
    try {
        slab_buffer buffer(plan, s.width);
        for (int64_t k = j.rank; k < s.count(); k += j.size) {
            const slab_range r = s.slab(k);
            compute(j, raw, r, buffer.data.get());
            send_bytes(buffer.data.get(), buffer.bytes(r), 0, MPI_COMM_WORLD);
        }
    } catch (const std::exception& e) {
        abort_job(j.rank, e.what());
    }
}

int run(const std::vector<std::string>& args, job& j) {
    const options o(args, {"module", "in", "out", "memory", "filter"});
    j.module = o.required("module");
    j.out = o.required("out");
    o.required("in");
    if (!is_module_name(j.module)) throw usage_error("--module: no module named '" + j.module + "'");
    if (o.has("memory")) j.budget = parse_byte_size(o.text("memory"), "--memory");

    std::vector<embedded::array_ptr> in;
    if (int status = agree(j.rank == 0 ? prepare(j, o, in) : 0)) return status;
    in = broadcast_inputs(std::move(in), MPI_COMM_WORLD);
    const std::vector<const mxArray*> raw = embedded::pointers(in);

    slab_plan plan;
    try {
        plan = plan_slabs(j.module, raw.data());
    } catch (const call_error& e) {
        abort_job(j.rank, j.module + " failed: " + e.text());
    }
    // Rank 0 chooses the width for all: what a slab holds depends on the
    // thread count, which the launcher may give each rank differently.
    int64_t width = 0;
    if (j.rank == 0) {
        try {
            const int64_t even_split = std::max<int64_t>(1, (plan.positions + 4 * j.size - 1) / (4 * j.size));
            width = schedule_within(plan, j.budget, input_bytes(raw), even_split).width;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "rayfold-mpi: %s\n", e.what());
        }
    }
    MPI_Bcast(&width, 1, MPI_INT64_T, 0, MPI_COMM_WORLD);
    if (width <= 0) return 1;
    const slab_schedule schedule{plan.positions, width};
    if (j.rank == 0) {
        std::printf("%s: %lld slabs of %lld position%s on %d rank%s, at most %s held by each; rank 0 has %d thread%s\n",
                    j.module.c_str(), static_cast<long long>(schedule.count()), static_cast<long long>(schedule.width),
                    schedule.width == 1 ? "" : "s", j.size, j.size == 1 ? "" : "s",
                    format_bytes(slab_run_bytes(plan, input_bytes(raw), schedule.width)).c_str(), omp_get_max_threads(),
                    omp_get_max_threads() == 1 ? "" : "s");
        std::fflush(stdout);
        try {
            write_slabs(j, raw, plan, schedule);
        } catch (const std::exception& e) {
            abort_job(0, e.what());
        }
        std::printf("image: written to %s\n", j.out.c_str());
    } else {
        send_slabs(j, raw, plan, schedule);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    MPI_Init(&argc, &argv);
    job j;
    MPI_Comm_rank(MPI_COMM_WORLD, &j.rank);
    MPI_Comm_size(MPI_COMM_WORLD, &j.size);
    // A lost rank makes the transfers fail here, so that rank 0 removes its
    // temporary file and says which rank it lost before the job ends.
    MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN);
    const std::vector<std::string> args(argv + (argc > 1 ? 2 : 1), argv + argc);
    const std::string command = argc > 1 ? argv[1] : "";
    int status = 0;
    try {
        const bool asks_for_help = std::any_of(args.begin(), args.end(), [](const std::string& a) {
            return a == "--help" || a == "-h";
        });
        if (command == "help" || command == "--help" || command == "-h" || (command == "run" && asks_for_help)) {
            if (j.rank == 0) std::fputs(usage, stdout);
        } else if (command != "run") {
            throw usage_error(command.empty() ? "no subcommand given" : "unknown subcommand '" + command + "'");
        } else {
            status = run(args, j);
        }
    } catch (const usage_error& e) {
        if (j.rank == 0) std::fprintf(stderr, "rayfold-mpi: %s\n%s", e.what(), usage);
        status = 2;
    }
    MPI_Finalize();
    return status;
}
