// What a blob's amplitude means. Every projection of a blob sums, over its
// bins, to the blob's integral over the whole image: sqrt(2 pi sigma^2)
// times the projection peak. In physical units that is amplitude *
// (2 pi sigma^2)^(D/2), the integral of a D-dimensional Gaussian of that
// peak, whatever the direction; by default the amplitude is the peak.
#include "phantom.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace rayfold::cli;

const double pi = 3.14159265358979323846;

struct units_case {
    int type;
    int dims;
    int nb;
    blob_units units;
};

class phantom_units : public ::testing::TestWithParam<units_case> {};

TEST_P(phantom_units, every_projection_holds_the_blob_integral) {
    const units_case& c = GetParam();
    scan s;
    s.type = c.type, s.nb = c.nb, s.bin_center = (c.nb + 1) / 2.0;
    s.np = s.na = s.ns = 3;
    s.plri = 0.2, s.azii = 0.3, s.speci = 0.4;
    const double mid = std::floor((c.nb + 1) / 2.0), sigma = 1.5, amplitude = 2.5;
    // Off the centre on every axis a type keeps; a collapsed axis ignores it.
    const blob g{{mid + 1, mid - 1, mid + 2, mid - 2}, sigma, amplitude};
    const std::vector<double> sino = blob_sinogram(s, {g}, c.units);

    const double spread = std::sqrt(2 * pi * sigma * sigma);
    const double whole = c.units == blob_units::physical ? amplitude * std::pow(spread, c.dims) : amplitude * spread;
    for (size_t row = 0; row * c.nb < sino.size(); ++row) {
        double sum = 0, peak = 0;
        for (int b = 0; b < c.nb; ++b) sum += sino[row * c.nb + b], peak = std::max(peak, sino[row * c.nb + b]);
        EXPECT_NEAR(sum, whole, 1e-9 * whole) << "projection " << row;
        EXPECT_LE(peak, whole / spread * (1 + 1e-12)) << "projection " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(types, phantom_units,
                         ::testing::Values(units_case{1, 4, 32, blob_units::physical},
                                           units_case{2, 3, 33, blob_units::physical},
                                           units_case{14, 3, 32, blob_units::physical},
                                           units_case{7, 2, 33, blob_units::physical},
                                           units_case{1, 4, 32, blob_units::projection_peak},
                                           units_case{5, 2, 33, blob_units::projection_peak}),
                         [](const auto& info) {
                             const units_case& c = info.param;
                             return "type" + std::to_string(c.type) +
                                    (c.units == blob_units::physical ? "_physical" : "_peak");
                         });

}  // namespace
