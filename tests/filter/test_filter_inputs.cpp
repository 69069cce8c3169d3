// What rayfold_filter accepts and returns: shapes and classes, and every
// refusal with its message, before anything is allocated.
#include "filter_call.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using embedded::array_ptr;

// The output keeps the shape of sino; single stays single, every other class becomes double.
TEST(filter_inputs, output_keeps_shape_and_class) {
    struct shape_case {
        mxClassID in, out;
        std::vector<size_t> dims;
    };
    // With nb 8, the shapes hold 96, 48, 48, 48 and 0 elements, so each is a whole number of
    // projections. The empty one is 0 projections and must be accepted, with its 0 by 8 shape
    // kept. The row and the 48 by 1 column show that the orientation of sino survives.
    const shape_case cases[] = {
        {mxSINGLE_CLASS, mxSINGLE_CLASS, {8, 3, 2, 2}}, {mxDOUBLE_CLASS, mxDOUBLE_CLASS, {1, 48}},
        {mxINT16_CLASS, mxDOUBLE_CLASS, {8, 6}},         {mxUINT8_CLASS, mxDOUBLE_CLASS, {48, 1}},
        {mxDOUBLE_CLASS, mxDOUBLE_CLASS, {0, 8}},
    };
    for (const shape_case& c : cases) {
        array_ptr sino = embedded::make_numeric(c.in, c.dims);
        // The call takes plain pointers, so the owning handles must stay in scope until it has
        // returned.
        std::vector<const mxArray*> in = {sino.get()};
        array_ptr nb = embedded::make_double(8), type = embedded::make_double(2.5);
        in.push_back(nb.get()), in.push_back(type.get());
        const embedded::call_result r = testing_support::load("rayfold_filter").call(1, in);
        // Stops the test here on failure, because the lines below read the first output.
        ASSERT_FALSE(r.failed) << r.message;
        const mxArray* g = r.outputs[0].get();
        EXPECT_EQ(mxGetClassID(g), c.out);
        // Building a vector from the dimension pointers compares the number of dimensions as well
        // as their sizes.
        EXPECT_EQ(std::vector<size_t>(mxGetDimensions(g), mxGetDimensions(g) + mxGetNumberOfDimensions(g)), c.dims);
    }
    // An integer class is converted as the modules convert it: int16 data filter like their double values.
    const std::vector<double> p = {0, 3, -7, 12, 5, 5, 1, -2};
    // The eight values are whole numbers that int16 holds exactly, so the two results are compared
    // for equality, with no tolerance.
    EXPECT_EQ(testing_support::filtered(testing_support::filter_call(p, mxINT16_CLASS, 8, 1, "Hann")),
              testing_support::filtered(testing_support::filter_call(p, mxDOUBLE_CLASS, 8, 1, "Hann")));
}

// One row of the refusal table. The inputs are functions that make arrays, so the table can be
// copied from its braced list and a row's arrays exist only while that row runs.
struct refusal {
    const char* what;
    std::vector<std::function<array_ptr()>> inputs;
    int nlhs;
    // Looked for anywhere within the message received, so a row may give only the part that
    // matters to it.
    std::string message;
};

// A length of 0 gives an empty array, which the empty nb row relies on.
array_ptr column(size_t n) { return embedded::make_numeric(mxDOUBLE_CLASS, {n, 1}); }
array_ptr number(double v) { return embedded::make_double(v); }
array_ptr text(const char* s) { return embedded::make_string(s); }

