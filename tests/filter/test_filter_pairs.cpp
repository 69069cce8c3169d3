// Neighbouring projections filtered as one complex sequence: what crosses
// from one to the other. A call of one projection filters it alone, through
// the real transforms, and is the oracle here.
#include "filter_call.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using testing_support::bits;
using testing_support::filter_call;
using testing_support::filtered;

const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();

double length(const std::vector<double>& p) {
    double sum = 0;
    for (double x : p) sum += x * x;
    return std::sqrt(sum);
}

// Noise of the given length; a NaN or an infinity in place of the length
// puts that one value among the noise instead.
std::vector<double> projection(int nb, unsigned seed, double of_length) {
    std::vector<double> p = testing_support::test_sinogram(size_t(nb), seed);
    if (!std::isfinite(of_length)) {
        p[size_t(nb / 3)] = of_length;
        return p;
    }
    const double scale = of_length / length(p);
    for (double& x : p) x *= scale;
    return p;
}

bool all_finite(const std::vector<double>& p) {
    return std::all_of(p.begin(), p.end(), [](double x) { return std::isfinite(x); });
}

template <class T>
std::vector<T> slice(const std::vector<T>& v, size_t from, size_t count) {
    return {v.begin() + long(from), v.begin() + long(from + count)};
}

// Pairs that differ too much in length, would overflow or underflow, or hold
// a NaN or an infinity go alone: every finite projection gets the bits it
// gets by itself. Pairs within a factor 2 share a transform, and still agree
// with the projections alone to a few roundings of their largest value.
TEST(filter_pairs, only_alike_finite_projections_share_a_transform) {
    struct pair_case {
        const char* what;
        double single_length, double_length;  // of the first projection
        double second;                        // the second's length over the first's, or a NaN or an infinity
        bool shared;
    };
    const pair_case cases[] = {
        {"alike", 1, 1, 1, true},
        {"within a factor 2", 3, 3, 1.9, true},
        {"beyond a factor 2", 3, 3, 2.1, false},
        {"1e30 beside 1e-3", 1e30, 1e30, 1e-33, false},
        {"NaN beside a finite one", 1, 1, nan, false},
        {"infinity beside a finite one", 1, 1, inf, false},
        {"zero beside a finite one", 1, 1, 0, false},
        {"large enough to overflow the pair", 1e37, 1e200, 1, false},
        {"small enough to underflow", 1e-20, 1e-150, 1, false},
    };
    const int nb = 64;
    for (mxClassID cls : {mxSINGLE_CLASS, mxDOUBLE_CLASS}) {
        const double epsilon = cls == mxSINGLE_CLASS ? 0x1p-23 : 0x1p-52;
        for (const pair_case& c : cases) {
            const double first = cls == mxSINGLE_CLASS ? c.single_length : c.double_length;
            const std::vector<double> p = projection(nb, 3, first);
            const std::vector<double> q = projection(nb, 4, std::isfinite(c.second) ? first * c.second : c.second);
            for (bool swapped : {false, true}) {
                std::vector<double> sino = swapped ? q : p;
                const std::vector<double>& other = swapped ? p : q;
                sino.insert(sino.end(), other.begin(), other.end());
                const embedded::call_result r = filter_call(sino, cls, nb, 2, "Hann");
                ASSERT_FALSE(r.failed) << r.message;
                const std::vector<uint64_t> got = bits(r.outputs[0].get());
                const std::vector<double> g = filtered(r);
                for (size_t at : {size_t(0), size_t(nb)}) {
                    const std::string where = std::string(c.what) + (swapped ? ", swapped" : "") + ", class " +
                                              std::to_string(cls) + ", projection " + std::to_string(at / nb);
                    const embedded::call_result alone = filter_call(slice(sino, at, nb), cls, nb, 2, "Hann");
                    const std::vector<uint64_t> own = bits(alone.outputs[0].get());
                    const std::vector<double> own_values = filtered(alone);
                    if (!all_finite(slice(sino, at, nb))) {
                        for (size_t i = 0; i < size_t(nb); ++i) EXPECT_TRUE(std::isnan(g[at + i])) << where;
                    } else if (!c.shared) {
                        EXPECT_EQ(slice(got, at, nb), own) << where;
                    } else {
                        double largest = 0, differ = 0;
                        for (size_t i = 0; i < size_t(nb); ++i) {
                            largest = std::max(largest, std::abs(own_values[i]));
                            differ = std::max(differ, std::abs(g[at + i] - own_values[i]));
                        }
                        EXPECT_LE(differ, 5 * epsilon * largest) << where;
                        EXPECT_NE(slice(got, at, nb), own) << where << ": the pair went alone";
                    }
                }
            }
        }
    }
}

// In every dimension and both classes, projections of like lengths agree
// with each filtered alone to a few roundings of its largest value; the last
// of an odd count has no partner and gets the bits it gets alone.
TEST(filter_pairs, shared_results_agree_with_each_alone) {
    const int nb = 50, count = 41;
    const std::vector<double> sino = testing_support::test_sinogram(size_t(nb) * count, 9);
    for (double type : {5.0, 2.0, 1.0}) {
        for (mxClassID cls : {mxSINGLE_CLASS, mxDOUBLE_CLASS}) {
            const double epsilon = cls == mxSINGLE_CLASS ? 0x1p-23 : 0x1p-52;
            const embedded::call_result r = filter_call(sino, cls, nb, type);
            ASSERT_FALSE(r.failed) << r.message;
            const std::vector<double> g = filtered(r);
            double worst = 0;
            for (size_t j = 0; j < size_t(count); ++j) {
                const embedded::call_result alone = filter_call(slice(sino, j * nb, nb), cls, nb, type);
                if (j + 1 == size_t(count)) {
                    EXPECT_EQ(slice(bits(r.outputs[0].get()), j * nb, nb), bits(alone.outputs[0].get()));
                    continue;
                }
                const std::vector<double> own = filtered(alone);
                double largest = 0, differ = 0;
                for (size_t i = 0; i < size_t(nb); ++i) {
                    largest = std::max(largest, std::abs(own[i]));
                    differ = std::max(differ, std::abs(g[j * nb + i] - own[i]));
                }
                worst = std::max(worst, differ / (epsilon * largest));
            }
            EXPECT_LE(worst, 5) << "type " << type << ", class " << cls;
            EXPECT_GT(worst, 0) << "type " << type << ", class " << cls << ": no pair shared a transform";
        }
    }
}

}  // namespace
