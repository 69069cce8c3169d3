// The direct backprojector's values: its bin lookup in both builds, its
// set-up, its size arithmetic, its text, and its agreement with the
// lookup-table module.
#include "direct/bin_lookup.h"
#include "direct/direct_setup.h"
#include "direct/direct_sizes.h"
#include "direct/exact_division.h"
#include "embedded_host.h"
#include "module_call.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace testing_support;

namespace {

const std::vector<std::string> direct_modules = embedded::module_names(embedded::binding::upper);

// Looks up a position on the line 10, 20, 30, ..., as t = 0 with Z = pos.
template <class R>
bool lookup(double pos, int32_t N, double& value) {
    static const double line[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    const rayfold::bin_position b = rayfold::locate_bin<R>(0.0, pos, N);
    if (b.hit) value = rayfold::interpolate(b, line[b.ib - 1], line[b.ib]);
    return b.hit;
}

TEST(DirectBinLookup, EdgesOfTheLine) {
    double v = 0;
    for (bool wide : {true, false}) {
        auto at = [&](double pos, int32_t N) { return wide ? lookup<double>(pos, N, v) : lookup<float>(pos, N, v); };
        EXPECT_TRUE(at(1.0, 8));
        EXPECT_EQ(v, 10.0) << "exactly 1 takes all of bin 1";
        EXPECT_TRUE(at(7.5, 8));
        EXPECT_EQ(v, 75.0);
        EXPECT_FALSE(at(8.0, 8)) << "position N lies beside bin N but contributes nothing";
        EXPECT_FALSE(at(8.75, 8));
        EXPECT_FALSE(at(0.75, 8));
        EXPECT_FALSE(rayfold::locate_bin<double>(2.0, 2.0, 8).hit) << "|t| equal to the limit contributes nothing";
        EXPECT_FALSE(rayfold::locate_bin<float>(NAN, 4.0, 8).hit);
        EXPECT_FALSE(at(1.5, 1)) << "N = 1: no bin has a partner";
    }
    // A miss still names two bins of the line, so a loop may load them.
    for (double t : {-100.0, 100.0, double(NAN), double(INFINITY)}) {
        const rayfold::bin_position b = rayfold::locate_bin<double>(t, 4.0, 8);
        EXPECT_FALSE(b.hit);
        EXPECT_GE(b.ib, 1);
        EXPECT_LE(b.ib, 7);
    }
}

// The double builds round the position to 32 bits; the single build does not.
TEST(DirectBinLookup, RoundingContrastsOfTheTwoBuilds) {
    double wide = -1, narrow = -1;
    // Just below 1: the double builds round up to 1 and take bin 1; single drops it.
    EXPECT_TRUE(lookup<double>(1.0 - 0x1p-26, 8, wide));
    EXPECT_EQ(wide, 10.0);
    EXPECT_FALSE(lookup<float>(1.0 - 0x1p-26, 8, narrow));
    // Just below N: the double builds round to N and drop it; single takes w close to 1.
    EXPECT_FALSE(lookup<double>(8.0 - 0x1p-24, 8, wide));
    EXPECT_TRUE(lookup<float>(8.0 - 0x1p-24, 8, narrow));
    EXPECT_NEAR(narrow, 80.0, 1e-5);
    // Just below an inner integer: bin k with w = 0 against bin k - 1 with w close to 1.
    EXPECT_TRUE(lookup<double>(3.0 - 0x1p-25, 8, wide));
    EXPECT_TRUE(lookup<float>(3.0 - 0x1p-25, 8, narrow));
    EXPECT_EQ(wide, 30.0);
    EXPECT_NE(narrow, 30.0);
    EXPECT_NEAR(narrow, 30.0, 1e-5);
}

template <class R>
rayfold::direct_setup<R> set_up(R np, R na, R ns, R plri, R azii, R speci, R nb, R type) {
    return rayfold::set_up_direct<R>({np, na, ns, plri, azii, speci, nb, R(1), type});
}

// A count that is a power of two divides as a product with its reciprocal:
// the same bits for every double, results below the normal range, zeros,
// infinities and NaNs among them. Other counts divide.
TEST(DirectDivision, PowersOfTwoByTheirReciprocalBitForBit) {
    auto bits = [](double x) { uint64_t u; std::memcpy(&u, &x, sizeof u); return u; };
    std::vector<double> xs = {1.0, -3.0, 0.1, 1e300, DBL_MAX, DBL_MIN, 1.5 * DBL_MIN, 3 * DBL_TRUE_MIN, DBL_TRUE_MIN,
                              0.0, -0.0, HUGE_VAL, -HUGE_VAL, std::numeric_limits<double>::quiet_NaN()};
    std::mt19937_64 gen(5);
    for (int k = 0; k < 20000; ++k) {  // every exponent, subnormal ones too
        const uint64_t u = gen();
        double x;
        std::memcpy(&x, &u, sizeof x);
        xs.push_back(x);
    }
    for (double d : {1.0, 2.0, 16.0, 32.0, 1024.0, 2147483648.0}) {
        ASSERT_TRUE(rayfold::exact_reciprocal(d)) << d;
        const rayfold::by_exact_reciprocal scaled{1.0 / d};
        for (double x : xs) {
            if (std::isnan(x)) EXPECT_TRUE(std::isnan(scaled(x)));
            else EXPECT_EQ(bits(scaled(x)), bits(x / d)) << x << " / " << d;
        }
    }
    for (double d : {3.0, 6.0, 180.0, 2147483647.0, 0.0, -2.0, HUGE_VAL, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(rayfold::exact_reciprocal(d)) << d;
}

TEST(DirectSetup, CentresAndFixedAngleStarts) {
    EXPECT_EQ(set_up<double>(1, 1, 1, 0, 0, 0, 4, 1).c, 2.5);
    EXPECT_EQ(set_up<double>(1, 1, 1, 0, 0, 0, 4, 1).mid, 2);
    EXPECT_EQ(set_up<double>(1, 1, 1, 0, 0, 0, 5, 1).mid, 3);
    EXPECT_EQ(set_up<float>(1, 1, 1, 0, 0, 0, 4.7f, 1).N, 4) << "nb = 4.7 behaves as 4";
    EXPECT_EQ(set_up<double>(3.9, 1, 1, 0, 0, 0, 4, 1).Np, 3);

    // Type 14 ignores speci: psi_1 = h, so cs(1) = cos 0 = 1.
    for (double speci : {0.0, 0.7, -2.0}) {
        const auto s = set_up<double>(2, 2, 3, 0.1, 0.2, speci, 6, 14);
        EXPECT_EQ(s.cs[0], 1.0f);
        EXPECT_EQ(s.ss[0], 0.0f);
        const auto f = set_up<float>(2, 2, 3, 0.1f, 0.2f, float(speci), 6, 14);
        EXPECT_EQ(f.cs[0], 1.0f);
    }
    // Type 7 ignores plri and azii: both families start at 0.
    const auto a = set_up<double>(2, 2, 2, 0.4, 0.9, 0, 6, 7);
    const auto b = set_up<double>(2, 2, 2, -1.0, 0.1, 0, 6, 7);
    EXPECT_EQ(a.cp[1], b.cp[1]);
    EXPECT_EQ(a.sa[1], b.sa[1]);
    EXPECT_EQ(a.ca[0], 1.0f);
    EXPECT_EQ(a.cp[0], -4.3711388e-08f) << "cos(h - 0) of the 32-bit half pi";
}

TEST(DirectSizes, ColumnLengthOfTheGateway) {
    struct row { double type, nb; int32_t dims; int64_t n; };
    const row rows[] = {
        {1, 8, 4, 4096}, {14, 8, 3, 512}, {8, 8, 1, 8},      {13, 8, 0, 1},     {15, 8, 0, 1},
        {16, 8, -1, 1},  {7, 4.7, 2, 18}, {0, 3, 4, 81},     {-1, 3, 4, 81},    {-2, 2, 5, 32},
        {1.5, 8, 3, 512}, {10.5, 8, 0, 1}, {14.5, 8, 0, 1},  {4, 0.5, 3, 0},
    };
    for (const row& r : rows) {
        EXPECT_EQ(rayfold::direct_dimension_count(r.type), r.dims) << "type " << r.type;
        EXPECT_EQ(rayfold::direct_column_length(r.dims, r.nb), r.n) << "type " << r.type << ", nb " << r.nb;
    }
    EXPECT_EQ(rayfold::direct_column_length(4, 1e5), -1) << "beyond 2^53";
}

TEST(DirectModules, ProgressTextAndOneNewLine) {
    for (const std::string& m : direct_modules) {
        auto in = make_inputs(test_sinogram(72), {2, 2, 3, 0, 0, 0, 6, 3.5, 1}, module_class(m), module_class(m));
        embedded::call_result r = call(m, in);
        ASSERT_FALSE(r.failed) << r.message;
        EXPECT_EQ(r.transcript, "Entering first loop\n, second loop, third loop, DONE.") << m;
        EXPECT_EQ(r.new_line_calls, 1) << m;
    }
}

// As in the lookup-table test: terms 1, 2^-24, 2^-24 (here 3, 3*2^-24,
// 3*2^-24 divided by three as they are added) meet in a 32-bit element, one
// rounding after each addition, in ascending order.
TEST(DirectModules, AddsInOrderWithEveryNarrowing) {
    std::vector<double> sino(5 * 3, 0.0);
    sino[2] = 3;
    sino[5 + 2] = 3 * 0x1p-24;
    sino[10 + 2] = 3 * 0x1p-24;
    for (const std::string& m : direct_modules) {
        embedded::call_result r = call(m, make_inputs(sino, {1, 1, 3, 0, 0, 0, 5, 3, 7}, module_class(m), module_class(m)));
        ASSERT_FALSE(r.failed) << r.message;
        EXPECT_EQ(values(r.outputs[0].get())[2 + 2 * 5], 1.0) << m << ": not 1 + 2^-23";
    }
}

// The last row has no a angle beside many s angles: a pass that still found
// each ray's bin for the angles it lacks would take minutes.
TEST(DirectModules, NoAnglesInAFamilyGivesZeros) {
    struct row { scalars s; size_t elements; };
    for (const std::string& m : direct_modules) {
        for (const row& c : {row{{2, 2, 0.5, 0, 0, 0, 6, 3.5, 1}, 1296}, row{{2, 0.25, 2, 0, 0, 0, 6, 3.5, 1}, 1296},
                             row{{4000, 0, 65536, 0, 0, 0, 3, 4, 14}, 27}}) {
            const size_t n = size_t(c.s.np * c.s.na * c.s.ns * c.s.nb);
            embedded::call_result r = call(m, make_inputs(test_sinogram(n), c.s, module_class(m), module_class(m)));
            ASSERT_FALSE(r.failed) << r.message;
            const std::vector<double> v = values(r.outputs[0].get());
            EXPECT_EQ(v.size(), c.elements);
            EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](double x) { return x == 0.0; })) << m;
        }
    }
}

// N = 1 leaves no bin a partner, and N = 0 no bin at all: an image of +0
// (of one element, or none), and no read past a line of one bin.
TEST(DirectModules, FewerThanTwoBinsGiveZeros) {
    struct row { double nb; size_t elements; };
    for (const std::string& m : direct_modules) {
        for (const row& r : {row{1, 1}, row{1.5, 1}, row{0.5, 0}}) {
            const scalars s = {2, 2, 2, 0, 0, 0, r.nb, 1.0, 1};
            embedded::call_result c = call(m, make_inputs(test_sinogram(size_t(8 * r.nb)), s, module_class(m), module_class(m)));
            ASSERT_FALSE(c.failed) << c.message;
            EXPECT_EQ(bits(c.outputs[0].get()), std::vector<uint64_t>(r.elements, 0)) << m << ", nb " << r.nb;
        }
    }
}

// The two algorithms round at different points, so they agree only to within
// rounding. A sinogram that vanishes towards the ends of each row keeps the
// samples one keeps and the other drops at the ends of a sinogram row from
// mattering. Type 7 at even nb is compared away from the image's border:
// its first p angle is the 32-bit pi/2, whose cosine (-4.37e-8) puts rays of
// the second pass within a rounding error of a row's first bin there, which
// the single build (no rounding of the position) drops and the others keep.
// True when element i of an image of side nb has an index 1 or nb on some axis.
bool on_border(size_t i, int nb, size_t count) {
    for (size_t rest = count; rest > 1; rest /= size_t(nb), i /= size_t(nb))
        if (i % size_t(nb) == 0 || i % size_t(nb) == size_t(nb - 1)) return true;
    return false;
}

TEST(DirectModules, AgreeWithTheLookupTableModuleWithinRounding) {
    const double types[] = {1, 2, 3, 4, 5, 6, 7, 14};
    for (double nb : {12.0, 13.0}) {
        for (double type : types) {
            const scalars s = {3, 2, 5, 0.2, 0.1, 0.3, nb, (nb + 1) / 2, type};
            std::vector<double> sino;
            for (int row = 0; row < 3 * 2 * 5; ++row)
                for (int b = 1; b <= int(nb); ++b)
                    sino.push_back(float((1 + 0.1 * (row % 7)) * std::exp(-std::pow((b - (nb + 1) / 2) / (nb / 6), 2))));
            embedded::call_result lut = call("rayfold_lut32", make_inputs(sino, s, mxSINGLE_CLASS, mxSINGLE_CLASS));
            ASSERT_FALSE(lut.failed) << lut.message;
            const std::vector<double> want = values(lut.outputs[0].get());
            const double peak = *std::max_element(want.begin(), want.end());
            ASSERT_GT(peak, 0.1);
            for (const std::string& m : direct_modules) {
                embedded::call_result r = call(m, make_inputs(sino, s, module_class(m), module_class(m)));
                ASSERT_FALSE(r.failed) << r.message;
                const std::vector<double> got = values(r.outputs[0].get());
                ASSERT_EQ(got.size(), want.size());
                for (size_t i = 0; i < got.size(); ++i) {
                    if (type == 7 && int(nb) % 2 == 0 && on_border(i, int(nb), got.size())) continue;
                    ASSERT_NEAR(got[i], want[i], 2e-4 * peak) << m << " type " << type << " nb " << nb << " at " << i;
                }
            }
        }
    }
}

}  // namespace
