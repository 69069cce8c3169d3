// The forward projector against the backprojectors it is matched to: each
// module is B = R^T W, so <B y, x> = <W y, R x> for every image x and data y.
//
// Tolerance. Both sides are sums of products of the same nonnegative
// interpolation and angle weights, so each side's rounding error is at most
// gamma_k = k u / (1 - k u) times the same sum taken over |x| and |y|,
// scale = <B |y|, |x|> (u = 2^-24, the unit roundoff of the 32-bit values
// both backprojectors round to; every double rounding is far below it):
//   rayfold_lut32: per pass a rounded sample, a rounded weighted term, one
//     rounded sum per angle and a rounded quotient: ns + np + na + 9;
//   rayfold_direct64: pass 1 rounds each sample and each sum (2 ns), pass 2
//     each sum (np): 2 ns + np + 2;
//   the projector sums in double and rounds each pass's stored value once
//     (its work volumes are 32-bit in both widths, as the backprojectors'
//     are), and the single weights once: 4;
// and a few u for the double arithmetic of the sums and products. With
// random signs in x and y, <B y, x> is about 1/sqrt(terms) of the scale, far
// above that tolerance, so a projector off by half a bin or by one angle's
// weight fails (the second table shows it does).
#include "environment.h"
#include "module_call.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing_support::scalars;

struct geometry {
    const char* what;
    scalars s;
};

std::ostream& operator<<(std::ostream& os, const geometry& g) { return os << g.what; }

int dims_of(double type) { return type == 14 ? 3 : int((13 - type) / 3); }

size_t image_size(const scalars& s) { return size_t(std::pow(s.nb, dims_of(s.type))); }
size_t data_size(const scalars& s) { return size_t(s.nb * s.ns * s.na * s.np); }

// Values of both widths, uniform in [-1, 1).
std::vector<double> random_signed(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v) x = float(dist(gen));
    return v;
}

std::vector<double> absolute(std::vector<double> v) {
    for (double& x : v) x = std::fabs(x);
    return v;
}

double dot(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
}

// <W y, r>, W one weight per detector row of nb bins.
double weighted_dot(const std::vector<double>& y, const std::vector<double>& w, const std::vector<double>& r,
                    size_t nb) {
    double sum = 0;
    for (size_t i = 0; i < y.size(); ++i) sum += y[i] * w[i / nb] * r[i];
    return sum;
}

struct projection {
    std::vector<double> sino, weights;
};

projection project(const scalars& s, const std::vector<double>& image, mxClassID id) {
    const auto r = testing_support::call("rayfold_project", testing_support::make_inputs(image, s, id, mxDOUBLE_CLASS), 2);
    EXPECT_FALSE(r.failed) << r.message;
    if (r.failed) return {};
    EXPECT_EQ(mxGetClassID(r.outputs[0].get()), id);
    return {testing_support::values(r.outputs[0].get()), testing_support::values(r.outputs[1].get())};
}

std::vector<double> backproject(const std::string& module, const scalars& s, const std::vector<double>& y) {
    const auto r = testing_support::call(module, testing_support::make_inputs(y, s, testing_support::module_class(module),
                                                                              mxDOUBLE_CLASS));
    EXPECT_FALSE(r.failed) << r.message;
    return r.failed ? std::vector<double>() : testing_support::values(r.outputs[0].get());
}

double tolerance(bool single, const scalars& s) {
    const double u = std::ldexp(1.0, -24);
    const double k = single ? s.ns + s.np + s.na + 9 + 4 + 4 : 2 * s.ns + s.np + 2 + 4;
    return k * u / (1 - k * u);
}

struct adjoint_check {
    double lhs, rhs, scale;
    double mismatch() const { return std::fabs(lhs - rhs) / scale; }
};

