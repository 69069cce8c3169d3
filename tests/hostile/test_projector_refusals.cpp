// The projector's and the solver core's gateways against inputs they must
// refuse, each with its message and before anything is obtained; then
// every allocation of a small call made to fail in turn.
#include "outcome_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace hostile;
using embedded::array_ptr;

// Every case below starts from these scan values, which become inputs 2 to 10, the data or image
// being input 1. The bin_center 2.5 is (nb + 1) / 2 for nb = 4. Changing a value here also changes
// the 64 and 48 elements that the helpers and the expected messages rely on.
const testing_support::scalars small = {2, 2, 3, 0.1, 0.2, 0.3, 4, 2.5, 14};  // image 4^3, data 4*3*2*2

// `image` is a number of elements, not a side: 64 fits nb = 4 in three dimensions, and 63 gives
// the case that is one short. `id` sets the class of the image alone; the scalars stay double.
std::vector<array_ptr> project_inputs(size_t image, mxClassID id) {
    return testing_support::make_inputs(testing_support::test_sinogram(image), small, id, mxDOUBLE_CLASS);
}

// Builds the sixteen inputs of rayfold_iterate: ten from make_inputs, then method, iterations (3),
// tolerance (0), nonnegative, initial and verbose. The order matters, since the gateway's messages
// name inputs by position.
std::vector<array_ptr> solve_inputs(mxClassID id, double method, double nonnegative, size_t initial) {
    auto in = testing_support::make_inputs(testing_support::test_sinogram(48), small, id, mxDOUBLE_CLASS);
    for (double v : {method, 3.0, 0.0, nonnegative}) in.push_back(embedded::make_double(v));
    // Zero elements give a 0x0 array, a call without a starting image; any other count gives a
    // column, so 5 becomes 5x1 and is refused where 64 elements are needed.
    in.push_back(embedded::make_numeric(mxDOUBLE_CLASS, {initial, initial ? 1u : 0u}));
    in.push_back(embedded::make_double(0));
    return in;
}

// The inputs with input k (from 1) replaced.
std::vector<array_ptr> with(std::vector<array_ptr> in, size_t k, array_ptr value) {
    // Positions count from 1 to match the messages, so k = 3 replaces in[2], which is na. The
    // index is not checked: k must lie between 1 and the number of inputs.
    in[k - 1] = std::move(value);
    return in;
}

// The inputs are a function, so each case builds its arrays only when it runs. A message ending in
// "..." is compared as a prefix by expect_refusal; any other must match in full.
struct refusal {
    const char* module;
    std::function<std::vector<array_ptr>()> inputs;
    const char* message;
};

