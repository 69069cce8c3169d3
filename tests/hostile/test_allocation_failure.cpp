// Each allocation of a small call made to fail in turn, from the first to
// the last: every one ends the call with an error, releases every buffer,
// leaves no array and no output, and the next call is unharmed.
#include "outcome_checks.h"

#include <gtest/gtest.h>

namespace {

using namespace hostile;

// The inputs of one small call: the module's own class, or other classes
// that the gateway converts into buffers of its own.
std::vector<embedded::array_ptr> small_call(const std::string& m, bool converted, double type) {
    const mxClassID own = testing_support::module_class(m);
    const mxClassID other = own == mxSINGLE_CLASS ? mxDOUBLE_CLASS : mxSINGLE_CLASS;
    return testing_support::make_inputs(testing_support::test_sinogram(72), {2, 2, 3, 0, 1, 2, 6, 3, type},
                                        converted ? other : own, converted ? mxINT32_CLASS : own);
}

TEST(AllocationFailure, EveryStepOfACallCanFail) {
    for (const std::string& m : all_modules) {
        for (bool converted : {false, true}) {
            for (double type : {1.0, 14.0}) {
                SCOPED_TRACE(m + (converted ? ", converted inputs" : ", own class") + ", type " + std::to_string(type));
                const auto in = small_call(m, converted, type);
                embedded::fail_allocation(0);
                const embedded::call_result whole = expect_image(m, in);
                const long steps = embedded::last_call_allocations();
                ASSERT_FALSE(whole.failed);
                EXPECT_GE(steps, converted ? 5 : 4) << "image, angle tables, work volumes (and the copy)";
                expect_each_allocation_failure_clean(m, in, steps);
                const embedded::call_result again = expect_image(m, in);
                ASSERT_FALSE(again.failed);
                EXPECT_EQ(testing_support::bits(again.outputs[0].get()), testing_support::bits(whole.outputs[0].get()));
            }
        }
    }
}

}  // namespace
