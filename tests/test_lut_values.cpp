// The lookup-table backprojector's values: its tables, its angle set-up,
// a case worked out by hand, and the text it shows.
#include "embedded_host.h"
#include "lut/lut_setup.h"
#include "lut/progress_clock.h"
#include "lut/ray_bin_table.h"
#include "module_call.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <regex>

using namespace testing_support;

namespace {

uint32_t bits_of(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

struct cell {
    int32_t index;
    float weight;
};

// One angle, cos = 1 and sin = 0: t = x - x_centre, so the tests steer t' directly.
cell one_cell(int x, float centre, float d, int nbins, float stride = 0.0f, float cos_a = 1.0f) {
    const float first[] = {cos_a}, second[] = {0.0f};
    rayfold::ray_bin_table t = rayfold::build_ray_bin_table(
        {{1, 1}, centre, {x, x}, centre, d, nbins, 1, first, second, stride, rayfold::table_run::along_x});
    return {t.index_run(1, 1)[0], t.index_run(1, 1)[0] ? t.weight_run(1, 1)[0] : -1.0f};
}

TEST(RayBinTable, AcceptsExactlyTheBandInsideBothLimits) {
    struct row { int x; float centre, d; int nbins; int32_t index; float weight; const char* why; };
    const row rows[] = {
        {3, 3.0f, 2.0f, 4, 2, 0.0f, "t' = 2 exactly: weight 0, bin 2 alone"},
        {3, 2.75f, 2.0f, 4, 2, 0.25f, "t' = 2.25"},
        {5, 3.0f, 2.5f, 4, 0, -1, "t' = 4.5 >= nbins: miss"},
        {4, 3.0f, 3.0f, 4, 0, -1, "t' = 4 = nbins: miss"},
        {1, 3.0f, 2.5f, 8, 0, -1, "t' = 0.5 < 1: miss"},
        {1, 3.0f, 3.0f, 8, 1, 0.0f, "t' = 1: bin 1"},
        {6, 3.0f, 3.0f, 8, 0, -1, "|t| = d: miss although t' = 6 < nbins"},
        {5, 3.0f, 1.5f, 8, 0, -1, "|t| > d while t' = 3.5 lies in [1, nbins)"},
        {3, 3.0f, 0.0f, 8, 0, -1, "d = 0: no ray qualifies"},
        {3, 3.0f, -1.0f, 8, 0, -1, "d < 0"},
        {3, 3.0f, 16777216.0f, 16777217, 16777216, 0.0f, "t' = 2^24 < nbins = 2^24 + 1, which no float holds"},
    };
    for (const row& r : rows) {
        const cell c = one_cell(r.x, r.centre, r.d, r.nbins);
        EXPECT_EQ(c.index, r.index) << r.why;
        EXPECT_EQ(c.weight, r.weight) << r.why;
    }
    EXPECT_EQ(one_cell(3, 3.0f, 2.0f, 4, 0.0f, NAN).index, 0) << "a NaN coordinate is a miss";
}

TEST(RayBinTable, StrideNumbersBinsAngleAfterAngle) {
    // Three angles, all with t = 0, d = 2.5: bin 2, weight 0.5, in a plane of 6 bins per angle.
    const float first[] = {1, 1, 1}, second[] = {0, 0, 0};
    rayfold::ray_bin_table t =
        rayfold::build_ray_bin_table({{4, 4}, 4.0f, {4, 4}, 4.0f, 2.5f, 6, 3, first, second, 6.0f, rayfold::table_run::along_x});
    EXPECT_EQ(t.index_run(1, 1)[0], 2);
    EXPECT_EQ(t.index_run(1, 2)[0], 8);
    EXPECT_EQ(t.index_run(1, 3)[0], 14);
    EXPECT_EQ(t.weight_run(1, 3)[0], 0.5f);
}

TEST(RayBinTable, EachProductIsNarrowedBeforeTheSum) {
    // dx = 1 and dy = 1 with first = 1 + 2^-23 and second = -1: the products are exact,
    // t = 2^-23 is exact; t' = fl(4 + 2^-23) = 4 rounds away the offset entirely.
    const float first[] = {1.0f + 0x1p-23f}, second[] = {-1.0f};
    rayfold::ray_bin_table t =
        rayfold::build_ray_bin_table({{5, 5}, 4.0f, {5, 5}, 4.0f, 4.0f, 8, 1, first, second, 0.0f, rayfold::table_run::along_x});
    EXPECT_EQ(t.index_run(1, 1)[0], 4);
    EXPECT_EQ(t.weight_run(1, 1)[0], 0.0f);
}

// The cells, formed with each run's constants hoisted, must be the cells of
// the definition, which rounds each double result to float. Random geometries over wide
// ranges of centres, half-widths and factors, both run directions, with
// NaN and infinite half-widths among them.
TEST(RayBinTable, CellsAreThoseOfTheDoubleDefinition) {
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> pick(0, 9);
    auto any_float = [&] { return std::ldexp(unit(gen), pick(gen) * 3 - 12); };
    const float specials[] = {NAN, INFINITY, -INFINITY, 0.0f, 1.0f};
    int64_t hits = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const int nbins = 2 + pick(gen) * 7 + (trial % 50 == 0 ? 16777215 : 0);
        const float y_centre = any_float() * 40, x_centre = any_float() * 40;
        const float d = trial % 20 == 0 ? specials[trial / 20 % 5] : std::fabs(any_float()) * float(nbins);
        const float first[] = {any_float(), unit(gen), 1.0f}, second[] = {any_float(), unit(gen), -0x1p-25f};
        const float stride = trial % 2 ? float(nbins) : 0.0f;
        const rayfold::table_run run = trial % 3 ? rayfold::table_run::along_y : rayfold::table_run::along_x;
        const rayfold::position_span y{-3, 13}, x{2, 19};
        rayfold::ray_bin_table t =
            rayfold::build_ray_bin_table({y, y_centre, x, x_centre, d, nbins, 3, first, second, stride, run});
        for (int iy = 1; iy <= int(y.length()); ++iy)
            for (int ix = 1; ix <= int(x.length()); ++ix)
                for (int l = 1; l <= 3; ++l) {
                    const double dx = float(double(x.first + ix - 1) - double(x_centre));
                    const double dy = float(double(y.first + iy - 1) - double(y_centre));
                    const double tt = float(double(float(dx * first[l - 1])) + double(float(dy * second[l - 1])));
                    const double shifted = float(tt + double(d));
                    const double h = std::floor(shifted);
                    const bool hit = std::fabs(tt) < double(d) && h >= 1 && h <= nbins - 1;
                    const bool x_fast = run == rayfold::table_run::along_x;
                    const int32_t index = t.index_run(x_fast ? iy : ix, l)[(x_fast ? ix : iy) - 1];
                    const float weight = t.weight_run(x_fast ? iy : ix, l)[(x_fast ? ix : iy) - 1];
                    ASSERT_EQ(index, hit ? int32_t(h + double(l - 1) * double(stride)) : 0) << trial;
                    ASSERT_EQ(bits_of(weight), bits_of(hit ? float(shifted - h) : 0.0f)) << trial;
                    hits += hit;
                }
    }
    EXPECT_GT(hits, 10000) << "the geometries must reach the band often";
}

struct setup_case {
    float np, na, ns, plri, azii, speci, nb, bin_center, type;
};

rayfold::lut_setup set_up(const setup_case& s) {
    rayfold::lut_setup out = rayfold::set_up_lut({s.np, s.na, s.ns, s.plri, s.azii, s.speci, s.nb, s.bin_center, s.type});
    embedded::take_loose_transcript();
    return out;
}

TEST(LutSetup, CentreAndAngleStarts) {
    const rayfold::lut_setup even = set_up({4, 4, 4, 0, 0, 0, 64, 32.5f, 1});
    EXPECT_EQ(even.c, 32.5f);
    EXPECT_EQ(even.mid, 32);
    const rayfold::lut_setup odd = set_up({4, 4, 4, 0, 0, 0, 65, 33, 1});
    EXPECT_EQ(odd.c, 33.0f);
    EXPECT_EQ(odd.mid, 33);

    // Type 1 with plri = 0: the first p angle is exactly 0.
    EXPECT_EQ(even.cp[0], 1.0f);
    EXPECT_EQ(even.sp[0], 0.0f);
    EXPECT_EQ(even.wp[0], 1.0f);

    // Type 7: the first p angle is the 32-bit pi/2, whose cosine is not 0.
    const rayfold::lut_setup seven = set_up({3, 3, 3, 0.4f, 0.6f, 0, 16, 8.5f, 7});
    EXPECT_EQ(seven.cp[0], -4.3711388e-08f);
    EXPECT_EQ(seven.sp[0], 1.0f);
    EXPECT_EQ(seven.wp[0], 1.0f) << "exponent 0: every weight is 1";
    EXPECT_EQ(seven.ca[0], 1.0f) << "the a family of type 7 starts at 0 whatever azii is";

    // Type 14: the s family ignores speci; y1 keeps only the centre.
    const rayfold::lut_setup a = set_up({3, 3, 4, 0.1f, 0.2f, 0.9f, 9, 5, 14});
    const rayfold::lut_setup b = set_up({3, 3, 4, 0.1f, 0.2f, -0.3f, 9, 5, 14});
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(a.cs[i], b.cs[i]);
        EXPECT_EQ(a.ss[i], b.ss[i]);
    }
    EXPECT_EQ(a.cs[0], 1.0f);
    EXPECT_EQ(a.ranges.y1.first, 5);
    EXPECT_EQ(a.ranges.y1.last, 5);
}

