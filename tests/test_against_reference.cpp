// Every module, for every scan type, even and odd sizes and any thread
// count, gives bit for bit the image of the plain loop nests.
#include "environment.h"
#include "module_call.h"
#include "small_scans.h"
#include "reference/reference.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

using namespace testing_support;

namespace {

template <class R>
reference::parameters<R> as(const scalars& s) {
    return {R(s.np), R(s.na), R(s.ns), R(s.plri), R(s.azii), R(s.speci), R(s.nb), R(s.bin_center), R(s.type)};
}

template <class R>
std::vector<uint64_t> bits_of(const std::vector<R>& v) {
    std::vector<uint64_t> b(v.size(), 0);
    for (size_t i = 0; i < v.size(); ++i) std::memcpy(&b[i], &v[i], sizeof(R));
    return b;
}

std::vector<uint64_t> expected(const std::string& m, const std::vector<double>& sino, const scalars& s) {
    if (m == "rayfold_lut32")
        return bits_of(reference::lut_backproject(std::vector<float>(sino.begin(), sino.end()), as<float>(s)));
    if (m == "rayfold_direct32")
        return bits_of(reference::direct_backproject(std::vector<float>(sino.begin(), sino.end()), as<float>(s)));
    return bits_of(reference::direct_backproject(sino, as<double>(s)));
}

TEST(AgainstReference, EveryModuleTypeAndThreadCount) {
    const int threads[] = {1, 3, omp_get_max_threads()};
    for (const std::string& m : embedded::module_names()) {
        for (const scan& sc : scans) {
            const size_t n = size_t(sc.s.np) * size_t(sc.s.na) * size_t(sc.s.ns) * size_t(sc.s.nb);
            const std::vector<double> sino = test_sinogram(n, unsigned(n));
            const std::vector<uint64_t> want = expected(m, sino, sc.s);
            for (int t : threads) {
                omp_set_num_threads(t);
                embedded::call_result r = call(m, make_inputs(sino, sc.s, module_class(m), module_class(m)));
                ASSERT_FALSE(r.failed) << m << ", " << sc.what << ": " << r.message;
                EXPECT_EQ(bits(r.outputs[0].get()), want) << m << ", " << sc.what << ", " << t << " threads";
            }
        }
    }
    omp_set_num_threads(omp_get_num_procs());
}

// The passes are compiled for several vector widths and a call takes the
// widest the processor has; RAYFOLD_VECTOR_WIDTH caps it. Every width gives
// the plain loops' bits (widths the processor lacks fall back to one it has).
TEST(AgainstReference, EveryVectorWidth) {
    // The small scans, and some whose runs fill the widest registers many times over.
    std::vector<scan> wide(std::begin(scans), std::end(scans));
    for (const scan& sc : {scan{{6, 5, 4, 0.1, 0.2, 0.3, 37, 19.0, 1}, "type 1, nb 37"},
                           scan{{1, 1, 90, 0.0, 0.0, 0.3, 70, 35.5, 7}, "type 7, nb 70"},
                           scan{{3, 2, 40, 0.1, 0.2, 0.3, 67, 34.0, 5}, "type 5, nb 67"},
                           scan{{1, 1, 33, 0.1, 0.2, 0.3, 61, 24.25, 5}, "type 5, one group, bin_center off centre"},
                           scan{{1, 1, 40, 0.1, 0.2, 0.7, 64, 40.5, 6}, "type 6, one group, bin_center off centre"},
                           scan{{5, 4, 3, 0.1, 0.2, 0.3, 41, 20.5, 14}, "type 14, nb 41"},
                           // Many a angles: pass 2 takes y2 in blocks; bin_center off centre.
                           scan{{3, 100, 2, 0.1, 0.2, 0.3, 45, 22.3, 14}, "type 14, nb 45, 100 a angles"},
                           // Lines of pass 1 longer than the block a thread sums them in.
                           scan{{1, 1, 7, 0.1, 0.2, 0.3, 300, 150.25, 7}, "type 7, nb 300"}})
        wide.push_back(sc);
    omp_set_num_threads(2);
    for (const char* width : {"baseline", "avx2", "avx512"}) {
        set_environment("RAYFOLD_VECTOR_WIDTH", width);
        for (const std::string& m : embedded::module_names())
            for (const scan& sc : wide) {
                const size_t n = size_t(sc.s.np) * size_t(sc.s.na) * size_t(sc.s.ns) * size_t(sc.s.nb);
                const std::vector<double> sino = test_sinogram(n, unsigned(n) + 9);
                embedded::call_result r = call(m, make_inputs(sino, sc.s, module_class(m), module_class(m)));
                ASSERT_FALSE(r.failed) << m << ", " << sc.what << ": " << r.message;
                EXPECT_EQ(bits(r.outputs[0].get()), expected(m, sino, sc.s)) << m << ", " << sc.what << ", " << width;
            }
    }
    set_environment("RAYFOLD_VECTOR_WIDTH", "");
    omp_set_num_threads(omp_get_num_procs());
}

// NaN and Inf spread through the passes exactly as through the plain loops:
// a bin that a ray reads with weight 0 still passes on a NaN or an Inf, so
// the positions the passes skip must be only those that no ray reads. Where
// two NaNs meet, which one's bits survive depends on the order of the
// operands of an addition, which the compiler may swap: NaNs compare as NaN.
TEST(AgainstReference, NanAndInfSpreadAsInThePlainLoops) {
    auto same_nan = [](std::vector<uint64_t> b, size_t size) {
        for (uint64_t& v : b) {
            const bool nan = size == 4 ? (v & 0x7fffffffu) > 0x7f800000u : (v & ~(1ull << 63)) > 0x7ff0000000000000ull;
            if (nan) v = ~0ull;
        }
        return b;
    };
    for (const std::string& m : embedded::module_names()) {
        const size_t size = module_class(m) == mxSINGLE_CLASS ? 4 : 8;
        for (const scan& sc : scans) {
            const size_t n = size_t(sc.s.np) * size_t(sc.s.na) * size_t(sc.s.ns) * size_t(sc.s.nb);
            std::vector<double> sino = test_sinogram(n, unsigned(n) + 5);
            sino[n / 3] = std::numeric_limits<double>::quiet_NaN();
            sino[n / 2] = std::numeric_limits<double>::infinity();
            sino[(2 * n) / 3] = -std::numeric_limits<double>::infinity();
            const std::vector<uint64_t> want = same_nan(expected(m, sino, sc.s), size);
            for (int t : {1, 3}) {
                omp_set_num_threads(t);
                embedded::call_result r = call(m, make_inputs(sino, sc.s, module_class(m), module_class(m)));
                ASSERT_FALSE(r.failed) << m << ", " << sc.what << ": " << r.message;
                EXPECT_EQ(same_nan(bits(r.outputs[0].get()), size), want) << m << ", " << sc.what << ", " << t << " threads";
            }
        }
    }
    omp_set_num_threads(omp_get_num_procs());
}

// Large enough that every pass with enough work runs on several threads.
TEST(ThreadCount, DoesNotChangeAnyImage) {
    const scalars larger[] = {
        {8, 8, 8, 0.1, 0.2, 0.3, 32, 16.0, 1},  {8, 8, 8, 0.1, 0.2, 0.3, 33, 17.0, 2},
        {8, 8, 8, 0.1, 0.2, 0.3, 32, 16.5, 3},  {8, 8, 8, 0.1, 0.2, 0.3, 33, 16.5, 4},
        {8, 8, 64, 0.1, 0.2, 0.3, 64, 32.5, 5}, {8, 8, 64, 0.1, 0.2, 0.3, 65, 33.0, 6},
        {2, 2, 64, 0.1, 0.2, 0.3, 64, 32.5, 7}, {8, 8, 8, 0.1, 0.2, 0.3, 48, 24.5, 14},
        // One group, as a 2-D scan is: every pass on several threads.
        {1, 1, 60, 0.1, 0.2, 0.3, 128, 64.5, 5}, {1, 1, 60, 0.1, 0.2, 0.3, 128, 60.0, 7},
    };
    for (const std::string& m : embedded::module_names()) {
        for (const scalars& s : larger) {
            const size_t n = size_t(s.np * s.na * s.ns * s.nb);
            auto in = make_inputs(test_sinogram(n, 3), s, module_class(m), module_class(m));
            std::vector<uint64_t> one;
            for (int t : {1, 3, omp_get_num_procs()}) {
                omp_set_num_threads(t);
                embedded::call_result r = call(m, in);
                ASSERT_FALSE(r.failed) << r.message;
                if (t == 1) one = bits(r.outputs[0].get());
                else EXPECT_EQ(bits(r.outputs[0].get()), one) << m << " type " << s.type << ", " << t << " threads";
            }
        }
    }
    omp_set_num_threads(omp_get_num_procs());
}

}  // namespace
