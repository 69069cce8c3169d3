// Every row of input_matrix.txt against every module in the embedded host:
// each kind of input at each position ends in the image the row names or in
// its message, with nothing obtained before a refusal.
#include "input_table.h"
#include "outcome_checks.h"

#include <gtest/gtest.h>

namespace {

using namespace hostile;

TEST(InputMatrix, EveryRowEndsAsItsTableSays) {
    const std::vector<table_row> rows = read_table(RAYFOLD_INPUT_TABLE);
    ASSERT_GT(rows.size(), 100u);
    for (const std::string& m : all_modules) {
        const mxClassID own = testing_support::module_class(m);
        for (const table_row& row : rows) {
            SCOPED_TRACE(m + ": " + row.text);
            const built_call call = build_call(row, own);
            const std::string expected = expected_outcome(row, m == "rayfold_lut32");
            if (expected != "image" && expected != "zeros") {
                expect_refusal(m, call.inputs, expected);
                continue;
            }
            const embedded::call_result got = expect_image(m, call.inputs);
            const embedded::call_result want = expect_image(m, call.canonical);
            if (got.failed || want.failed) continue;
            const mxArray* image = got.outputs[0].get();
            EXPECT_EQ(mxGetClassID(image), own);
            EXPECT_EQ(dims_of(image), dims_of(want.outputs[0].get()));
            EXPECT_EQ(testing_support::bits(image), testing_support::bits(want.outputs[0].get()));
            if (expected == "zeros") {
                for (double v : testing_support::values(image)) ASSERT_EQ(v, 0.0);
            }
        }
    }
}

}  // namespace