// The clock counts from its own start, whatever the steady clock read then
// (here up to 50 days of uptime): a reading keeps its milliseconds, and the
// 32-bit count wraps only 2^32 ms after the start.
TEST(ProgressClock, CountsFromItsStartAtAnyUptime) {
    using std::chrono::hours;
    using std::chrono::milliseconds;
    struct row { milliseconds since_start; float reading; };
    const row rows[] = {{milliseconds(0), 0.0f}, {milliseconds(120), 0.12f}, {milliseconds(250), 0.25f},
                        {milliseconds(3723456), 3723.456f}, {milliseconds(4294967296 + 5), 0.005f}};
    for (hours uptime : {hours(0), hours(1), hours(240), hours(1200)}) {
        const rayfold::clock_time start = rayfold::clock_time() + uptime;
        for (const row& r : rows)
            EXPECT_EQ(rayfold::clock_reading(start + r.since_start, start), r.reading)
                << r.since_start.count() << " ms after a start at " << uptime.count() << " h";
        // What a line prints: the difference of two readings in double.
        const double shown = double(rayfold::clock_reading(start + milliseconds(250), start)) -
                             double(rayfold::clock_reading(start + milliseconds(120), start));
        EXPECT_EQ(shown, double(0.25f) - double(0.12f)) << uptime.count() << " h";
    }
}

