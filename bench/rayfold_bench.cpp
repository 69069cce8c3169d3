// Times the four modules through the embedded host on the standard cases,
// with every core and with one thread, beside the plain loop nests they are
// checked against, rayfold_filter on the same data against the fastest, and
// the forward projector beside the backprojector it is the transpose of (the
// same updates, in the other direction). Reports wall time, voxel-angle updates per second (the
// inner iterations of the three passes), threads, and the call's peak memory.
//
//   rayfold_bench [--quick] [--repeat N]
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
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
};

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

// The pass times in the lookup-table module's progress lines: each line
// after the first gives the clock since the first volume existed.
std::string pass_times(const std::string& transcript) {
    double clock[3] = {0, 0, 0};
    int found = 0;
    for (size_t at = 0; found < 3 && (at = transcript.find("clock=", at)) != std::string::npos; at += 6)
        clock[found++] = std::atof(transcript.c_str() + at + 6);
    if (found < 3) return "";
    char text[96];
    std::snprintf(text, sizeof text, "  passes %.3f %.3f %.3f s", clock[0], clock[1] - clock[0], clock[2] - clock[1]);
    return text;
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

// rayfold_filter on the same data, single and double, against the fastest
// module's call at the same thread count (fastest[0]: all cores, [1]: one).
void time_filter(const std::string& dir, const bench_case& c, const std::vector<float>& sino_f,
                 const std::vector<double>& sino_d, int cores, int repeat, const double fastest[2]) {
    embedded::module filter(dir + "/rayfold_filter.so");
    const size_t n = sino_f.size();
    for (bool single : {true, false}) {
        auto sino = embedded::make_numeric(single ? mxSINGLE_CLASS : mxDOUBLE_CLASS, {n, 1});
        if (single) std::memcpy(mxGetData(sino.get()), sino_f.data(), n * 4);
        else std::memcpy(mxGetData(sino.get()), sino_d.data(), n * 8);
        const auto nb = embedded::make_double(c.nb), type = embedded::make_double(c.type);
        const std::vector<const mxArray*> raw = {sino.get(), nb.get(), type.get()};
        for (int t : {cores, 1}) {
            omp_set_num_threads(t);
            const double s = best_of(repeat, [&] { return filter.call(1, raw); });
            std::printf("  %-26s %3d threads %9.4f s   %5.1f %% of the fastest module's call\n",
                        single ? "rayfold_filter, single" : "rayfold_filter, double", t, s,
                        100 * s / fastest[t == 1]);
        }
    }
}

// rayfold_project on an image of the class of each partner's data, at every
// core and at one thread, with its time over the partner's.
void time_projector(const std::string& dir, const bench_case& c, int cores, int repeat, double ups,
                    std::map<std::string, double[2]>& times) {
    embedded::module mod(dir + "/rayfold_project.so");
    const size_t n = size_t(std::pow(double(c.nb), rayfold::find_scan_preset(c.type)->dims()));
    std::mt19937 gen(8);
    std::uniform_real_distribution<float> dist(0.0f, 1.0f);
    for (const char* partner : {"rayfold_lut32", "rayfold_direct64"}) {
        const bool single = std::strcmp(partner, "rayfold_lut32") == 0;
        auto image = embedded::make_numeric(single ? mxSINGLE_CLASS : mxDOUBLE_CLASS, {n, 1});
        for (size_t i = 0; i < n; ++i) {
            if (single) embedded::data<float>(image.get())[i] = dist(gen);
            else embedded::data<double>(image.get())[i] = dist(gen);
        }
        std::vector<embedded::array_ptr> in;
        in.push_back(std::move(image));
        for (double v : {double(c.np), double(c.na), double(c.ns), 0.1, 0.2, 0.3, double(c.nb), double(c.nb + 1) / 2,
                         double(c.type)})
            in.push_back(embedded::make_double(v));
        std::vector<const mxArray*> raw;
        for (auto& a : in) raw.push_back(a.get());
        const std::string label = std::string("rayfold_project, ") + (single ? "single" : "double");
        for (int t : {cores, 1}) {
            omp_set_num_threads(t);
            size_t peak = 0;
            const double s = best_of(repeat, [&] {
                embedded::call_result r = mod.call(1, raw);
                if (r.failed) std::fprintf(stderr, "rayfold_project failed: %s\n", r.message.c_str());
                peak = r.peak_bytes;
                return r;
            });
            row(label.c_str(), t, s, ups, peak, 0);
            std::printf("  %-26s time over %s's: x%.2f\n", "", partner, s / times[partner][t == 1]);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool quick = false;
    int repeat = 3;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--quick")) quick = true;
        else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) repeat = std::atoi(argv[++i]);
    }
    const std::string dir = module_dir(argv[0]);
    const int cores = omp_get_num_procs();
    std::printf("rayfold benchmark: %d cores, best of %d runs\n", cores, repeat);

    for (const bench_case& c : cases) {
        if (quick && c.nb > 64 && c.type == 1) continue;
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
        const double plain_lut = best_of(1, [&] { return reference::lut_backproject(sino_f, pf); });
        const double plain_d64 = best_of(1, [&] { return reference::direct_backproject(sino_d, pd); });
        const double plain_d32 = best_of(1, [&] { return reference::direct_backproject(sino_f, pf); });
        row("plain lookup-table loops", 1, plain_lut, ups, 0, 0);
        row("plain direct loops, double", 1, plain_d64, ups, 0, 0);
        row("plain direct loops, single", 1, plain_d32, ups, 0, 0);

        double fastest[2] = {1e300, 1e300};
        for (const embedded::module_facts& facts : embedded::module_table) {
            const char* m = facts.name;
            embedded::module mod(dir + "/" + m + embedded::module_suffix);
            const bool single = facts.data_class == mxSINGLE_CLASS;
            auto sino = embedded::make_numeric(single ? mxSINGLE_CLASS : mxDOUBLE_CLASS, {n, 1});
            if (single) std::memcpy(mxGetData(sino.get()), sino_f.data(), n * 4);
            else std::memcpy(mxGetData(sino.get()), sino_d.data(), n * 8);
            std::vector<embedded::array_ptr> in;
            in.push_back(std::move(sino));
            for (double v : {double(c.np), double(c.na), double(c.ns), 0.1, 0.2, 0.3, double(c.nb),
                             double(c.nb + 1) / 2, double(c.type)})
                in.push_back(embedded::make_double(v));
            std::vector<const mxArray*> raw;
            for (auto& a : in) raw.push_back(a.get());
            const double baseline = facts.entry == embedded::binding::lower ? plain_lut : single ? plain_d32 : plain_d64;

            double* per_thread = times[m];
            for (int t : {cores, 1}) {
                omp_set_num_threads(t);
                size_t peak = 0;
                std::string transcript;
                const double s = best_of(repeat, [&] {
                    embedded::call_result r = mod.call(1, raw);
                    if (r.failed) std::fprintf(stderr, "%s failed: %s\n", m, r.message.c_str());
                    peak = r.peak_bytes;
                    transcript = r.transcript;
                    return r;
                });
                row(m, t, s, ups, peak, t == 1 ? baseline : 0);
                if (!pass_times(transcript).empty()) std::printf("  %-26s%s\n", "", pass_times(transcript).c_str());
                per_thread[t == 1] = s;
                fastest[t == 1] = std::min(fastest[t == 1], s);
            }
            std::printf("  %-26s speed-up with %d threads: x%.1f\n", m, cores, per_thread[1] / per_thread[0]);
        }
        time_filter(dir, c, sino_f, sino_d, cores, repeat, fastest);
        time_projector(dir, c, cores, repeat, ups, times);
    }
    return 0;
}
