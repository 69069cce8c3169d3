// The passes hold only the positions the next pass reads: a 2-D image's
// work buffers grow with its area, not with its side cubed, and the memory
// a call is checked against follows them.
#include "environment.h"
#include "module_call.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>

using namespace testing_support;

namespace {

// Side 2048, type 7: the second volume, whole, would be 32 GiB (more than a
// test machine has, so the call would be refused); kept, it is two x
// positions. The peak is the image, both volumes and the largest table.
TEST(WorkMemory, TwoDimensionalImageInProportionToItsArea) {
    const double nb = 2048;
    const scalars s{1, 1, 4, 0.0, 0.0, 0.2, nb, (nb + 1) / 2, 7};
    omp_set_num_threads(2);
    for (const std::string& m : embedded::module_names()) {
        std::vector<double> sino(size_t(nb * 4), 0.0);
        for (int l = 0; l < 4; ++l) sino[size_t(l * nb + nb / 2 - 1)] = 1.0;  // a point at the centre
        embedded::call_result r = call(m, make_inputs(sino, s, module_class(m), module_class(m)));
        ASSERT_FALSE(r.failed) << m << ": " << r.message;
        EXPECT_LE(double(r.peak_bytes), 32.0 * nb * nb) << m;
        // The point comes back at the centre of the image (every angle's ray through it).
        const std::vector<double> v = values(r.outputs[0].get());
        const size_t centre = size_t((nb / 2 - 1) * nb + (nb / 2 - 1));
        EXPECT_EQ(std::max_element(v.begin(), v.end()) - v.begin(), ptrdiff_t(centre)) << m;
    }
    omp_set_num_threads(omp_get_num_procs());
}

// The projector at the same side: U2 holds the two x2 bins the image's rays
// reach, so the call plans for and holds 12 to 16 bytes per pixel and runs
// within a limit of 32. A point at the centre projects to a unit of mass
// around the detector centre at every angle.
TEST(WorkMemory, ProjectorTwoDimensionalImageInProportionToItsArea) {
    const double nb = 2048;
    const scalars s{1, 1, 4, 0.0, 0.0, 0.2, nb, (nb + 1) / 2, 7};
    omp_set_num_threads(2);
    set_environment("RAYFOLD_MEMORY_LIMIT", "0.125");  // GiB: 32 bytes per pixel
    for (const mxClassID id : {mxSINGLE_CLASS, mxDOUBLE_CLASS}) {
        std::vector<double> image(size_t(nb * nb), 0.0);
        image[size_t((nb / 2 - 1) * nb + (nb / 2 - 1))] = 1.0;
        const embedded::call_result r = call("rayfold_project", make_inputs(image, s, id, mxDOUBLE_CLASS));
        ASSERT_FALSE(r.failed) << r.message;
        EXPECT_LE(double(r.peak_bytes), 32.0 * nb * nb);
        const std::vector<double> v = values(r.outputs[0].get());
        for (size_t l = 0; l < 4; ++l) {
            double mass = 0, moment = 0;
            for (size_t b = 0; b < size_t(nb); ++b) mass += v[l * size_t(nb) + b], moment += double(b + 1) * v[l * size_t(nb) + b];
            EXPECT_NEAR(mass, 1.0, 1e-6) << "angle " << l;
            EXPECT_NEAR(moment / mass, s.bin_center, 1.0) << "angle " << l;
        }
    }
    set_environment("RAYFOLD_MEMORY_LIMIT", "");
    omp_set_num_threads(omp_get_num_procs());
}

}  // namespace