// The real clock has run no longer than this test program.
const auto program_start = std::chrono::steady_clock::now();
TEST(ProgressClock, StartsWithTheProgram) {
    const double program_age = std::chrono::duration<double>(std::chrono::steady_clock::now() - program_start).count();
    EXPECT_LE(rayfold::clock_reading(), program_age + 1.0);
}

TEST(LutModule, ParameterLineAndProgressLines) {
    auto in = make_inputs(std::vector<double>(8 * 4 * 6 * 64, 0.0), {8, 4, 6, 0.1, 0, 0.5, 64, 32.5, 1},
                          mxSINGLE_CLASS, mxDOUBLE_CLASS);
    embedded::call_result r = call("rayfold_lut32", in);
    ASSERT_FALSE(r.failed) << r.message;
    const std::string line =
        "8.000000 4.000000 6.000000 0.100000 0.000000 0.500000 64.000000 32.500000 1.000000\n";
    ASSERT_EQ(r.transcript.substr(0, line.size() + 1), line + "\n") << "the line, then disp's newline";
    const std::regex progress(
        "Entering first loop\n second loop, clock=[0-9]+\\.[0-9]{6}\n third loop, clock= [0-9]+\\.[0-9]{6}\n"
        " DONE\\. clock=[0-9]+\\.[0-9]{6}\n");
    EXPECT_TRUE(std::regex_match(r.transcript.substr(line.size() + 1), progress)) << r.transcript;

    // The values as received: 7.5 angles are shown as such and used as 7.
    auto shown = make_inputs(std::vector<double>(75, 0.0), {7.5, 1, 1, 0, 0, 0, 10, 5.5, 7}, mxSINGLE_CLASS,
                             mxDOUBLE_CLASS);
    embedded::call_result f = call("rayfold_lut32", shown);
    ASSERT_FALSE(f.failed) << f.message;
    EXPECT_EQ(f.transcript.rfind("7.500000 1.000000 1.000000", 0), 0u) << f.transcript;
}