// <B y, x> against <W y, R x> for one class; `shift_bin_center` and
// `weight_factor` (applied to the first s angle of W) make a projector that
// is only roughly matched.
adjoint_check check_adjoint(const scalars& s, mxClassID id, unsigned seed, double shift_bin_center = 0,
                            double weight_factor = 1) {
    const std::string module = id == mxSINGLE_CLASS ? "rayfold_lut32" : "rayfold_direct64";
    const std::vector<double> x = random_signed(image_size(s), seed), y = random_signed(data_size(s), seed + 1);
    scalars shifted = s;
    shifted.bin_center += shift_bin_center;
    projection p = project(shifted, x, id);
    if (p.sino.empty()) return {0, 1, 1};
    for (size_t row = 0; row < p.weights.size(); row += size_t(s.ns)) p.weights[row] *= weight_factor;
    const double lhs = dot(backproject(module, s, y), x);
    const double rhs = weighted_dot(y, p.weights, p.sino, size_t(s.nb));
    const double scale = dot(backproject("rayfold_direct64", s, absolute(y)), absolute(x));
    return {lhs, rhs, scale};
}

//                         np  na  ns  plri  azii speci  nb  bin_center type
const geometry geometries[] = {
    {"type 1, even nb, offsets, detector off centre", {5, 6, 7, 0.1, 0.2, 0.3, 8, 5.2, 1}},
    {"type 1, odd nb, no offsets", {4, 3, 5, 0, 0, 0, 7, 4, 1}},
    {"type 2, odd nb", {4, 3, 5, 0.3, 0.4, 0.5, 9, 5, 2}},
    {"type 3, even nb, narrow detector", {3, 2, 6, 0.2, 0, 0.1, 10, 3.5, 3}},
    {"type 4, even nb", {1, 4, 3, 0, 0.25, 0.6, 10, 5.5, 4}},
    {"type 5, odd nb, offset", {1, 1, 12, 0, 0, 0.1, 17, 9, 5}},
    {"type 5, even nb, no offset", {1, 1, 9, 0, 0, 0, 16, 8.5, 5}},
    {"type 6, odd nb, detector off centre", {1, 1, 7, 0, 0, 0.7, 11, 6.4, 6}},
    {"type 7, even nb", {1, 1, 9, 0.5, 0.5, 0.2, 12, 6.5, 7}},
    {"type 14, even nb, offsets", {4, 5, 6, 0.2, 0.1, 0.9, 10, 5.5, 14}},
    {"type 14, odd nb, no offsets", {3, 4, 2, 0, 0, 0, 9, 5, 14}},
};

class projector_adjoint : public ::testing::TestWithParam<geometry> {};

TEST_P(projector_adjoint, module_is_the_weighted_transpose_in_both_widths) {
    const scalars& s = GetParam().s;
    for (mxClassID id : {mxSINGLE_CLASS, mxDOUBLE_CLASS}) {
        const adjoint_check c = check_adjoint(s, id, 7);
        const double tol = tolerance(id == mxSINGLE_CLASS, s);
        EXPECT_LE(c.mismatch(), tol) << (id == mxSINGLE_CLASS ? "single" : "double") << ": <By,x> " << c.lhs
                                     << " <Wy,Rx> " << c.rhs << " scale " << c.scale;
        // The test has teeth only where the relation itself is far above the tolerance.
        EXPECT_GT(std::fabs(c.lhs) / c.scale, 20 * tol);
    }
}

INSTANTIATE_TEST_SUITE_P(all_types, projector_adjoint, ::testing::ValuesIn(geometries));

// A projector only roughly matched fails the same check: half a bin off in
// the first pass, or one angle's weight off.
TEST(projector_adjoint_rough, half_a_bin_or_one_weight_off_fails) {
    struct rough {
        const char* what;
        double shift, factor;
    };
    const rough changes[] = {{"half a bin", 0.5, 1.0}, {"one angle's weight doubled", 0.0, 2.0}};
    for (const geometry& g : {geometries[0], geometries[5], geometries[9]})
        for (mxClassID id : {mxSINGLE_CLASS, mxDOUBLE_CLASS})
            for (const rough& r : changes) {
                const adjoint_check c = check_adjoint(g.s, id, 11, r.shift, r.factor);
                EXPECT_GT(c.mismatch(), 10 * tolerance(id == mxSINGLE_CLASS, g.s)) << g.what << ", " << r.what;
            }
}

