// Times the four modules through the embedded host on the standard cases,
// with every core and with one thread, beside the plain loop nests they are
// checked against, each pass beside a copy loop over the bytes it reads and
// writes, each speed-up beside that of arithmetic in each core's cache (the
// machine's own), rayfold_filter on the same data against the fastest, and
// the forward projector beside the backprojector it is the transpose of (the
// same updates, in the other direction), and the solvers on a small case.
// Reports wall time, voxel-angle updates per second (the inner iterations of
// the three passes), threads, and the call's peak memory.
//
//   rayfold_bench [--quick] [--repeat N] [--threads N] [--only TEXT] [--no-plain] [--set-up]
// --threads: the thread count timed beside one (all cores by default);
// --only: the cases whose name holds TEXT (e.g. "3-D"), the solvers' among them;
// --no-plain: without the plain loop nests (minutes on the largest case);
// --set-up: only each module's time before its passes, at the thread count
// of the environment (bench/octave_bench.m reads these lines).
#include "embedded_host.h"
#include "module_table.h"
#include "lut/backproject_three_pass.h"
#include "lut/lut_setup.h"
#include "lut/scan_extents.h"
#include "reference/reference.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

struct bench_case {
    const char* name;
    int type, nb, np, na, ns;
};

const bench_case cases[] = {
    {"4-D type 1, nb 64, 16 angles", 1, 64, 16, 16, 16},
    {"4-D type 1, nb 128, 16 angles", 1, 128, 16, 16, 16},
    {"3-D type 14, nb 128, 32/32/16", 14, 128, 32, 32, 16},
    {"2-D type 7, nb 256, ns 180", 7, 256, 1, 1, 180},
    {"2-D type 7, nb 128, ns 180", 7, 128, 1, 1, 180},
};

// SIRT and CGLS run this many iterations on this case.
const bench_case solver_case = {"4-D type 1, nb 32, 6 angles", 1, 32, 6, 6, 6};
constexpr int solver_iterations = 5;

// The inner iterations of the three passes: each pass visits every target
// element once per angle of its family.
double updates(const bench_case& c) {
    return rayfold::extents_of<double>(*rayfold::find_scan_preset(c.type), c.np, c.na, c.ns, c.nb).work();
}

// The same, each pass, as the passes really do them: they skip the
// positions no later pass reads (the lookup-table module's count; the
// direct modules' differs from it only where a ray's rounding does).
rayfold::pass_updates updates_done(const bench_case& c) {
    const rayfold::lut_setup s = rayfold::derive_lut_setup(
        {float(c.np), float(c.na), float(c.ns), 0.1f, 0.2f, 0.3f, float(c.nb), float(c.nb + 1) / 2, float(c.type)});
    return rayfold::lut_updates_done(s);
}

// The passes' clock of a call: the moment each progress text arrives (the
// host hands each text to a listener as it is printed). Every module prints
// "Entering first loop" once its first volume exists and then a text naming
// each next step as a pass ends ("second loop", "third loop", "DONE").
struct pass_clock {
    std::chrono::steady_clock::time_point start, mark[4], end;  // start and end: the call's
    int marks = 0;

    void heard(const std::string& text) {
        static const char* const names[4] = {"Entering first loop", "second loop", "third loop", "DONE"};
        if (marks < 4 && text.find(names[marks]) != std::string::npos) mark[marks++] = std::chrono::steady_clock::now();
    }
    bool complete() const { return marks == 4; }
    double seconds(int pass) const { return std::chrono::duration<double>(mark[pass] - mark[pass - 1]).count(); }
    // Before the first pass: the checks, the output, the set-up; after the last: the return.
    double before() const { return std::chrono::duration<double>(mark[0] - start).count(); }
    double after() const { return std::chrono::duration<double>(end - mark[3]).count(); }
};

