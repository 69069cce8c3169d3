// What the filter does to simple inputs, exactly where it is defined.
#include "filter_call.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

using testing_support::filter_call;
using testing_support::filtered;

const double pi = 3.14159265358979323846;

// In 2-D the filter is pi times the band-limited ramp: a unit impulse comes
// back as pi/4 at its bin, -1/(pi l^2) at odd distances l and 0 at even
// ones, up to rounding, for every projection length (the padding makes the
// convolution linear: no wrap-around from the other end).
TEST(filter_2d, impulse_gives_the_sampled_ramp_kernel) {
    for (int nb : {1, 2, 7, 64, 65}) {
        for (int at : {0, nb / 2, nb - 1}) {
            std::vector<double> p(size_t(nb), 0.0);
            p[size_t(at)] = 1;
            const embedded::call_result r = filter_call(p, mxDOUBLE_CLASS, nb, 5);
            ASSERT_FALSE(r.failed) << r.message;
            const std::vector<double> g = filtered(r);
            for (int b = 0; b < nb; ++b) {
                const int l = std::abs(b - at);
                const double kernel = l == 0 ? pi / 4 : l % 2 ? -1 / (pi * l * l) : 0.0;
                EXPECT_NEAR(g[size_t(b)], kernel, 1e-14) << "nb " << nb << ", impulse at " << at << ", bin " << b;
            }
        }
    }
}

// 3-D and 4-D: the response is even, so a constant projection filters to a
// result symmetric about its middle; |w|^2 is -d^2/dx^2 and |w|^3 smooths it
// no more than it sharpens, so the ends, where the projection steps down to
// the padding, come out larger than the middle.
TEST(filter_3d_4d, constant_projection_is_symmetric) {
    for (double type : {2.0, 1.0}) {
        for (int nb : {9, 10}) {
            const embedded::call_result r = filter_call(std::vector<double>(size_t(nb), 1.0), mxDOUBLE_CLASS, nb, type);
            ASSERT_FALSE(r.failed) << r.message;
            const std::vector<double> g = filtered(r);
            for (int b = 0; b < nb; ++b) EXPECT_NEAR(g[size_t(b)], g[size_t(nb - 1 - b)], 1e-13);
            EXPECT_GT(g[0], std::abs(g[size_t(nb / 2)])) << "type " << type;
        }
    }
}

double variance(const std::vector<double>& v) {
    double mean = 0, squares = 0;
    for (double x : v) mean += x;
    mean /= double(v.size());
    for (double x : v) squares += (x - mean) * (x - mean);
    return squares / double(v.size());
}

// On white noise each window lets less through than the one before it, in
// every dimension, and a smaller frequency scaling less than a larger.
TEST(filter_windows, noise_variance_falls_in_the_windows_order) {
    const char* order[] = {"Ram-Lak", "Shepp-Logan", "Cosine", "Hamming", "Hann"};
    const std::vector<double> noise = testing_support::test_sinogram(64 * 200, 7);
    for (double type : {5.0, 2.0, 1.0}) {
        double previous = std::numeric_limits<double>::infinity();
        for (const char* window : order) {
            const embedded::call_result r = filter_call(noise, mxDOUBLE_CLASS, 64, type, window);
            ASSERT_FALSE(r.failed) << r.message;
            const double v = variance(filtered(r));
            EXPECT_LT(v, previous) << window << ", type " << type;
            previous = v;
        }
        double wider = std::numeric_limits<double>::infinity();
        for (double scaling : {1.0, 0.8, 0.5, 0.25}) {
            const double v = variance(filtered(filter_call(noise, mxDOUBLE_CLASS, 64, type, "Hamming", scaling)));
            EXPECT_LT(v, wider) << "scaling " << scaling << ", type " << type;
            wider = v;
        }
    }
}

// 'None' hands the projections back unchanged, in their class, also where
// the copy is spread over the threads (more than one large page of data).
TEST(filter_windows, none_is_no_filtering) {
    omp_set_num_threads(4);
    for (size_t values : {size_t(36), size_t(600000)}) {
        const std::vector<double> p = testing_support::test_sinogram(values, 3);
        for (mxClassID cls : {mxSINGLE_CLASS, mxDOUBLE_CLASS}) {
            const embedded::call_result r = filter_call(p, cls, 6, 1, "NONE");
            ASSERT_FALSE(r.failed) << r.message;
            const std::vector<embedded::array_ptr> in = testing_support::make_inputs(p, {}, cls, cls);
            EXPECT_EQ(testing_support::bits(r.outputs[0].get()), testing_support::bits(in[0].get())) << values;
        }
    }
    omp_set_num_threads(omp_get_num_procs());
}