TEST(filter_inputs, refusals_name_the_input) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // The valid starting point is 24 elements with nb 8, thus three projections. A row departs
    // from it in one input or in a count of inputs or outputs, so the refusal can only come from
    // that.
    auto col = [] { return column(24); };
    auto nb = [] { return number(8); };
    auto type = [] { return number(5); };
    // The value is captured by copy, since the returned function runs long after this one has
    // ended.
    auto k = [](double v) { return [v] { return number(v); }; };
    // Only the pointer is captured. That holds for string literals, which live as long as the
    // program; a temporary string's text would be gone by the time the array is made.
    auto t = [](const char* s) { return [s] { return text(s); }; };
    const std::string windows = "'Ram-Lak', 'Shepp-Logan', 'Cosine', 'Hamming', 'Hann' or 'None'";
    const std::string bad_type = "Input 3 (type) must be one of the scan types 1, 2, 3, 4, 5, 6, 7 or 14";
    // The rows sit at the edges of the rules: nb 5 leaves 4 of the 24 elements over, and scaling 0
    // is outside its range while 1 would be inside. The long window name has 47 characters, of
    // which the message quotes the first 40 and then three dots.
    const std::vector<refusal> cases = {
        {"two inputs", {col, nb}, 1, "3 to 5 inputs required. [sino,nb,type, filter,frequency_scaling]"},
        {"six inputs", {col, nb, type, t("Hann"), k(1), k(1)}, 1, "3 to 5 inputs required."},
        {"no output", {col, nb, type}, 0, "One output required. [g]"},
        {"two outputs", {col, nb, type}, 2, "One output required. [g]"},
        {"text sino", {t("abc"), nb, type}, 1, "Input 1 (sino) must be a numeric array."},
        {"text nb", {col, t("8"), type}, 1, "Input 2 (nb) must be a numeric array."},
        {"logical type", {col, nb, [] { return embedded::make_other(mxLOGICAL_CLASS); }}, 1,
         "Input 3 (type) must be a numeric array."},
        {"complex sino", {[] { return embedded::make_numeric(mxDOUBLE_CLASS, {24, 1}, true); }, nb, type}, 1,
         "Input 1 (sino) must be real, not complex."},
        {"sparse sino", {[] { return embedded::make_sparse(24, 1); }, nb, type}, 1,
         "Input 1 (sino) must be a full array, not sparse."},
        {"empty nb", {col, [] { return column(0); }, type}, 1, "Input 2 (nb) must be a scalar, not empty."},
        {"fractional nb", {col, k(7.5), type}, 1,
         "Input 2 (nb) must be a whole number from 1 to 268435456; it is 7.5."},
        {"zero nb", {col, k(0), type}, 1, "Input 2 (nb) must be a whole number"},
        {"NaN nb", {col, k(nan), type}, 1, "Input 2 (nb) must be a whole number"},
        {"nb not dividing", {col, k(5), type}, 1,
         "Input 2 (nb) must divide the 24 elements of input 1 (sino) into whole projections; it is 5."},
        {"type 8", {col, nb, k(8)}, 1, bad_type},
        {"type 1.5", {col, nb, k(1.5)}, 1, bad_type},
        {"type NaN", {col, nb, k(nan)}, 1, bad_type},
        {"unknown window", {col, nb, type, t("Parzen")}, 1,
         "Input 4 (filter) must be " + windows + "; it is 'Parzen'."},
        {"numeric window", {col, nb, type, k(1)}, 1, "Input 4 (filter) must be a text: " + windows + "."},
        {"long window name", {col, nb, type, t("Ram-Lak-Ram-Lak-Ram-Lak-Ram-Lak-Ram-Lak-Ram-Lak")}, 1,
         "; it is 'Ram-Lak-Ram-Lak-Ram-Lak-Ram-Lak-Ram-Lak-...'."},
        {"zero scaling", {col, nb, type, t("Hann"), k(0)}, 1,
         "Input 5 (frequency_scaling) must be a finite number in (0, 1]; it is 0."},
        {"large scaling", {col, nb, type, t("Hann"), k(1.5)}, 1, "Input 5 (frequency_scaling) must be a finite number"},
        {"infinite scaling", {col, nb, type, t("Hann"), k(inf)}, 1, "Input 5 (frequency_scaling) must be a finite"},
        {"NaN scaling", {col, nb, type, t("Hann"), k(nan)}, 1, "Input 5 (frequency_scaling) must be a finite"},
        {"text scaling", {col, nb, type, t("Hann"), t("1")}, 1, "Input 5 (frequency_scaling) must be a numeric array."},
        {"vector scaling", {col, nb, type, t("Hann"), [] { return column(2); }}, 1,
         "Input 5 (frequency_scaling) must be a scalar."},
    };
    for (const refusal& c : cases) {
        std::vector<array_ptr> owned;
        std::vector<const mxArray*> in;
        // The array is stored before its pointer is read back. When the owning vector grows it
        // moves the handles, not the arrays, so pointers taken earlier stay valid.
        for (const auto& make : c.inputs) owned.push_back(make()), in.push_back(owned.back().get());
        // Counted after the inputs are made, so an equal count afterwards means that the refused
        // call neither left an array behind nor destroyed an input.
        const long before = embedded::live_arrays();
        const embedded::call_result r = testing_support::load("rayfold_filter").call(c.nlhs, in);
        // These checks do not stop the loop, so one wrong row still lets the others report, each
        // under its own label.
        EXPECT_TRUE(r.failed) << c.what;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << c.what << ": " << r.message;
        EXPECT_EQ(r.peak_bytes, 0u) << c.what << ": allocated before refusing";
        EXPECT_EQ(embedded::live_arrays(), before) << c.what;
    }
}