// Every voxel's value reaches each projection in full when its rays stay on
// the detector: the two interpolation weights of a ray sum to 1, in every
// pass. Checked with one voxel at a time near the centre, so it also fixes
// where the value lands (at bin_center in every projection).
TEST(projector_sanity, a_centre_voxel_lands_whole_at_the_detector_centre) {
    const scalars cases[] = {{3, 4, 5, 0.1, 0.2, 0.3, 9, 5, 1}, {1, 1, 8, 0, 0, 0.2, 11, 6, 5}, {3, 3, 4, 0, 0.3, 0, 8, 4.5, 14}};
    for (const scalars& s : cases)
        for (mxClassID id : {mxSINGLE_CLASS, mxDOUBLE_CLASS}) {
            std::vector<double> image(image_size(s), 0.0);
            // The centre position of every kept axis: mid = floor(c), at the centre for odd nb.
            const size_t side = size_t(s.nb), mid = size_t((s.nb + 1) / 2) - 1;
            size_t at = 0, stride = 1;
            for (int d = 0; d < dims_of(s.type); ++d, stride *= side) at += mid * stride;
            image[at] = 1.0;
            const projection p = project(s, image, id);
            ASSERT_EQ(p.sino.size(), data_size(s));
            for (size_t row = 0; row < p.sino.size(); row += side) {
                double total = 0;
                for (size_t b = 0; b < side; ++b) total += p.sino[row + b];
                EXPECT_NEAR(total, 1.0, 1e-6) << "row " << row / side;
                if (std::fmod(s.nb, 2) == 1 && std::fmod(s.bin_center, 1) == 0) {
                    EXPECT_NEAR(p.sino[row + size_t(s.bin_center) - 1], 1.0, 1e-6) << "row " << row / side;
                }
            }
        }
}

// Each output value is summed by one thread in a fixed order: the same bits
// from the projector, and so from the solver core built on it,
// at any thread count and vector width (cases large enough to run every
// pass in parallel, with runs of slices short, long and between, and
// slices without a run taken side by side, a last block of them short; a
// single slice whose run, read from the image in place, is shared out in
// blocks of the run and ranges of their angles, a range taking the end of
// one block's and the start of the next's, the last block short; a 2-D
// image of odd side, its first pass's last set of angles short; 2-D images
// wide enough for their first pass's rows to be cut into ranges of bins
// when threads share them, with angles close together and far apart).
TEST(projector_threads, same_bits_at_every_thread_count_and_width) {
    const scalars cases[] = {{6, 7, 8, 0.1, 0.2, 0.3, 17, 9.3, 1},       {1, 1, 90, 0, 0, 0.1, 64, 32.5, 5},
                             {2, 2, 3, 0.1, 0.2, 0.3, 36, 18.5, 1},      {5, 11, 4, 0.2, 0.1, 0.9, 24, 12.5, 14},
                             {5, 11, 4, 0.2, 0.1, 0.9, 40, 20.5, 14},    {1, 1, 45, 0, 0, 0.3, 97, 48.2, 7},
                             {1, 1, 45, 0, 0, 0.3, 160, 80.4, 7},        {1, 1, 6, 0, 0, 0.2, 224, 112.5, 5}};
    const std::pair<int, const char*> runs[] = {{1, ""}, {3, ""}, {omp_get_max_threads(), ""}, {2, "baseline"}, {2, "avx2"}};
    for (const scalars& s : cases)
        for (mxClassID id : {mxSINGLE_CLASS, mxDOUBLE_CLASS}) {
            auto project = testing_support::make_inputs(random_signed(image_size(s), 3), s, id, mxDOUBLE_CLASS);
            // The solver core too: two CGLS iterations on the same geometry.
            auto solve = testing_support::make_inputs(random_signed(data_size(s), 4), s, id, mxDOUBLE_CLASS);
            for (double v : {2.0, 2.0, 0.0, 0.0}) solve.push_back(embedded::make_double(v));
            solve.push_back(embedded::make_numeric(mxDOUBLE_CLASS, {0, 0}));
            solve.push_back(embedded::make_double(0));
            for (const auto* inputs : {&project, &solve}) {
                const std::string module = inputs == &project ? "rayfold_project" : "rayfold_iterate";
                std::vector<uint64_t> first;
                for (const auto& [t, width] : runs) {
                    omp_set_num_threads(t);
                    testing_support::set_environment("RAYFOLD_VECTOR_WIDTH", width);
                    const auto r = testing_support::call(module, *inputs);
                    ASSERT_FALSE(r.failed) << r.message;
                    if (first.empty()) first = testing_support::bits(r.outputs[0].get());
                    else EXPECT_EQ(testing_support::bits(r.outputs[0].get()), first) << module << " type " << s.type << ", " << t << " threads, width " << width;
                }
                testing_support::set_environment("RAYFOLD_VECTOR_WIDTH", "");
            }
        }
    omp_set_num_threads(omp_get_num_procs());
}

