// Every row of beside_matrix.txt against the functions beside the four
// modules in the embedded host: each kind of input at each position ends
// in the outputs the row names or in its message, with nothing obtained
// before a refusal.
#include "beside_table.h"
#include "outcome_checks.h"

#include <gtest/gtest.h>

namespace {

using namespace hostile;

TEST(BesideMatrix, EveryRowEndsAsItsTableSays) {
    for (const beside_function& f : beside_functions()) {
#ifndef RAYFOLD_HAVE_FILTER
        if (f.name == "rayfold_filter") continue;
#endif
        const std::vector<beside_row> rows = read_beside_table(RAYFOLD_BESIDE_TABLE, f);
        ASSERT_GT(rows.size(), 20u) << f.name;
        for (const beside_row& row : rows) {
            SCOPED_TRACE(f.name + ": " + row.text);
            const std::vector<embedded::array_ptr> inputs = beside_call(f, row, false);
            if (row.outcome != "image" && row.outcome != "zeros") {
                expect_refusal(f.name, inputs, row.outcome, row.outputs);
                continue;
            }
            const embedded::call_result got = expect_image(f.name, inputs);
            const embedded::call_result want = expect_image(f.name, beside_call(f, row, true));
            if (got.failed || want.failed) continue;
            EXPECT_EQ(mxGetClassID(got.outputs[0].get()), mxGetClassID(want.outputs[0].get()));
            EXPECT_EQ(testing_support::bits(got.outputs[0].get()), testing_support::bits(want.outputs[0].get()));
            if (row.outcome == "zeros") {
                for (double v : testing_support::values(got.outputs[0].get())) ASSERT_EQ(v, 0.0);
            }
        }
    }
}

}  // namespace