// Too large for the machine: refused by the memory rule, before any buffer.
TEST(filter_inputs, refuses_what_memory_cannot_hold) {
    // 2^40 elements with nb 1024 make 2^30 whole projections, so the shape rules are met and size
    // is the only ground for refusal. The double output alone would take 8 TiB.
    array_ptr sino = embedded::make_reserved(mxINT16_CLASS, {size_t(1) << 40, 1});
    array_ptr nb = embedded::make_double(1024), type = embedded::make_double(1);
    const embedded::call_result r = testing_support::load("rayfold_filter").call(1, {sino.get(), nb.get(), type.get()});
    EXPECT_TRUE(r.failed);
    EXPECT_NE(r.message.find("These inputs need"), std::string::npos) << r.message;
}

// Each allocation of a call made to fail in turn (the output, a converted
// copy of sino, the response): the call ends with the out-of-memory
// message, leaves no array and no block, and the next call is unharmed.
TEST(filter_inputs, every_allocation_can_fail) {
    for (mxClassID cls : {mxSINGLE_CLASS, mxDOUBLE_CLASS, mxINT32_CLASS}) {
        const std::vector<double> p = testing_support::test_sinogram(48, 2);
        // Zero turns the forced failure off, so this first call runs through and gives the
        // reference result.
        embedded::fail_allocation(0);
        const embedded::call_result whole = testing_support::filter_call(p, cls, 8, 14, "Hamming");
        ASSERT_FALSE(whole.failed) << whole.message;
        // Read before another call is made, since it counts the allocations of the latest one.
        const long steps = embedded::last_call_allocations();
        // Single and double need the output and the response; int32 also needs the converted copy.
        // The lower bound keeps the loop below from passing by running no steps.
        EXPECT_GE(steps, cls == mxINT32_CLASS ? 3 : 2);
        // Allocations are numbered from 1. The inputs are the same as in the reference call, so
        // each k up to its count names an allocation that is reached.
        for (long k = 1; k <= steps; ++k) {
            // Taken before the call builds its inputs from p, so those must be gone again too. The
            // reference output is alive at both counts and cancels out.
            const long live = embedded::live_arrays();
            embedded::fail_allocation(k);
            const embedded::call_result r = testing_support::filter_call(p, cls, 8, 14, "Hamming");
            embedded::fail_allocation(0);
            EXPECT_TRUE(r.failed) << "allocation " << k;
            // The first letter is left out so that the match does not depend on its case.
            EXPECT_NE(r.message.find("ut of memory"), std::string::npos) << r.message;
            EXPECT_EQ(r.leaked_blocks, 0);
            EXPECT_EQ(embedded::live_arrays(), live);
        }
        // Repeated after the last forced failure and compared bit for bit with the reference,
        // which would show anything a failed call had left changed.
        const embedded::call_result again = testing_support::filter_call(p, cls, 8, 14, "Hamming");
        EXPECT_EQ(testing_support::bits(again.outputs[0].get()), testing_support::bits(whole.outputs[0].get()));
    }
}

}  // namespace