// FNV-1a over an output's bits.
uint64_t digest(const std::vector<uint64_t>& bits) {
    uint64_t h = 14695981039346656037ull;
    for (uint64_t b : bits) h = (h ^ b) * 1099511628211ull;
    return h;
}

// The projector has no plain loop nest to be checked against: its output
// is pinned bit for bit instead, as digests of what it gave when its passes
// were first matched to the backprojectors, so that a change of its passes
// that moves a bin, a weight, a rounding or the order of a sum's additions
// fails here. One geometry for each kind of pass: long runs of slices (all
// angles at once) and short ones, slices side by side, a single slice
// (type 14's last pass, the 2-D types' first, four angles at a time).
TEST(projector_output, bits_as_pinned) {
    struct pinned {
        scalars s;
        uint64_t single_bits, double_bits;
    };
    const pinned cases[] = {
        {{6, 7, 8, 0.1, 0.2, 0.3, 17, 9.3, 1}, 0x178ebe6c83fa76d9ull, 0x0a143eef88fc4dacull},
        {{2, 2, 3, 0.1, 0.2, 0.3, 36, 18.5, 1}, 0x6081f648fd79309cull, 0x4a0d16811ed982e4ull},
        {{5, 11, 4, 0.2, 0.1, 0.9, 24, 12.5, 14}, 0xa96c2d0bb564cedfull, 0xb0b7db2359e96a35ull},
        {{3, 5, 7, 0.1, 0.2, 0.3, 25, 12, 2}, 0xed92a4c7926831abull, 0x5f5e534b8149aad2ull},
        {{1, 1, 90, 0, 0, 0.1, 64, 32.5, 5}, 0xd8773702a4e85f2cull, 0x8e32e47a058081e2ull},
        {{1, 1, 45, 0, 0, 0.3, 33, 17.2, 7}, 0x51ababa42e266f9dull, 0xd6dee29c0caa9d7dull},
    };
    for (const pinned& c : cases)
        for (mxClassID id : {mxSINGLE_CLASS, mxDOUBLE_CLASS})
            for (int t : {1, omp_get_num_procs()}) {
                omp_set_num_threads(t);
                const auto r = testing_support::call(
                    "rayfold_project", testing_support::make_inputs(random_signed(image_size(c.s), 5), c.s, id, mxDOUBLE_CLASS));
                ASSERT_FALSE(r.failed) << r.message;
                EXPECT_EQ(digest(testing_support::bits(r.outputs[0].get())),
                          id == mxSINGLE_CLASS ? c.single_bits : c.double_bits)
                    << "type " << c.s.type << ", nb " << c.s.nb << (id == mxSINGLE_CLASS ? ", single, " : ", double, ")
                    << t << " threads";
            }
    omp_set_num_threads(omp_get_num_procs());
}

}  // namespace
