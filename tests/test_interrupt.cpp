// Ctrl-C during a call: the call ends with a message, every buffer is
// released, nothing is returned, and the next call works as before.
#include "module_call.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

TEST(Interrupt, EndsTheCallCleanlyInEveryPass) {
    for (const std::string& m : embedded::module_names()) {
        const scalars s = {3, 2, 4, 0.1, 0.2, 0.3, 9, 5, 1};
        auto in = make_inputs(test_sinogram(3 * 2 * 4 * 9), s, module_class(m), module_class(m));
        const embedded::call_result plain = call(m, in);
        ASSERT_FALSE(plain.failed) << plain.message;
        // The first printed text comes before pass 1, the second after it, the third after pass 2.
        for (long text = 1; text <= 3; ++text) {
            const long live = embedded::live_arrays();
            embedded::interrupt_at_text(text);
            const embedded::call_result r = call(m, in);
            embedded::interrupt_at_text(0);
            EXPECT_TRUE(r.failed) << m << ", interrupted at text " << text;
            EXPECT_EQ(r.message, "The call was interrupted.");
            EXPECT_TRUE(r.outputs.empty());
            EXPECT_EQ(r.leaked_blocks, 0);
            EXPECT_EQ(embedded::live_arrays(), live);
        }
        const embedded::call_result again = call(m, in);
        ASSERT_FALSE(again.failed) << again.message;
        EXPECT_EQ(bits(again.outputs[0].get()), bits(plain.outputs[0].get())) << m;
    }
}

// The host's time limit on calls (what bounds fuzzed calls) interrupts a
// call that runs longer, for that call alone. A microsecond has passed by
// the first check of any call, however fast the machine.
TEST(Interrupt, EndsCallsOverTheHostsTimeLimit) {
    for (const std::string& m : embedded::module_names()) {
        const scalars s = {3, 2, 4, 0.1, 0.2, 0.3, 9, 5, 1};
        auto in = make_inputs(test_sinogram(3 * 2 * 4 * 9), s, module_class(m), module_class(m));
        const long live = embedded::live_arrays();
        embedded::interrupt_calls_after(std::chrono::microseconds(1));
        const embedded::call_result r = call(m, in);
        embedded::interrupt_calls_after(std::chrono::nanoseconds(0));
        EXPECT_TRUE(r.failed) << m;
        EXPECT_EQ(r.message, "The call was interrupted.");
        EXPECT_TRUE(r.outputs.empty());
        EXPECT_EQ(r.leaked_blocks, 0);
        EXPECT_EQ(embedded::live_arrays(), live);
        const embedded::call_result again = call(m, in);
        EXPECT_FALSE(again.failed) << m << ": " << again.message;
    }
}

}  // namespace

namespace {

// The projector checks between its rows: a flag raised before the call ends
// it at the first check. The solver core, with a line per iteration, is
// interrupted after its first and second iterations.
TEST(Interrupt, EndsProjectorAndSolverCallsCleanly) {
    const scalars s = {3, 2, 4, 0.1, 0.2, 0.3, 9, 5, 1};
    for (mxClassID id : {mxSINGLE_CLASS, mxDOUBLE_CLASS}) {
        auto project = make_inputs(test_sinogram(9 * 9 * 9 * 9), s, id, mxDOUBLE_CLASS);
        auto solve = make_inputs(test_sinogram(3 * 2 * 4 * 9), s, id, mxDOUBLE_CLASS);
        for (double v : {2.0, 5.0, 0.0, 0.0}) solve.push_back(embedded::make_double(v));
        solve.push_back(embedded::make_numeric(mxDOUBLE_CLASS, {0, 0}));
        solve.push_back(embedded::make_double(1));
        struct attempt {
            const char* module;
            const std::vector<embedded::array_ptr>& inputs;
            long at_text;  // 0: the flag is raised before the call
        };
        for (const attempt& a : {attempt{"rayfold_project", project, 0}, attempt{"rayfold_iterate", solve, 1},
                                 attempt{"rayfold_iterate", solve, 2}}) {
            const embedded::call_result plain = call(a.module, a.inputs);
            ASSERT_FALSE(plain.failed) << plain.message;
            const long live = embedded::live_arrays();
            if (a.at_text) embedded::interrupt_at_text(a.at_text);
            else embedded::request_interrupt();
            const embedded::call_result r = call(a.module, a.inputs);
            embedded::interrupt_at_text(0);
            EXPECT_TRUE(r.failed) << a.module << ", interrupted at text " << a.at_text;
            EXPECT_EQ(r.message, "The call was interrupted.");
            EXPECT_TRUE(r.outputs.empty());
            EXPECT_EQ(r.leaked_blocks, 0);
            EXPECT_EQ(embedded::live_arrays(), live);
            const embedded::call_result again = call(a.module, a.inputs);
            ASSERT_FALSE(again.failed) << again.message;
            EXPECT_EQ(bits(again.outputs[0].get()), bits(plain.outputs[0].get())) << a.module;
        }
    }
}

}  // namespace