// Reads `read` bytes and writes `written` bytes of fresh memory (an array
// of the host's, as the image is), as a pass reads the volume before it and
// fills its own, spread over the threads in the same way: the floor the
// memory system sets to a pass's time.
double copy_loop_seconds(double read, double written, int threads, int repeat) {
    const int64_t in = int64_t(read / 4), out = int64_t(written / 4);
    std::vector<uint32_t> source(size_t(std::max<int64_t>(in, 1)), 1u);
    uint32_t kept = 0;
    double best = 1e300;
    for (int r = 0; r < repeat; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        auto block = embedded::make_numeric(mxSINGLE_CLASS, {size_t(std::max<int64_t>(out, 1)), 1});  // as the host gives an image
        uint32_t* target = embedded::data<uint32_t>(block.get());
        uint32_t folded = 0;
#pragma omp parallel num_threads(threads) reduction(^ : folded)
        {
#pragma omp for schedule(static) nowait
            for (int64_t i = 0; i < out; ++i) target[i] = i < in ? source[size_t(i)] : uint32_t(i);
#pragma omp for schedule(static)
            for (int64_t i = out; i < in; ++i) folded ^= source[size_t(i)];
        }
        kept ^= folded ^ target[out / 2];
        block.reset();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    if (kept == 0x9e3779b9u) std::printf(" ");  // keeps the reads
    return best;
}

// Arithmetic that stays in each core's first-level cache, in items taken
// as they come free (as the passes take theirs): each item adds a row of
// products into a sum row of its own thread's, over and over; the same work
// whatever the thread count, its best time of `repeat`. Its speed-up from
// one thread to all is what the machine itself gives work that neither
// shares nor waits for memory: a core's clock under full load against one
// core's alone and, on a virtual machine, the share of each core its
// threads really get. Timed just before a module's calls at the same thread
// count, as the machine's speed drifts from second to second.
double compute_loop_seconds(int threads, int repeat) {
    constexpr int items = 240, length = 2048, sweeps = 100;
    double best = 1e300, folded = 0;
    for (int rep = 0; rep < repeat; ++rep) {
        const auto t0 = std::chrono::steady_clock::now();
#pragma omp parallel num_threads(threads) reduction(+ : folded)
        {
            std::vector<double> row(length, 1.0), sums(length + 1, 0.0);
#pragma omp for schedule(dynamic)
            for (int k = 0; k < items; ++k)
                for (int r = 0; r < sweeps; ++r) {
                    const double w = 0.25 + 1e-9 * (r + k);
                    for (int i = 0; i < length; ++i) {
                        sums[size_t(i)] += (1.0 - w) * row[size_t(i)];
                        sums[size_t(i) + 1] += w * row[size_t(i)];
                    }
                }
            folded += sums[length / 2];
        }
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    if (folded == 0.5) std::printf(" ");  // keeps the sums
    return best;
}

// What each pass reads and writes: sino and the image of the module's class
// (bytes each), the two volumes single, as many values as the passes form.
struct pass_bytes {
    double read[3], written[3];
};

pass_bytes bytes_of_passes(const bench_case& c, const rayfold::pass_updates& done, double element) {
    const auto e = rayfold::extents_of<double>(*rayfold::find_scan_preset(c.type), c.np, c.na, c.ns, c.nb);
    const double v1 = 4 * done.first / c.ns, v2 = 4 * done.second / c.np;
    return {{element * e.np * e.na * e.ns * e.nb, v1, v2}, {v1, v2, element * e.image()}};
}

std::string module_dir(const char* argv0) {
    std::string self(argv0);
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) self.assign(buf, size_t(n));
    const std::string dir = self.substr(0, self.find_last_of('/'));
    return dir + "/../embedded";
}

struct timing {
    double seconds;
    size_t peak_bytes;
};

// The best wall time of `repeat` runs. What a run returns (the image) is
// released after its time is taken: freeing the output is the caller's
// business, not part of the call.
template <class F>
double best_of(int repeat, F&& run) {
    double best = 1e300;
    for (int r = 0; r < repeat; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        auto result = run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

void row(const char* module, int threads, double seconds, double ups, size_t peak, double baseline) {
    std::printf("  %-26s %3d threads %9.4f s %10.3g upd/s", module, threads, seconds, ups / seconds);
    if (peak) std::printf(" %8.1f MiB", double(peak) / (1024.0 * 1024.0));
    else std::printf("        -   ");
    if (baseline > 0) std::printf("  x%.1f vs plain", baseline / seconds);
    std::printf("\n");
}

// Below a module's row: each pass's time, its updates per second (those it
// really does) and its time over the copy loop's over the same bytes.
void pass_rows(const pass_clock& clock, const rayfold::pass_updates& done, const double floor[3]) {
    const double t[3] = {clock.seconds(1), clock.seconds(2), clock.seconds(3)};
    std::printf("  %-26s passes %.4f %.4f %.4f s, %.3g %.3g %.3g upd/s, x%.1f x%.1f x%.1f the copy loop\n", "", t[0],
                t[1], t[2], done.first / t[0], done.second / t[1], done.third / t[2], t[0] / floor[0], t[1] / floor[1],
                t[2] / floor[2]);
    std::printf("  %-26s before the passes %.2f ms, after them %.2f ms\n", "", 1e3 * clock.before(), 1e3 * clock.after());
}

// The fastest module's call on a case at each thread count, among the
// modules that take each class as it is ([single][one thread]) and among all.
struct fastest_calls {
    double of_class[2][2] = {{1e300, 1e300}, {1e300, 1e300}};
    const char* name[2][2] = {{"", ""}, {"", ""}};
    double of_all(bool one) const { return std::min(of_class[0][one], of_class[1][one]); }
    void heard(const char* module, bool single, bool one, double s) {
        if (s < of_class[single][one]) of_class[single][one] = s, name[single][one] = module;
    }
};

// rayfold_filter on the same data, single and double, against the fastest
// module that takes the filtered data's class as it is (single: lut32 or
// direct32; double: direct64 or its legacy twin) and against the fastest of
// all four, at the same thread count. Filter 'None' is the call's floor:
// the host's result and one copy of the data; what the filter adds beyond
// it is its own work, less that copy. The host's creation of the result
// alone (zero-filled, on one thread) is part of every module's call too.
void time_filter(const std::string& dir, const bench_case& c, const std::vector<float>& sino_f,
                 const std::vector<double>& sino_d, int cores, int repeat, const fastest_calls& fastest) {
    embedded::module filter(dir + "/rayfold_filter.so");
    const size_t n = sino_f.size();
    for (bool single : {true, false}) {
        const mxClassID id = single ? mxSINGLE_CLASS : mxDOUBLE_CLASS;
        auto sino = embedded::make_numeric(id, {n, 1});
        if (single) std::memcpy(mxGetData(sino.get()), sino_f.data(), n * 4);
        else std::memcpy(mxGetData(sino.get()), sino_d.data(), n * 8);
        const auto nb = embedded::make_double(c.nb), type = embedded::make_double(c.type);
        const auto none = embedded::make_string("None");
        const std::vector<const mxArray*> raw = {sino.get(), nb.get(), type.get()};
        const std::vector<const mxArray*> copy_only = {sino.get(), nb.get(), type.get(), none.get()};
        for (int t : {cores, 1}) {
            omp_set_num_threads(t);
            const bool one = t == 1;
            const double s = best_of(repeat, [&] { return filter.call(1, raw); });
            const double floor = best_of(repeat, [&] { return filter.call(1, copy_only); });
            const double result = best_of(repeat, [&] { return embedded::make_numeric(id, {n, 1}); });
            const double of_class = fastest.of_class[single][one];
            std::printf("  %-26s %3d threads %9.5f s  %5.1f %% of %s's call, %5.1f %% of the fastest of all; "
                        "'None' %.1f %%, beyond it %.1f %%; the host's result alone %.1f %%\n",
                        single ? "rayfold_filter, single" : "rayfold_filter, double", t, s, 100 * s / of_class,
                        fastest.name[single][one], 100 * s / fastest.of_all(one), 100 * floor / of_class,
                        100 * (s - floor) / of_class, 100 * result / of_class);
        }
    }
}

// The ten inputs of a call on case c: its data (image or projections),
// then the nine scalars.
std::vector<embedded::array_ptr> scan_inputs(embedded::array_ptr data, const bench_case& c) {
    std::vector<embedded::array_ptr> in;
    in.push_back(std::move(data));
    for (double v : {double(c.np), double(c.na), double(c.ns), 0.1, 0.2, 0.3, double(c.nb), double(c.nb + 1) / 2,
                     double(c.type)})
        in.push_back(embedded::make_double(v));
    return in;
}

// n values uniform in [0, 1), of the class of the data of a single or a double module.
embedded::array_ptr random_array(bool single, size_t n, unsigned seed) {
    auto a = embedded::make_numeric(single ? mxSINGLE_CLASS : mxDOUBLE_CLASS, {n, 1});
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(0.0f, 1.0f);
    for (size_t i = 0; i < n; ++i) {
        if (single) embedded::data<float>(a.get())[i] = dist(gen);
        else embedded::data<double>(a.get())[i] = dist(gen);
    }
    return a;
}

size_t image_elements(const bench_case& c) {
    return size_t(std::pow(double(c.nb), rayfold::find_scan_preset(c.type)->dims()));
}

size_t data_elements(const bench_case& c) { return size_t(c.nb) * c.ns * c.na * c.np; }

// The best time of a module's call, with its peak memory; a failure is reported.
double timed_call(const embedded::module& mod, const char* what, const std::vector<const mxArray*>& raw, int repeat,
                  size_t* peak = nullptr) {
    return best_of(repeat, [&] {
        embedded::call_result r = mod.call(1, raw);
        if (r.failed) std::fprintf(stderr, "%s failed: %s\n", what, r.message.c_str());
        if (peak) *peak = r.peak_bytes;
        return r;
    });
}

// The best times of two calls made in turn, `repeat` times each: on a
// machine whose speed drifts from second to second, both meet the same.
std::pair<double, double> best_in_turn(const embedded::module& a, const std::vector<const mxArray*>& in_a,
                                       const embedded::module& b, const std::vector<const mxArray*>& in_b,
                                       int repeat) {
    double best[2] = {1e300, 1e300};
    for (int r = 0; r < repeat; ++r) {
        best[0] = std::min(best[0], best_of(1, [&] { return a.call(1, in_a); }));
        best[1] = std::min(best[1], best_of(1, [&] { return b.call(1, in_b); }));
    }
    return {best[0], best[1]};
}

// rayfold_project on an image of the class of each partner's data, at every
// core and at one thread, with its time over the partner's: over the
// partner's row above, and over the partner called in turn with it. The
// image is held beside the call.
void time_projector(const std::string& dir, const bench_case& c, int cores, int repeat, double ups,
                    std::map<std::string, double[2]>& times) {
    embedded::module mod(dir + "/rayfold_project" + embedded::module_suffix);
    for (const char* partner : {"rayfold_lut32", "rayfold_direct64"}) {
        const bool single = std::strcmp(partner, "rayfold_lut32") == 0;
        const embedded::module back(dir + "/" + partner + embedded::module_suffix);
        const auto in = scan_inputs(random_array(single, image_elements(c), 8), c);
        const auto data = scan_inputs(random_array(single, data_elements(c), 9), c);
        const std::string label = std::string("rayfold_project, ") + (single ? "single" : "double");
        for (int t : {cores, 1}) {
            omp_set_num_threads(t);
            size_t peak = 0;
            const double s = timed_call(mod, "rayfold_project", embedded::pointers(in), repeat, &peak);
            row(label.c_str(), t, s, ups, peak, 0);
            const auto [p, b] = best_in_turn(mod, embedded::pointers(in), back, embedded::pointers(data), repeat);
            std::printf("  %-26s time over %s's: x%.2f; called in turn with it: x%.2f (%.4f s, %.4f s); "
                        "its image beside the call: %.1f MiB\n",
                        "", partner, s / times[partner][t == 1], p / b, p, b,
                        double(image_elements(c)) * (single ? 4 : 8) / (1024.0 * 1024.0));
        }
    }
}

// What each module does before its first pass on case c (its checks, the
// memory rule, the output, the angle tables and kept positions), the best
// of `repeat` calls: one line per module, "set-up <module> <ms> ms".
void time_set_up(const std::string& dir, const bench_case& c, int repeat) {
    for (const embedded::module_facts& facts : embedded::module_table) {
        const embedded::module mod(dir + "/" + facts.name + embedded::module_suffix);
        const auto in = scan_inputs(random_array(facts.data_class == mxSINGLE_CLASS, data_elements(c), 7), c);
        pass_clock clock;
        embedded::set_text_listener([&](const std::string& text) { clock.heard(text); });
        double best = 1e300;
        for (int r = 0; r < repeat; ++r) {
            clock = pass_clock();
            clock.start = std::chrono::steady_clock::now();
            const embedded::call_result result = mod.call(1, embedded::pointers(in));
            if (result.failed) std::fprintf(stderr, "%s failed: %s\n", facts.name, result.message.c_str());
            if (clock.marks > 0) best = std::min(best, clock.before());
        }
        embedded::set_text_listener(nullptr);
        std::printf("  set-up %s %.4f ms\n", facts.name, 1e3 * best);
    }
}

// rayfold_iterate's SIRT and CGLS on the solver case, in both widths, beside
// one projection and one backprojection of that case: an iteration makes
// one of each, and a call makes iterations + 1 of those pairs.
void time_solvers(const std::string& dir, int cores, int repeat) {
    const bench_case& c = solver_case;
    std::printf("\nSIRT and CGLS, %s, %d iterations a call\n", c.name, solver_iterations);
    const embedded::module iterate(dir + "/rayfold_iterate" + embedded::module_suffix);
    const embedded::module project(dir + "/rayfold_project" + embedded::module_suffix);
    for (bool single : {true, false}) {
        const char* partner = single ? "rayfold_lut32" : "rayfold_direct64";
        const embedded::module back(dir + "/" + partner + embedded::module_suffix);
        const auto image = scan_inputs(random_array(single, image_elements(c), 10), c);
        const auto data = scan_inputs(random_array(single, data_elements(c), 11), c);
        std::vector<embedded::array_ptr> solve[2];  // SIRT (method 1), CGLS (2): the data, then the options
        for (int method : {1, 2}) {
            solve[method - 1] = scan_inputs(random_array(single, data_elements(c), 11), c);
            for (double v : {double(method), double(solver_iterations), 0.0, 0.0})
                solve[method - 1].push_back(embedded::make_double(v));
            solve[method - 1].push_back(embedded::make_numeric(mxDOUBLE_CLASS, {0, 0}));  // no initial image
            solve[method - 1].push_back(embedded::make_double(0));                        // not verbose
        }
        for (int t : {cores, 1}) {
            omp_set_num_threads(t);
            const double pair = timed_call(project, "rayfold_project", embedded::pointers(image), repeat) +
                                timed_call(back, partner, embedded::pointers(data), repeat);
            for (int method : {1, 2}) {
                const auto& in = solve[method - 1];
                const double s = timed_call(iterate, "rayfold_iterate", embedded::pointers(in), repeat);
                const double each = s / (solver_iterations + 1);
                std::printf("  %-26s %3d threads %9.4f s, %.4f s a pair: x%.2f of one rayfold_project and one %s call\n",
                            (std::string(method == 1 ? "SIRT, " : "CGLS, ") + (single ? "single" : "double")).c_str(), t,
                            s, each, each / pair, partner);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool quick = false, plain = true, set_up_only = false;
    int repeat = 3, cores = omp_get_num_procs();
    std::string only;  // the cases whose name holds this text; every case when empty
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--quick")) quick = true;
        else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) repeat = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--threads") && i + 1 < argc) cores = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) only = argv[++i];
        else if (!std::strcmp(argv[i], "--no-plain")) plain = false;
        else if (!std::strcmp(argv[i], "--set-up")) set_up_only = true;
    }
    const std::string dir = module_dir(argv[0]);
    // Uncleared results as the real hosts hand them over: the host's test
    // fill would add a pass of its own over every one.
    embedded::set_uncleared_fill(false);
    std::printf("rayfold benchmark: %d threads beside one, best of %d runs\n", cores, repeat);

    for (const bench_case& c : cases) {
        if (quick && c.nb > 64 && c.type == 1) continue;
        if (std::string(c.name).find(only) == std::string::npos) continue;
        if (set_up_only) {
            std::printf("\n%s\n", c.name);
            time_set_up(dir, c, repeat);
            continue;
        }
        const size_t n = size_t(c.nb) * c.ns * c.na * c.np;
        std::mt19937 gen(7);
        std::uniform_real_distribution<float> dist(0.0f, 1.0f);
        std::vector<float> sino_f(n);
        for (float& v : sino_f) v = dist(gen);
        const std::vector<double> sino_d(sino_f.begin(), sino_f.end());
        const double ups = updates(c);
        std::map<std::string, double[2]> times;  // [all cores, one thread]
        const rayfold::pass_updates done = updates_done(c);
        const auto parts = rayfold::extents_of<double>(*rayfold::find_scan_preset(c.type), c.np, c.na, c.ns, c.nb);
        std::printf("\n%s: %.3g voxel-angle updates (passes %.3g %.3g %.3g); done %.3g (%.3g %.3g %.3g)\n", c.name,
                    ups, parts.first_pass_work(), parts.second_pass_work(), parts.third_pass_work(),
                    done.first + done.second + done.third, done.first, done.second, done.third);

        const reference::parameters<float> pf{float(c.np), float(c.na), float(c.ns), 0.1f, 0.2f, 0.3f, float(c.nb),
                                              float(c.nb + 1) / 2, float(c.type)};
        const reference::parameters<double> pd{double(c.np), double(c.na), double(c.ns), 0.1, 0.2, 0.3, double(c.nb),
                                               double(c.nb + 1) / 2, double(c.type)};
        double plain_lut = 0, plain_d64 = 0, plain_d32 = 0;  // 0: not timed
        if (plain) {
            plain_lut = best_of(1, [&] { return reference::lut_backproject(sino_f, pf); });
            plain_d64 = best_of(1, [&] { return reference::direct_backproject(sino_d, pd); });
            plain_d32 = best_of(1, [&] { return reference::direct_backproject(sino_f, pf); });
            row("plain lookup-table loops", 1, plain_lut, ups, 0, 0);
            row("plain direct loops, double", 1, plain_d64, ups, 0, 0);
            row("plain direct loops, single", 1, plain_d32, ups, 0, 0);
        }

        // The copy loop over each pass's bytes, single and double, at all cores and one thread.
        double floors[2][2][3];  // [single][one thread][pass]
        for (bool single : {false, true}) {
            const pass_bytes b = bytes_of_passes(c, done, single ? 4 : 8);
            for (int t : {cores, 1}) {
                for (int k = 0; k < 3; ++k) floors[single][t == 1][k] = copy_loop_seconds(b.read[k], b.written[k], t, repeat);
                std::printf("  %-26s %3d threads  passes %.4f %.4f %.4f s\n", single ? "copy loop, single" : "copy loop, double",
                            t, floors[single][t == 1][0], floors[single][t == 1][1], floors[single][t == 1][2]);
            }
        }

        fastest_calls fastest;
        for (const embedded::module_facts& facts : embedded::module_table) {
            const char* m = facts.name;
            embedded::module mod(dir + "/" + m + embedded::module_suffix);
            const bool single = facts.data_class == mxSINGLE_CLASS;
            auto sino = embedded::make_numeric(single ? mxSINGLE_CLASS : mxDOUBLE_CLASS, {n, 1});
            if (single) std::memcpy(mxGetData(sino.get()), sino_f.data(), n * 4);
            else std::memcpy(mxGetData(sino.get()), sino_d.data(), n * 8);
            const auto in = scan_inputs(std::move(sino), c);
            const std::vector<const mxArray*> raw = embedded::pointers(in);
            const double baseline = facts.entry == embedded::binding::lower ? plain_lut : single ? plain_d32 : plain_d64;

            double* per_thread = times[m];
            double compute[2];  // the compute loop's, [all cores, one thread]
            for (int t : {cores, 1}) {
                omp_set_num_threads(t);
                compute[t == 1] = compute_loop_seconds(t, repeat);
                size_t peak = 0;
                pass_clock clock, best_clock;
                double best_call = 1e300;
                embedded::set_text_listener([&](const std::string& text) { clock.heard(text); });
                const double s = best_of(repeat, [&] {
                    clock = pass_clock();
                    clock.start = std::chrono::steady_clock::now();
                    embedded::call_result r = mod.call(1, raw);
                    clock.end = std::chrono::steady_clock::now();
                    const double call = std::chrono::duration<double>(clock.end - clock.start).count();
                    if (r.failed) std::fprintf(stderr, "%s failed: %s\n", m, r.message.c_str());
                    if (call < best_call) best_call = call, best_clock = clock;
                    peak = r.peak_bytes;
                    return r;
                });
                embedded::set_text_listener(nullptr);
                row(m, t, s, ups, peak, t == 1 ? baseline : 0);
                if (best_clock.complete()) pass_rows(best_clock, done, floors[single][t == 1]);
                per_thread[t == 1] = s;
                fastest.heard(m, single, t == 1, s);
            }
            const double speed_up = per_thread[1] / per_thread[0], machine = compute[1] / compute[0];
            std::printf("  %-26s speed-up with %d threads: x%.1f; the compute loop's beside it x%.1f, %.2f of it\n", m,
                        cores, speed_up, machine, speed_up / machine);
        }
        time_filter(dir, c, sino_f, sino_d, cores, repeat, fastest);
        time_projector(dir, c, cores, repeat, ups, times);
    }
    if (!set_up_only && std::string(solver_case.name).find(only) != std::string::npos) time_solvers(dir, cores, repeat);
    return 0;
}