TEST(ProjectorRefusals, EachWithItsMessageBeforeAnythingIsObtained) {
    auto image = [] { return project_inputs(64, mxDOUBLE_CLASS); };
    auto solve = [] { return solve_inputs(mxDOUBLE_CLASS, 2, 0, 0); };
    // Each case spoils an otherwise valid call, so that the expected message is the one that
    // applies. With nb = 65536 the image would need 65536^3 = 2^48 = 281474976710656 elements, and
    // the refusal must state that number exactly. The nonnegative case uses method 2 because
    // method 1 accepts the option, and the case with 5 initial values uses method 1.
    const refusal cases[] = {
        {"rayfold_project", [&] { auto in = image(); in.pop_back(); return in; },
         "10 inputs required. [image,np,na,ns,plri,azii,speci,nb,bin_center,type]"},
        {"rayfold_project", [&] { return with(image(), 3, embedded::make_string("a")); },
         "Input 3 (na) must be a numeric array."},
        {"rayfold_project", [&] { return with(image(), 2, embedded::make_numeric(mxDOUBLE_CLASS, {1, 1}, true)); },
         "Input 2 (np) must be real, not complex."},
        {"rayfold_project", [&] { return with(image(), 4, embedded::make_double(2.5)); },
         "Input 4 (ns) must be a whole count of at least 1; it is 2.5."},
        {"rayfold_project", [&] { return with(image(), 8, embedded::make_double(0)); },
         "Input 8 (nb) must be a whole count of at least 1; it is 0."},
        {"rayfold_project", [&] { return with(image(), 2, embedded::make_double(NAN)); },
         "Input 2 (np) must be a whole count of at least 1; it is nan."},
        {"rayfold_project", [&] { return with(image(), 10, embedded::make_double(9)); },
         "Input 10 (type) must be one of the scan types 1, 2, 3, 4, 5, 6, 7 or 14 ..."},
        {"rayfold_project", [&] { return project_inputs(63, mxDOUBLE_CLASS); },
         "Input 1 (image) must hold nb^D values (D the type's image dimensions), 64 elements; it holds 63."},
        {"rayfold_project", [&] { return with(with(image(), 8, embedded::make_double(65536)), 2, embedded::make_double(65536)); },
         "Input 1 (image) must hold nb^D values (D the type's image dimensions), 281474976710656 elements; it holds 64."},
        {"rayfold_iterate", [&] { auto in = solve(); in.pop_back(); return in; },
         "16 inputs required. [sino,np,na,ns,plri,azii,speci,nb,bin_center,type,method,iterations,tolerance,"
         "nonnegative,initial,verbose]"},
        {"rayfold_iterate", [&] { return with(solve(), 11, embedded::make_double(0)); },
         "Input 11 (method) must be 1 (SIRT) or 2 (CGLS); it is 0."},
        {"rayfold_iterate", [&] { return with(solve(), 12, embedded::make_double(-1)); },
         "Input 12 (iterations) must be a whole number from 0 to 1e9; it is -1."},
        {"rayfold_iterate", [&] { return with(solve(), 13, embedded::make_double(INFINITY)); },
         "Input 13 (tolerance) must be finite and not negative; it is inf."},
        {"rayfold_iterate", [&] { return solve_inputs(mxDOUBLE_CLASS, 2, 1, 0); },
         "Input 14 (nonnegative) is an option of SIRT only (method 1)."},
        {"rayfold_iterate", [&] { return solve_inputs(mxDOUBLE_CLASS, 1, 0, 5); },
         "Input 15 (initial) must hold one value per image element, 64 elements; it holds 5."},
        {"rayfold_iterate", [&] { return with(solve(), 16, embedded::make_string("yes")); },
         "Input 16 (verbose) must be a real numeric scalar."},
        {"rayfold_iterate", [&] { return with(solve(), 1, embedded::make_numeric(mxDOUBLE_CLASS, {47, 1})); },
         "Input 1 (sino) must hold nb*ns*na*np values, 48 elements; it holds 47."},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(std::string(c.module) + ": " + c.message);
        // The arrays are built before expect_refusal takes its count of live arrays and are freed
        // only after it returns, so they do not disturb its comparison.
        expect_refusal(c.module, c.inputs(), c.message);
    }
}

TEST(ProjectorRefusals, EveryAllocationOfASmallCallCanFail) {
    struct call {
        const char* what;
        const char* module;
        // Held for the whole test, because the same arrays serve the first call, every failing
        // call and the last one.
        std::vector<array_ptr> inputs;
    };
    std::vector<call> calls;
    calls.push_back({"project, single", "rayfold_project", project_inputs(64, mxSINGLE_CLASS)});
    calls.push_back({"project, converted", "rayfold_project", project_inputs(64, mxINT16_CLASS)});
    // SIRT with nonnegative set and a starting image of 64 = 4^3 values, so the optional inputs
    // are in use while allocations fail.
    calls.push_back({"SIRT, single, from an image", "rayfold_iterate", solve_inputs(mxSINGLE_CLASS, 1, 1, 64)});
    calls.push_back({"CGLS, double", "rayfold_iterate", solve_inputs(mxDOUBLE_CLASS, 2, 0, 0)});
    for (const call& c : calls) {
        SCOPED_TRACE(c.what);
        // Zero turns the injected failure off, so this call runs to its end and gives both the
        // reference image and the number of allocations.
        embedded::fail_allocation(0);
        const embedded::call_result whole = expect_image(c.module, c.inputs);
        ASSERT_FALSE(whole.failed);
        // Read before any further call, since the count belongs to the latest one.
        const long steps = embedded::last_call_allocations();
        expect_each_allocation_failure_clean(c.module, c.inputs, steps);
        // The same call once more, after all the failures: its image must equal the first bit for
        // bit, which shows that no failed call left state behind that alters a result.
        const embedded::call_result again = expect_image(c.module, c.inputs);
        ASSERT_FALSE(again.failed);
        EXPECT_EQ(testing_support::bits(again.outputs[0].get()), testing_support::bits(whole.outputs[0].get()));
    }
}

}  // namespace
