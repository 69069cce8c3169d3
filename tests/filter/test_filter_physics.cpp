// Quantitative reconstruction: Gaussian blobs of known amplitude, projected
// as true hyperplane integrals, filtered by rayfold_filter and
// backprojected by a module, come back with their amplitude at their
// centres and the blobs' shape over the field of view. What is lost is the
// blur of the passes' linear interpolation; the bounds below were measured
// and pinned with a margin. A constant off by 2 or pi, or a power of |w|
// off by one, misses them by far.
#include "demo_phantom.h"
#include "filter_call.h"
#include "image_axes.h"
#include "phantom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using namespace rayfold::cli;
using testing_support::filter_call;

struct physics_case {
    const char* module;
    int type;
    int nb;
    int angles;            // per family the type does not fix
    double centre_shift;   // bin_center - (nb + 1) / 2
    const char* window;
    double lowest_ratio;   // reconstructed / true value at each blob centre, at least
    double highest_ratio;  // and at most
    double rms_limit;      // RMS error over the field of view, relative to the amplitude
};

std::ostream& operator<<(std::ostream& os, const physics_case& c) {
    return os << c.module << " type " << c.type << " nb " << c.nb << " " << c.window;
}

// Two blobs off the centre on every full axis, of different amplitudes.
std::vector<blob> test_blobs(const image_axes& axes) {
    const double offsets[2][axis_count] = {{5, -4, 3, -6}, {-3, 6, -5, 2}};
    const double amplitudes[2] = {1.5, -0.75};
    std::vector<blob> blobs;
    for (int k = 0; k < 2; ++k) {
        blob g;
        g.centre.fill(axes.mid);
        for (int a : axes.full_axes()) g.centre[a] = axes.mid + offsets[k][a];
        g.sigma = 3;
        g.amplitude = amplitudes[k];
        blobs.push_back(g);
    }
    return blobs;
}

class filtered_reconstruction : public ::testing::TestWithParam<physics_case> {};

TEST_P(filtered_reconstruction, gives_the_blobs_true_values) {
    const physics_case& c = GetParam();
    scan s = demo_scan(c.type, c.nb, {c.angles});
    s.plri = 0.1, s.azii = 0.2, s.speci = 0.3;
    s.bin_center += c.centre_shift;
    const image_axes axes = axes_for_type(c.type, c.nb);
    const std::vector<blob> blobs = test_blobs(axes);
    const mxClassID cls = testing_support::module_class(c.module);

    const embedded::call_result f =
        filter_call(blob_sinogram(s, blobs, blob_units::physical), cls, s.nb, s.type, c.window);
    ASSERT_FALSE(f.failed) << f.message;
    std::vector<embedded::array_ptr> in = testing_support::make_inputs(
        {}, {double(s.np), double(s.na), double(s.ns), s.plri, s.azii, s.speci, double(s.nb), s.bin_center,
             double(s.type)}, cls, mxDOUBLE_CLASS);
    in[0] = std::move(const_cast<embedded::call_result&>(f).outputs[0]);
    const embedded::call_result r = testing_support::call(c.module, in);
    ASSERT_FALSE(r.failed) << r.message;
    const std::vector<double> image = testing_support::values(r.outputs[0].get());
    ASSERT_EQ(image.size(), axes.element_count());

    for (const blob& g : blobs) {
        const double ratio = image[axes.offset(g.centre)] / g.amplitude;
        std::printf("%s: blob at %g,%g,%g,%g: %.4f of its amplitude\n", c.module, g.centre[0], g.centre[1],
                    g.centre[2], g.centre[3], ratio);
        EXPECT_GE(ratio, c.lowest_ratio);
        EXPECT_LE(ratio, c.highest_ratio);
    }
    // The field of view: within 0.4 nb of the centre, where every ray lands on the detector.
    const double centre = (c.nb + 1) / 2.0;
    double squares = 0;
    size_t count = 0;
    for (size_t i = 0; i < image.size(); ++i) {
        const position p = axes.at(i);
        double r2 = 0;
        for (int a : axes.full_axes()) r2 += (p[a] - centre) * (p[a] - centre);
        if (r2 > 0.16 * c.nb * c.nb) continue;
        const double e = image[i] - object_value(blobs, p, axes, blob_units::physical);
        squares += e * e, ++count;
    }
    const double rms = std::sqrt(squares / double(count)) / 1.5;
    std::printf("%s: RMS error over the field of view %.5f of the amplitude\n", c.module, rms);
    EXPECT_LT(rms, c.rms_limit);
}

// 2-D with 180 angles, 3-D with 24 per free family, 4-D with 20, as a
// reconstruction is taken; odd and even sides; the detector centre off the
// image centre once.
const physics_case cases[] = {
    // module            type nb  angles shift  window      centre ratio   RMS
    {"rayfold_direct64", 5, 65, 180, 0, "Ram-Lak", 0.965, 0.995, 0.004},
    {"rayfold_lut32", 7, 64, 180, 0, "ram-lak", 0.965, 0.995, 0.004},
    {"rayfold_direct32", 6, 48, 180, 1.5, "Ram-Lak", 0.965, 0.995, 0.005},
    {"rayfold_direct64", 2, 49, 24, 0, "Ram-Lak", 0.94, 0.97, 0.005},
    {"rayfold_lut32", 14, 48, 24, 0, "Ram-Lak", 0.94, 0.97, 0.005},
    {"rayfold_direct64", 14, 41, 24, -1.5, "Shepp-Logan", 0.89, 0.92, 0.012},
    {"rayfold_lut32", 1, 41, 20, 0, "Ram-Lak", 0.905, 0.945, 0.005},
    {"rayfold_direct64", 1, 40, 20, 0, "Hann", 0.815, 0.85, 0.012},
};

INSTANTIATE_TEST_SUITE_P(types, filtered_reconstruction, ::testing::ValuesIn(cases),
                         [](const auto& info) {
                             const physics_case& c = info.param;
                             std::string window = c.window;
                             window.erase(std::remove(window.begin(), window.end(), '-'), window.end());
                             return std::string(c.module) + "_type" + std::to_string(c.type) + "_nb" +
                                    std::to_string(c.nb) + "_" + window;
                         });

}  // namespace
