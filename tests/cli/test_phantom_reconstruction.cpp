// A blob phantom, projected with the phantom library's conventions and
// reconstructed by each module, brings its blobs back where they were
// placed: the strongest local maxima of the image lie exactly on the blob
// centres (whole positions). This ties the phantom's angle and axis
// conventions, offsets included, to the modules'.
#include "demo_phantom.h"
#include "local_maxima.h"
#include "module_call.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace rayfold::cli;

struct reconstruction_case {
    const char* module;
    int type;
    int nb;
};

std::ostream& operator<<(std::ostream& os, const reconstruction_case& c) {
    return os << c.module << " type " << c.type << " nb " << c.nb;
}

class blob_reconstruction : public ::testing::TestWithParam<reconstruction_case> {};

TEST_P(blob_reconstruction, strongest_maxima_are_the_blob_centres) {
    const reconstruction_case& c = GetParam();
    scan s = demo_scan(c.type, c.nb, {});
    s.plri = 0.2, s.azii = 0.3, s.speci = 0.4;  // the type decides which offsets count
    const image_axes axes = axes_for_type(c.type, c.nb);
    const std::vector<blob> blobs = demo_blobs(axes);

    const testing_support::scalars in{double(s.np), double(s.na), double(s.ns), s.plri, s.azii, s.speci,
                                      double(s.nb), s.bin_center, double(s.type)};
    const auto inputs = testing_support::make_inputs(blob_sinogram(s, blobs), in,
                                                     testing_support::module_class(c.module), mxDOUBLE_CLASS);
    const embedded::call_result r = testing_support::call(c.module, inputs);
    ASSERT_FALSE(r.failed) << r.message;
    const std::vector<double> image = testing_support::values(r.outputs[0].get());
    ASSERT_EQ(image.size(), axes.element_count());

    std::vector<maximum> maxima = local_maxima(image, axes, 0.0);
    ASSERT_GE(maxima.size(), blobs.size());
    std::sort(maxima.begin(), maxima.end(), [](const maximum& a, const maximum& b) { return a.value > b.value; });
    maxima.resize(blobs.size());
    for (const blob& g : blobs) {
        const maximum* m = nearest(maxima, g.centre);
        EXPECT_EQ(m->at, g.centre) << "positions are y3, x3, y2, y1";
    }
}

std::vector<reconstruction_case> cases() {
    // A 2-D type of each axis pair the p and a starts make, 3-D types that
    // collapse different axes, the 4-D type; even and odd sides.
    const std::pair<int, int> shapes[] = {{7, 32}, {5, 33}, {6, 24}, {2, 24}, {14, 25}, {4, 21}, {1, 20}};
    std::vector<reconstruction_case> all;
    for (const embedded::module_facts& module : embedded::module_table)
        for (const auto& [type, nb] : shapes) all.push_back({module.name, type, nb});
    return all;
}

INSTANTIATE_TEST_SUITE_P(modules, blob_reconstruction, ::testing::ValuesIn(cases()),
                         [](const auto& info) {
                             const reconstruction_case& c = info.param;
                             return std::string(c.module) + "_type" + std::to_string(c.type) + "_nb" +
                                    std::to_string(c.nb);
                         });

}  // namespace
