// rayfold-mpi under mpirun: with 3 and 4 ranks and uneven splits, the image
// equals a single call's bit for bit; a rank killed mid-run ends the job
// with a failure that names it and leaves no output file behind.
#include "mat73_read.h"
#include "common/inputs.h"
#include "mat_file.h"
#include "module_call.h"
#include "slab_modules.h"
#include "slab_programs.h"
#include "slab_run.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace slab_tests;

// Open MPI refuses to start as root unless told; CI runs as root. One thread
// a rank: the machine may have two cores for four ranks.
const std::vector<std::string> mpi_environment = {"OMPI_ALLOW_RUN_AS_ROOT=1", "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1",
                                                  "OMP_NUM_THREADS=1"};

std::vector<std::string> mpirun(int ranks, const std::vector<std::string>& args) {
    std::vector<std::string> command = {RAYFOLD_MPIEXEC, "-n", std::to_string(ranks), "--oversubscribe",
                                        RAYFOLD_MPI_PROGRAM};
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

struct mpi_case {
    const char* module;
    int type, nb, angles, ranks;
    bool budget_for_one;  // --memory that holds slabs of one position; else none (four slabs a rank)
    const char* slabs;    // what rank 0 reports
    std::vector<std::string> extra = {};  // options of both the single call and the MPI run
};

// The --memory in which a rank holds slabs of one position and not two, as the program plans it.
std::string memory_for_one_position(const std::string& module, const std::string& in) {
    const auto inputs = rayfold::cli::read_module_inputs(in);
    const std::vector<const mxArray*> raw = embedded::pointers(inputs);
    const rayfold::slab_plan plan = rayfold::cli::plan_slabs(module, raw.data());
    return std::to_string(int64_t(rayfold::cli::slab_run_bytes(plan, rayfold::cli::input_bytes(raw), 1) +
                                  plan.bytes_per_position / 2));
}

TEST(MpiRuns, RanksTogetherGiveTheSingleCallsImage) {
    const mpi_case cases[] = {
        {"rayfold_lut32", 1, 13, 3, 3, false, "7 slabs of 2 positions on 3 ranks"},   // the last of 1
        {"rayfold_direct64", 1, 13, 3, 4, false, "13 slabs of 1 position on 4 ranks"},
        {"rayfold_direct32", 14, 15, 4, 3, true, "15 slabs of 1 position on 3 ranks"},
        {"rayfold_lut32", 14, 23, 4, 4, false, "12 slabs of 2 positions on 4 ranks"},  // the last of 1
        {"rayfold_direct64", 1, 11, 3, 3, false, "11 slabs of 1 position on 3 ranks", {"--filter", "hann"}},
    };
    for (const mpi_case& c : cases) {
        const std::string folder = scratch_folder(std::string("mpi_") + c.module + "_" + std::to_string(c.ranks));
        const std::string in = make_phantom(folder, c.type, c.nb, c.angles,
                                            testing_support::module_class(c.module) == mxSINGLE_CLASS ? "single" : "double");
        const std::string whole = whole_call(folder, c.module, in, c.extra);
        const std::string out = folder + "/mpi.mat";
        std::vector<std::string> args = {"run", "--module", c.module, "--in", in, "--out", out};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        if (c.budget_for_one) {
            args.push_back("--memory");
            args.push_back(memory_for_one_position(c.module, in));
        }
        const program_result r = run_program(mpirun(c.ranks, args), mpi_environment);
        const std::string what = std::string(c.module) + " type " + std::to_string(c.type) + ", " + c.slabs;
        ASSERT_EQ(r.status, 0) << what << "\n" << r.output;
        EXPECT_NE(r.output.find(c.slabs), std::string::npos) << what << "\n" << r.output;
        const mat73_array got = read_mat73(out), want = read_mat73(whole);
        EXPECT_EQ(got.dims, want.dims) << what;
        EXPECT_EQ(got.matlab_class, want.matlab_class) << what;
        EXPECT_TRUE(got.bytes == want.bytes) << what << ": the ranks' image differs from the single call's";
    }
}

// The process of `rank` among the children of `launcher`, or 0.
pid_t rank_process(pid_t launcher, int rank) {
    const std::string wanted = "OMPI_COMM_WORLD_RANK=" + std::to_string(rank);
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string pid, command, state;
        pid_t parent = 0;
        stat >> pid >> command >> state >> parent;
        if (parent != launcher) continue;
        std::ifstream environ_file(entry.path() / "environ");
        for (std::string variable; std::getline(environ_file, variable, '\0');)
            if (variable == wanted) return pid_t(std::stol(name));
    }
    return 0;
}

std::vector<std::string> temporaries(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (const std::string name = entry.path().filename().string();
            name.rfind(".rayfold-", 0) == 0 && name.find("-mpi.mat.") != std::string::npos)
            found.push_back(entry.path());
    return found;
}

bool has_temporary(const std::string& folder) { return !temporaries(folder).empty(); }

TEST(MpiRuns, AKilledRankEndsTheRunWithoutAnOutputFile) {
    const std::string folder = scratch_folder("mpi_killed");
    const std::string in = make_phantom(folder, 1, 96, 12, "single");
    const std::string out = folder + "/mpi.mat", log = folder + "/mpirun.txt";
    const pid_t launcher = start_program(
        mpirun(3, {"run", "--module", "rayfold_lut32", "--in", in, "--out", out}), mpi_environment, log);

    // Once rank 0 has begun the output, rank 1 is at work on its first slab.
    pid_t victim = 0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < give_up && !(victim && has_temporary(folder))) {
        if (!victim) victim = rank_process(launcher, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(victim && has_temporary(folder)) << "the run did not get under way";
    ASSERT_EQ(kill(victim, SIGKILL), 0);
    const program_result r = wait_for_program(launcher, log);

    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("rank 1"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("signal 9"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("image: written"), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(out)) << "a killed run left " << out;
    // Rank 0 removes its temporary when the launcher stops it; should the
    // launcher's SIGKILL come first, what is left is no MAT file.
    for (const std::string& t : temporaries(folder))
        EXPECT_FALSE(has_mat73_header(t)) << "a killed run left a temporary that looks complete: " << t;
}

// Inputs the module refuses end every rank with the module's own message,
// before any rank computes or rank 0 writes.
TEST(MpiRuns, ARefusalEndsEveryRankWithTheModulesMessage) {
    const std::string folder = scratch_folder("mpi_refusal");
    const std::string good = make_phantom(folder, 1, 8, 2, "double");
    auto inputs = rayfold::cli::read_module_inputs(good);
    inputs[rayfold::in_type] = embedded::make_double(9);
    std::vector<rayfold::cli::named_array> named;
    for (int k = 0; k < rayfold::input_count; ++k) named.push_back({rayfold::input_names[k], inputs[size_t(k)].get()});
    const std::string in = folder + "/type9.mat", out = folder + "/mpi.mat";
    rayfold::cli::write_mat_file(in, named, rayfold::cli::mat_format::v5);

    const program_result r =
        run_program(mpirun(3, {"run", "--module", "rayfold_direct64", "--in", in, "--out", out}), mpi_environment);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("rayfold-mpi: rayfold_direct64 failed: Input 10 (type) must be one of the scan types"),
              std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(has_temporary(folder));
}

}  // namespace
