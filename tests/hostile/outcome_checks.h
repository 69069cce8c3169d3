// What every ended call must leave behind: a refusal obtains and prints
// nothing and leaves no array or buffer; an image is the only array left.
#pragma once

#include "module_call.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hostile {

inline const std::vector<std::string> all_modules = embedded::module_names();

// The texts of a call that runs out of memory: the module's own (a work
// buffer it could not obtain), and the embedded host's, for an array it
// cannot create, injected (fail_allocation) or too large (limit_allocation_bytes).
inline const std::string module_out_of_memory =
    "Out of memory: the image or a work buffer for these inputs could not be obtained.";
inline const std::string host_out_of_memory = "out of memory";
inline const std::string host_too_large = "out of memory or dimension too large for the host's index type";

// Expects a refusal whose message is `expected`, or starts with it when it
// ends in "...". Returns the message.
inline std::string expect_refusal(const std::string& module, const std::vector<embedded::array_ptr>& inputs,
                                  const std::string& expected, int outputs = 1) {
    const long live = embedded::live_arrays();
    const embedded::call_result r = testing_support::load(module).call(outputs, embedded::pointers(inputs));
    EXPECT_TRUE(r.failed) << "an image where a refusal was expected";
    const bool prefix = expected.size() > 3 && expected.compare(expected.size() - 3, 3, "...") == 0;
    if (prefix) EXPECT_EQ(r.message.substr(0, expected.size() - 3), expected.substr(0, expected.size() - 3));
    else EXPECT_EQ(r.message, expected);
    EXPECT_TRUE(r.outputs.empty());
    EXPECT_EQ(r.leaked_blocks, 0);
    EXPECT_EQ(embedded::live_arrays(), live) << "an array was left behind";
    EXPECT_EQ(r.transcript, "") << "a refused call printed";
    EXPECT_EQ(embedded::last_call_allocations(), 0) << "the refusal came after something was obtained";
    return r.message;
}

// Calls the module and expects an image; the result holds it.
inline embedded::call_result expect_image(const std::string& module, const std::vector<embedded::array_ptr>& inputs) {
    const long live = embedded::live_arrays();
    embedded::call_result r = testing_support::load(module).call(1, embedded::pointers(inputs));
    EXPECT_FALSE(r.failed) << r.message;
    EXPECT_EQ(r.leaked_blocks, 0);
    if (!r.failed) {
        EXPECT_EQ(r.outputs.size(), 1u);
        EXPECT_EQ(embedded::live_arrays(), live + 1) << "arrays besides the image were left behind";
    }
    return r;
}

inline std::vector<size_t> dims_of(const mxArray* a) {
    return {mxGetDimensions(a), mxGetDimensions(a) + mxGetNumberOfDimensions(a)};
}

// Fails each of the call's `steps` allocations in turn: every one must end
// the call with an out-of-memory text, nothing obtained left behind.
inline void expect_each_allocation_failure_clean(const std::string& module,
                                                 const std::vector<embedded::array_ptr>& inputs, long steps) {
    for (long k = 1; k <= steps; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(steps));
        const long live = embedded::live_arrays();
        embedded::fail_allocation(k);
        const embedded::call_result r = testing_support::load(module).call(1, embedded::pointers(inputs));
        embedded::fail_allocation(0);
        EXPECT_TRUE(r.failed);
        EXPECT_TRUE(r.message == module_out_of_memory || r.message == host_out_of_memory) << r.message;
        EXPECT_TRUE(r.outputs.empty());
        EXPECT_EQ(r.leaked_blocks, 0);
        EXPECT_EQ(embedded::live_arrays(), live);
    }
}

}  // namespace hostile