// Each pair of projections is filtered by one thread with the same plans:
// the result is the same bit for bit for any thread count, and a NaN or an
// infinity stays within its own projection. Its partner then goes alone and
// gets the bits of a call of its own.
TEST(filter_threads, same_bits_for_any_thread_count_and_bad_values_stay_home) {
    const int nb = 64;
    std::vector<double> sino = testing_support::test_sinogram(size_t(nb) * 4099, 11);  // enough to go parallel
    for (mxClassID cls : {mxSINGLE_CLASS, mxDOUBLE_CLASS}) {
        omp_set_num_threads(1);
        const std::vector<uint64_t> one = testing_support::bits(filter_call(sino, cls, nb, 2, "Hann").outputs[0].get());
        for (int threads : {2, 3, 4}) {
            omp_set_num_threads(threads);
            EXPECT_EQ(testing_support::bits(filter_call(sino, cls, nb, 2, "Hann").outputs[0].get()), one)
                << threads << " threads";
        }
        std::vector<double> bad = sino;
        bad[size_t(nb) * 10 + 5] = std::numeric_limits<double>::quiet_NaN();
        bad[size_t(nb) * 20 + 63] = std::numeric_limits<double>::infinity();
        const std::vector<uint64_t> got = testing_support::bits(filter_call(bad, cls, nb, 2, "Hann").outputs[0].get());
        const std::vector<double> v = filtered(filter_call(bad, cls, nb, 2, "Hann"));
        for (size_t i = 0; i < got.size(); ++i) {
            const size_t projection = i / nb;
            if (projection == 10 || projection == 20) {
                EXPECT_TRUE(std::isnan(v[i])) << i;
            } else if (projection != 11 && projection != 21) {
                ASSERT_EQ(got[i], one[i]) << "value " << i;
            }
        }
        for (long partner : {11, 21}) {
            const std::vector<double> alone(sino.begin() + partner * nb, sino.begin() + (partner + 1) * nb);
            const embedded::call_result own = filter_call(alone, cls, nb, 2, "Hann");
            EXPECT_EQ(std::vector<uint64_t>(got.begin() + partner * nb, got.begin() + (partner + 1) * nb),
                      testing_support::bits(own.outputs[0].get()))
                << "projection " << partner;
        }
    }
    omp_set_num_threads(omp_get_num_procs());
}

// A thread setting the machine cannot give runs on the processors there are,
// with the bits of one thread (many short projections: as many would-be threads).
TEST(filter_threads, an_absurd_setting_gives_the_bits_of_one_thread) {
    const int nb = 8;
    const std::vector<double> sino = testing_support::test_sinogram(size_t(nb) * 60000, 3);
    omp_set_num_threads(1);
    const std::vector<uint64_t> one = testing_support::bits(filter_call(sino, mxSINGLE_CLASS, nb, 5, "Ram-Lak").outputs[0].get());
    for (int threads : {40000, 100000, INT_MAX}) {
        omp_set_num_threads(threads);
        EXPECT_EQ(testing_support::bits(filter_call(sino, mxSINGLE_CLASS, nb, 5, "Ram-Lak").outputs[0].get()), one)
            << threads << " threads";
    }
    omp_set_num_threads(omp_get_num_procs());
}

// Single data go through single-precision transforms: close to the double
// result, not equal to it.
TEST(filter_classes, single_is_close_to_double) {
    const std::vector<double> p = testing_support::test_sinogram(33 * 50, 5);
    const std::vector<double> d = filtered(filter_call(p, mxDOUBLE_CLASS, 33, 14, "Cosine", 0.9));
    const std::vector<double> s = filtered(filter_call(p, mxSINGLE_CLASS, 33, 14, "Cosine", 0.9));
    double largest = 0, differ = 0;
    for (size_t i = 0; i < d.size(); ++i) {
        largest = std::max(largest, std::abs(d[i]));
        differ = std::max(differ, std::abs(d[i] - s[i]));
    }
    EXPECT_LT(differ, 1e-5 * largest);
    EXPECT_GT(differ, 0.0);
}

}  // namespace
