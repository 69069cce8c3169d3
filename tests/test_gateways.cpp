// The gateways of the four modules: the order of their checks, their exact
// messages, the consistency rule and the shape of the image they create.
#include "module_call.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace testing_support;

namespace {

// Both lists are filled while the program initialises, before a test runs. Every test below loops
// over all_modules and asks is_lut where the expectations differ; direct_modules holds those
// entered through the upper binding.
const std::vector<std::string> all_modules = embedded::module_names();
const std::vector<std::string> direct_modules = embedded::module_names(embedded::binding::upper);
// Decides by how the module is entered, not by its name. The result of find_module is dereferenced
// unchecked, so m must be a name taken from module_names.
bool is_lut(const std::string& m) { return embedded::find_module(m)->entry == embedded::binding::lower; }

// The two usage texts differ only in blanks: here a space, two tabs and three spaces stand before
// the bracket and one space before plri, while the direct text has one space and three.
const char lut_usage[] = "10 inputs required. \t\t   [sino,np,na,ns, plri,azii,speci,nb,bin_center,type]";
const char direct_usage[] = "10 inputs required. [sino,np,na,ns,   plri,azii,speci,nb,bin_center,type]";

// A valid small call: 2 x 2 x 3 angles, nb = 6, type 1.
scalars small(double type = 1) { return {2, 2, 3, 0.1, 0.2, 0.3, 6, 3.5, type}; }

// n_sino is separate from s, so the caller must keep it equal to np * na * ns * nb for the
// consistency test to pass: small() needs 2 * 2 * 3 * 6 = 72. Data and scalars both get the
// module's own class, so that a test about something else involves no conversion.
std::vector<embedded::array_ptr> inputs_for(const std::string& m, const scalars& s, size_t n_sino) {
    return make_inputs(test_sinogram(n_sino), s, module_class(m), module_class(m));
}

// Makes a call that must be refused and returns its message. The live arrays are counted after the
// caller has built its inputs, so these stand on both sides of the comparison and a difference can
// only come from the call. The checks are EXPECT because gtest's ASSERT macros cannot be used in a
// function that returns a value.
std::string message_of(const std::string& m, const std::vector<embedded::array_ptr>& in, int nlhs = 1) {
    const long live = embedded::live_arrays();
    embedded::call_result r = call(m, in, nlhs);
    EXPECT_TRUE(r.failed) << m;
    EXPECT_TRUE(r.outputs.empty()) << m;
    EXPECT_EQ(embedded::live_arrays(), live) << m << ": an array was left behind";
    EXPECT_EQ(r.leaked_blocks, 0) << m;
    EXPECT_EQ(r.transcript, "") << m << ": a refused call printed";
    return r.message;
}

TEST(Gateway, CountsOfInputsAndOutputsComeFirst) {
    for (const auto& m : all_modules) {
        auto in = inputs_for(m, small(), 2 * 2 * 3 * 6);
        const std::string usage = is_lut(m) ? lut_usage : direct_usage;
        auto nine = inputs_for(m, small(), 72);
        nine.pop_back();
        // Nine inputs and no output: two faults in one call, so the message shows which check runs
        // first.
        const std::string shown = message_of(m, nine, 0);
        EXPECT_EQ(shown, usage) << "both counts wrong: the inputs are reported";
        // The blanks and tabs counted in the module's own text, so that a literal
        // above that went wrong the same way as the module cannot hide it.
        if (is_lut(m)) {
            EXPECT_EQ(shown.size(), 76u);
            EXPECT_EQ(shown.find("\t\t   ["), 20u);
            EXPECT_EQ(shown.find("ns, plri"), 37u);
        } else {
            EXPECT_EQ(shown.size(), 73u);
            EXPECT_EQ(shown.find("ns,   plri"), 32u);
        }
        // With ten valid inputs the check of outputs is reached; 0 and 2 lie on either side of the
        // one accepted count.
        EXPECT_EQ(message_of(m, in, 0), "One output required. [image]");
        EXPECT_EQ(message_of(m, in, 2), "One output required. [image]");
    }
}

TEST(Gateway, FirstNonNumericInputIsReported) {
    for (const auto& m : all_modules) {
        auto in = inputs_for(m, small(), 72);
        // Messages count inputs from 1, so in[2] is input 3 and in[6] is input 7. With both wrong,
        // the lower number must be named.
        in[2] = embedded::make_string("x");
        in[6] = embedded::make_string("y");
        EXPECT_EQ(message_of(m, in), "Input 3 must be a numeric array.") << m;
        auto last = inputs_for(m, small(), 72);
        last[9] = embedded::make_other(mxCELL_CLASS);
        EXPECT_EQ(message_of(m, last), "Input 10 must be a numeric array.") << m;
        // A logical array is not numeric here, which agrees with mxIsNumeric.
        auto logical = inputs_for(m, small(), 72);
        logical[0] = embedded::make_other(mxLOGICAL_CLASS);
        EXPECT_EQ(message_of(m, logical), "Input 1 must be a numeric array.") << m;
    }
}

TEST(Gateway, ComplexSparseAndEmptyInputsAreRefusedByName) {
    for (const auto& m : all_modules) {
        auto complex = inputs_for(m, small(), 72);
        // The element count stays at the 72 a valid call has, so being complex is the only thing
        // wrong with this input.
        complex[0] = embedded::make_numeric(module_class(m), {72, 1}, true);
        EXPECT_EQ(message_of(m, complex), "Input 1 (sino) must be real, not complex.");
        auto sparse = inputs_for(m, small(), 72);
        sparse[8] = embedded::make_sparse(1, 1);
        EXPECT_EQ(message_of(m, sparse), "Input 9 (bin_center) must be a full array, not sparse.");
        auto empty = inputs_for(m, small(), 72);
        empty[4] = embedded::make_numeric(mxDOUBLE_CLASS, {0, 0});
        EXPECT_EQ(message_of(m, empty), "Input 5 (plri) must be a scalar, not empty.");
    }
}

TEST(Gateway, ConsistencyUsesTheCountsAsPassed) {
    for (const auto& m : all_modules) {
        const std::string inconsistent =
            is_lut(m) ? "Input dimensions are inconsistent." : "Input dimensions are inconsistant.";
        // np = 180, na = ns = 1, nb = 128 against 128 x 180 passes; nb = 127 does not.
        auto ok = make_inputs(std::vector<double>(128 * 180, 0.0), {180, 1, 1, 0, 0, 0, 128, 64.5, 7},
                              module_class(m), module_class(m));
        EXPECT_FALSE(call(m, ok).failed) << m;
        auto bad = make_inputs(std::vector<double>(128 * 180, 0.0), {180, 1, 1, 0, 0, 0, 127, 64.5, 7},
                               module_class(m), module_class(m));
        EXPECT_EQ(message_of(m, bad), inconsistent) << m;
        // Fractions count as they are: 2.5 * 2 * 1 * 4 = 20.
        auto frac = make_inputs(test_sinogram(20), {2.5, 2, 1, 0, 0, 0, 4, 2.5, 7}, module_class(m),
                                module_class(m));
        // Truncating np first would give 2 * 2 * 1 * 4 = 16, and the 20 elements would be refused.
        EXPECT_FALSE(call(m, frac).failed) << m;
        auto nan = make_inputs(test_sinogram(20), {NAN, 2, 1, 0, 0, 0, 4, 2.5, 7}, module_class(m),
                               module_class(m));
        // A product with NaN in it equals no element count, so the consistency message comes
        // before one about np itself.
        EXPECT_EQ(message_of(m, nan), inconsistent) << m;
    }
}

// 4097 * 4097 = 16785409 is not a 32-bit float: the lookup-table gateway
// rounds the element count and refuses; the direct gateways compare exactly.
TEST(Gateway, ElementCountRoundedOnlyByTheLookupTableModule) {
    // The count is odd and above 2^24 = 16777216, where neighbouring 32-bit floats are 2 apart.
    // The vector takes about 134 MB, so it is built once for all modules.
    const std::vector<double> sino(16785409, 0.0);
    for (const auto& m : all_modules) {
        auto in = make_inputs(sino, {4097, 4097, 1, 0, 0, 0, 1, 1, 5}, module_class(m), module_class(m));
        embedded::call_result r = call(m, in);
        if (is_lut(m)) {
            EXPECT_TRUE(r.failed);
            EXPECT_EQ(r.message, "Input dimensions are inconsistent.");
        } else {
            EXPECT_FALSE(r.failed) << m << ": " << r.message;
            ASSERT_EQ(r.outputs.size(), 1u);
            // Type 5 gives a two-dimensional image, and nb = 1 makes that 1 x 1.
            EXPECT_EQ(mxGetNumberOfElements(r.outputs[0].get()), 1u);
        }
    }
}

TEST(Gateway, ImageShapePerType) {
    // column is the product of lut_dims, for example 6^4 = 1296 for type 1: a module that returns
    // a column holds as many elements as one that returns an array. Type 2.7 is accepted because
    // it keeps the three dimensions of type 2.
    struct row { double type; std::vector<size_t> lut_dims; size_t column; };
    const row rows[] = {
        {1, {6, 6, 6, 6}, 1296}, {2, {6, 6, 6}, 216}, {2.7, {6, 6, 6}, 216}, {3, {6, 6, 6}, 216},
        {4, {6, 6, 6}, 216},     {5, {6, 6}, 36},     {6, {6, 6}, 36},       {7, {6, 6}, 36},
        {14, {6, 6, 6}, 216},
    };
    for (const auto& m : all_modules) {
        for (const row& r : rows) {
            embedded::call_result res = call(m, inputs_for(m, small(r.type), 72));
            ASSERT_FALSE(res.failed) << m << " type " << r.type << ": " << res.message;
            const mxArray* image = res.outputs[0].get();
            EXPECT_EQ(mxGetClassID(image), module_class(m));
            std::vector<size_t> dims(mxGetDimensions(image), mxGetDimensions(image) + mxGetNumberOfDimensions(image));
            // The shape expected follows the module's own entry in the host, not is_lut, so the
            // two properties stay independent.
            if (embedded::find_module(m)->image == embedded::image_shape::array) EXPECT_EQ(dims, r.lut_dims) << "type " << r.type;
            else EXPECT_EQ(dims, (std::vector<size_t>{r.column, 1})) << m << " type " << r.type;
        }
    }
}

// The refusal names the type as it was passed.
std::string type_refusal(double type) {
    char text[64];
    // %g writes 1e9 as 1e+09 and 0.5 as 0.5, so the expected text depends on this format matching
    // the module's.
    std::snprintf(text, sizeof text, "; it is %g.", type);
    return "Input 10 (type) must be one of the scan types 1, 2, 3, 4, 5, 6, 7 or 14 (a fraction is accepted only "
           "where it keeps the image shape of its whole part)" + std::string(text);
}

TEST(Gateway, TypesWithoutAPresetAreRefused) {
    // Fractions appear here where the whole part alone would be accepted: direct_dimension_count
    // gives 3 for 1.5 but 4 for 1, and 0 for 14.5 but 3 for 14.
    const double refused[] = {0, 0.5, -1, 1.5, 4.5, 7.5, 8, 10, 13, 14.5, 15, 16, 1e9, NAN, INFINITY, -INFINITY};
    for (const auto& m : all_modules) {
        for (double type : refused) {
            const std::string msg = message_of(m, inputs_for(m, small(type), 72));
            // The 72 elements agree with the counts even when type is NaN, yet the direct modules
            // answer with their consistency message; the lookup-table module gets as far as the
            // type and names it.
            if (std::isnan(type) && !is_lut(m)) EXPECT_EQ(msg, "Input dimensions are inconsistant.");
            else EXPECT_EQ(msg, type_refusal(type)) << m;
        }
    }
}

TEST(Gateway, UnusableCountsAreRefusedByName) {
    for (const auto& m : all_modules) {
        // -2 * -2 * 3 * 6 = 72 passes the consistency test.
        const std::string msg = message_of(m, inputs_for(m, {-2, -2, 3, 0, 0, 0, 6, 3.5, 1}, 72));
        // rfind with position 0 can match only at the start, so this compares a prefix and leaves
        // the rest of the message open.
        EXPECT_EQ(msg.rfind("Input 2 (np) must be a finite count", 0), 0u) << m << ": " << msg;
    }
    // The lookup-table module needs at least one angle per family; the
    // direct modules run with a family that truncates to none.
    auto zero = [](const std::string& m) { return inputs_for(m, {0.5, 2, 1, 0, 0, 0, 6, 3.5, 7}, 6); };
    EXPECT_EQ(message_of("rayfold_lut32", zero("rayfold_lut32")).rfind("Input 2 (np) must be a finite count of at least 1", 0), 0u);
    for (const auto& m : direct_modules) {
        embedded::call_result r = call(m, zero(m));
        ASSERT_FALSE(r.failed) << m << ": " << r.message;
        for (double v : values(r.outputs[0].get())) EXPECT_EQ(v, 0.0);
    }
}

TEST(Gateway, OtherNumericClassesAreConverted) {
    // The same values given as int32 scalars and a double sinogram give the
    // image of the module's own class.
    for (const auto& m : all_modules) {
        const std::vector<double> sino = test_sinogram(72);
        // Zero angles and a bin_center of 4 instead of 3.5 keep all nine scalars whole, so int32
        // holds them without loss and the images can be compared bit for bit.
        const scalars s = {2, 2, 3, 0, 0, 0, 6, 4, 1};
        embedded::call_result own = call(m, make_inputs(sino, s, module_class(m), module_class(m)));
        // Takes whichever floating class the module does not use itself, so single modules must
        // narrow the sinogram and double modules widen it.
        const mxClassID other = module_class(m) == mxSINGLE_CLASS ? mxDOUBLE_CLASS : mxSINGLE_CLASS;
        embedded::call_result converted = call(m, make_inputs(sino, s, other, mxINT32_CLASS));
        ASSERT_FALSE(own.failed || converted.failed) << m << own.message << converted.message;
        EXPECT_EQ(bits(own.outputs[0].get()), bits(converted.outputs[0].get())) << m;
    }
}

TEST(Gateway, ScalarGivenAsArrayUsesItsFirstElement) {
    for (const auto& m : all_modules) {
        auto in = inputs_for(m, small(7), 72);
        embedded::call_result plain = call(m, in);
        // Holds 6, 7, 8. Only the first fits the 72 elements; 7 would need 2 * 2 * 3 * 7 = 84 and
        // be refused as inconsistent. The pointer type used to fill it must match the class it was
        // created with.
        auto nb = embedded::make_numeric(module_class(m), {1, 3});
        for (int i = 0; i < 3; ++i) {
            if (module_class(m) == mxSINGLE_CLASS) embedded::data<float>(nb.get())[i] = float(6 + i);
            else embedded::data<double>(nb.get())[i] = 6 + i;
        }
        in[7] = std::move(nb);
        embedded::call_result arrayed = call(m, in);
        ASSERT_FALSE(plain.failed || arrayed.failed) << m;
        EXPECT_EQ(bits(plain.outputs[0].get()), bits(arrayed.outputs[0].get())) << m;
    }
}

TEST(Gateway, ImpossibleSizesAreRefusedBeforeAnythingIsObtained) {
    // nb = 4000 with type 1 asks for 4000^4 image elements.
    for (const auto& m : all_modules) {
        // The 4000 sinogram elements agree with 1 * 1 * 1 * 4000, so the call gets past the
        // consistency test. The image would have 2.56e14 elements, which is below 2^53 and so
        // still counted exactly, but far too large to obtain.
        auto in = inputs_for(m, {1, 1, 1, 0, 0, 0, 4000, 2000.5, 1}, 4000);
        const std::string msg = message_of(m, in);
        EXPECT_NE(msg.find("GiB"), std::string::npos) << m << ": " << msg;
        // The counter describes the latest call, so it must be read before the loop calls the next
        // module.
        EXPECT_EQ(embedded::last_call_allocations(), 0) << m;
    }
}

}  // namespace
