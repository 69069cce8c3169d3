// The forward projector against the physics it models: a Gaussian blob
// sampled on the image grid projects to the blob's integrals over the
// hyperplanes of the scan, the phantom's projections in physical units.
// Each projection keeps the blob's whole integral and its position; what
// is left is the passes' linear interpolation, which widens it (a hat of
// variance 1/6 per interpolating pass, plus the grid's own sampling) and
// so costs a few per cent in the RMS error, measured and pinned below with
// a margin of about a quarter. A projection off by a constant factor (5 %)
// or by half a bin fails.
#include "demo_phantom.h"
#include "module_call.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace rayfold::cli;

struct physics_case {
    int type, nb, angles;
    double bin_offset;  // bin_center - (nb + 1) / 2
    double rms;         // |R x - p| over |p|, measured and pinned
};

std::ostream& operator<<(std::ostream& os, const physics_case& c) {
    return os << "type " << c.type << " nb " << c.nb << " bin offset " << c.bin_offset;
}

scan scan_of(const physics_case& c) {
    scan s = demo_scan(c.type, c.nb, {c.angles, 0, 0, 0});
    s.plri = 0.2, s.azii = 0.3, s.speci = 0.4;
    s.bin_center = (c.nb + 1) / 2.0 + c.bin_offset;
    return s;
}

// The blob's value at every image position, collapsed axes at mid.
std::vector<double> sampled(const image_axes& axes, const blob& g) {
    std::vector<double> image(axes.element_count());
    for (size_t k = 0; k < image.size(); ++k) {
        const position p = axes.at(k);
        double r2 = 0;
        for (int a = 0; a < axis_count; ++a) r2 += (p[a] - g.centre[a]) * (p[a] - g.centre[a]);
        image[k] = g.amplitude * std::exp(-r2 / (2 * g.sigma * g.sigma));
    }
    return image;
}

// Mass, centroid and variance of one projection of nb bins.
struct moments {
    double mass, centroid, variance;
};

moments moments_of(const double* row, int nb) {
    double m = 0, first = 0, second = 0;
    for (int b = 1; b <= nb; ++b) m += row[b - 1], first += b * row[b - 1], second += double(b) * b * row[b - 1];
    return {m, first / m, second / m - (first / m) * (first / m)};
}

// Every projection against the analytic one: the same mass (the integral
// of the blob), the same centroid (where the blob lies along the
// projection), a variance no smaller and at most `blur` larger (the hats of
// the interpolating passes); and the whole sinogram's relative RMS error.
struct comparison {
    double mass, centroid, blur_low, blur_high, rms;
};

comparison compare(const std::vector<double>& projected, const std::vector<double>& analytic, int nb, double factor) {
    comparison c{0, 0, 1e300, -1e300, 0};
    double num = 0, den = 0;
    for (size_t row = 0; row * nb < analytic.size(); ++row) {
        std::vector<double> scaled(projected.begin() + row * nb, projected.begin() + (row + 1) * nb);
        for (double& v : scaled) v *= factor;
        const moments r = moments_of(scaled.data(), nb), p = moments_of(&analytic[row * nb], nb);
        c.mass = std::max(c.mass, std::fabs(r.mass / p.mass - 1));
        c.centroid = std::max(c.centroid, std::fabs(r.centroid - p.centroid));
        c.blur_low = std::min(c.blur_low, r.variance - p.variance);
        c.blur_high = std::max(c.blur_high, r.variance - p.variance);
        for (int b = 0; b < nb; ++b) num += std::pow(scaled[b] - analytic[row * nb + b], 2), den += std::pow(analytic[row * nb + b], 2);
    }
    c.rms = std::sqrt(num / den);
    return c;
}

class projector_physics : public ::testing::TestWithParam<physics_case> {};

TEST_P(projector_physics, sampled_blob_projects_to_its_hyperplane_integrals) {
    const physics_case& c = GetParam();
    const scan s = scan_of(c);
    const image_axes axes = axes_for_type(c.type, c.nb);
    // Off the centre on every kept axis, at whole positions, well inside the
    // field so that no projection leaves the detector; a collapsed axis at mid.
    position centre{};
    for (int a = 0; a < axis_count; ++a) centre[a] = axes.full[a] ? axes.mid + (a % 2 ? -1 : 2) : axes.mid;
    const blob g{centre, 2.0, 1.7};
    const std::vector<double> analytic = blob_sinogram(s, {g}, blob_units::physical);
    const int passes = axes.dims() - 1;  // interpolating passes: one per dimension beyond the first

    const testing_support::scalars in{double(s.np), double(s.na), double(s.ns), s.plri, s.azii, s.speci,
                                      double(s.nb), s.bin_center, double(s.type)};
    auto project = [&](const testing_support::scalars& at, mxClassID id) {
        const auto r = testing_support::call("rayfold_project", testing_support::make_inputs(sampled(axes, g), at, id, mxDOUBLE_CLASS));
        EXPECT_FALSE(r.failed) << r.message;
        return r.failed ? std::vector<double>(analytic.size()) : testing_support::values(r.outputs[0].get());
    };
    for (mxClassID id : {mxDOUBLE_CLASS, mxSINGLE_CLASS}) {
        const comparison k = compare(project(in, id), analytic, c.nb, 1.0);
        const char* width = id == mxSINGLE_CLASS ? "single" : "double";
        EXPECT_LE(k.mass, 2e-3) << width;
        EXPECT_LE(k.centroid, 0.02) << width;
        EXPECT_GE(k.blur_low, 0.0) << width;
        EXPECT_LE(k.blur_high, 0.35 * passes) << width;
        EXPECT_LE(k.rms, c.rms) << width;
    }
    // Off by a constant factor, or by half a bin on the detector: both fail.
    EXPECT_GT(compare(project(in, mxDOUBLE_CLASS), analytic, c.nb, 1.05).mass, 10 * 2e-3);
    testing_support::scalars shifted = in;
    shifted.bin_center += 0.5;
    EXPECT_GT(compare(project(shifted, mxDOUBLE_CLASS), analytic, c.nb, 1.0).centroid, 10 * 0.02);
}

// 2-D, 3-D and 4-D, odd and even sides, the detector centred and off centre.
INSTANTIATE_TEST_SUITE_P(dimensions, projector_physics,
                         ::testing::Values(physics_case{5, 33, 24, 0.0, 0.035}, physics_case{7, 32, 24, 0.3, 0.035},
                                           physics_case{2, 25, 8, 0.0, 0.055}, physics_case{14, 24, 8, -0.4, 0.065},
                                           physics_case{1, 20, 5, 0.2, 0.045}));

}  // namespace
