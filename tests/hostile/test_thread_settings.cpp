// Thread settings the machine cannot give: each pass runs with at most the
// processors there are (and its own work items), so the call completes with
// the image of one thread, bit for bit.
#include "outcome_checks.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <climits>

namespace {

using namespace hostile;

TEST(ThreadSettings, AnAbsurdSettingRunsWithFewerThreadsAndTheSameImage) {
    // Enough work in every pass for it to go parallel.
    const testing_support::scalars scans[] = {
        {8, 8, 8, 0.1, 0.2, 0.3, 32, 16.0, 1},
        {2, 2, 64, 0.1, 0.2, 0.3, 64, 32.5, 7},
        {8, 8, 8, 0.1, 0.2, 0.3, 48, 24.5, 14},
    };
    const int settings[] = {40000, 100000, INT_MAX};
    for (const std::string& m : all_modules) {
        const mxClassID own = testing_support::module_class(m);
        for (const auto& s : scans) {
            SCOPED_TRACE(m + " type " + std::to_string(s.type));
            const size_t n = size_t(s.np * s.na * s.ns * s.nb);
            const auto in = testing_support::make_inputs(testing_support::test_sinogram(n, 5), s, own, own);
            omp_set_num_threads(1);
            const embedded::call_result one = expect_image(m, in);
            for (int t : settings) {
                omp_set_num_threads(t);
                const embedded::call_result many = expect_image(m, in);
                if (!one.failed && !many.failed) {
                    EXPECT_EQ(testing_support::bits(many.outputs[0].get()), testing_support::bits(one.outputs[0].get()))
                        << t << " threads";
                }
            }
        }
    }
    omp_set_num_threads(omp_get_num_procs());
}

}  // namespace
