// What a caller of the embedded host sees while a call runs: each text as it
// is printed, in order and unchanged, and the passes' slices done of those
// to do, complete for each pass by the time its text follows.
#include "module_call.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace testing_support;

struct seen_text {
    std::string text;
    embedded::pass_progress progress;  // when the text arrived
};

std::vector<seen_text> texts_of_call(const std::string& module, const scalars& s, std::string& transcript) {
    std::vector<seen_text> seen;
    embedded::set_text_listener([&](const std::string& text) { seen.push_back({text, embedded::current_progress()}); });
    const size_t n = size_t(s.np * s.na * s.ns * s.nb);
    embedded::call_result r = call(module, make_inputs(test_sinogram(n), s, module_class(module), module_class(module)));
    embedded::set_text_listener(nullptr);
    EXPECT_FALSE(r.failed) << module << ": " << r.message;
    transcript = r.transcript;
    return seen;
}

TEST(CallDisplay, EachTextArrivesAsItIsPrintedWithItsPassComplete) {
    // A 4-D and a 3-D type whose second pass runs along y1, and a 3-D type whose does not.
    const scalars cases[] = {{3, 4, 5, 0.1, 0.2, 0.3, 12, 6.5, 1}, {4, 3, 1, 0, 0.2, 0, 12, 6.5, 14},
                             {2, 3, 4, 0.1, 0, 0.3, 12, 6.5, 4}};
    for (const std::string& m : embedded::module_names()) {
        for (const scalars& s : cases) {
            SCOPED_TRACE(m + " type " + std::to_string(int(s.type)));
            std::string transcript;
            const std::vector<seen_text> seen = texts_of_call(m, s, transcript);
            std::string joined;
            for (const seen_text& t : seen) joined += t.text;
            EXPECT_EQ(joined, transcript);  // nothing changed, nothing held back

            // The text after pass k finds pass k complete.
            const bool lut = m == "rayfold_lut32";
            const std::vector<std::string> after_pass = lut ? std::vector<std::string>{" second loop", " third loop", " DONE."}
                                                            : std::vector<std::string>{", second loop", ", third loop", ", DONE."};
            for (int pass = 1; pass <= 3; ++pass) {
                const std::string& head = after_pass[size_t(pass - 1)];
                const seen_text* t = nullptr;
                for (const seen_text& candidate : seen)
                    if (candidate.text.rfind(head, 0) == 0) t = &candidate;
                ASSERT_NE(t, nullptr) << "no text " << head;
                EXPECT_EQ(t->progress.pass, pass) << head;
                EXPECT_GT(t->progress.total, 0) << head;
                EXPECT_EQ(t->progress.done, t->progress.total) << head;
            }
            if (!lut) {
                const std::vector<std::string> direct = {"Entering first loop", "\n", ", second loop", ", third loop",
                                                         ", DONE."};
                ASSERT_EQ(seen.size(), direct.size());
                for (size_t k = 0; k < direct.size(); ++k) EXPECT_EQ(seen[k].text, direct[k]);
            }
        }
    }
}

}  // namespace