// Type 7, nb = 3, one p and one a angle, two s angles, bin_center = 2.25.
// The s angles are 0 and the 32-bit pi/2 (cosine -4.37e-8): rows of the
// first pass land at t' = x + 0.25 for the first angle and y1 + 0.25 for the
// second, where the tiny cosine rounds away (one case is a tie to even). The
// later passes take bin y2 with weight 0, so image(y2, y1) is the first pass
// at x1 = y2 for y2 = 1, 2 and 0 for y2 = 3.
TEST(LutModule, SmallCaseWorkedOutByHand) {
    const std::vector<double> sino = {1, 2, 4, 8, 16, 32};  // rows (b, s): s = 1 then s = 2
    auto in = make_inputs(sino, {1, 1, 2, 0, 0, 0, 3, 2.25, 7}, mxSINGLE_CLASS, mxDOUBLE_CLASS);
    embedded::call_result r = call("rayfold_lut32", in);
    ASSERT_FALSE(r.failed) << r.message;
    // first angle: 0.75*1 + 0.25*2 = 1.25 at x = 1, 2.5 at x = 2, none at x = 3;
    // second angle: 10 at y1 = 1, 20 at y1 = 2, none at y1 = 3; each sum halved.
    const std::vector<double> want = {5.625, 6.25, 0, 10.625, 11.25, 0, 0.625, 1.25, 0};
    EXPECT_EQ(values(r.outputs[0].get()), want);
}

// The centre pixel of an odd side sees bin 3 of every s row with weight 0.
// Terms 1, 2^-24, 2^-24 summed in a 32-bit accumulator, in ascending order,
// give 1 (each addition ties to even); any reassociation, fused or wider
// accumulation gives 1 + 2^-23, and a different quotient by 3.
TEST(LutModule, AccumulatesInOrderWithEveryNarrowing) {
    std::vector<double> sino(5 * 3, 0.0);
    sino[2] = 1;
    sino[5 + 2] = 0x1p-24;
    sino[10 + 2] = 0x1p-24;
    auto in = make_inputs(sino, {1, 1, 3, 0, 0, 0, 5, 3, 7}, mxSINGLE_CLASS, mxDOUBLE_CLASS);
    embedded::call_result r = call("rayfold_lut32", in);
    ASSERT_FALSE(r.failed) << r.message;
    const float centre = embedded::data<float>(r.outputs[0].get())[2 + 2 * 5];  // (y2, y1) = (3, 3)
    EXPECT_EQ(bits_of(centre), 0x3EAAAAABu) << "fl(1/3), not fl((1 + 2^-23)/3)";
}

TEST(LutModule, SideOfOneGivesZeros) {
    auto in = make_inputs({5, 6, 7, 8}, {2, 2, 1, 0, 0, 0, 1, 1, 1}, mxSINGLE_CLASS, mxDOUBLE_CLASS);
    embedded::call_result r = call("rayfold_lut32", in);
    ASSERT_FALSE(r.failed) << r.message;
    EXPECT_EQ(values(r.outputs[0].get()), std::vector<double>{0.0});
}

}  // namespace
