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

}  // namespace
