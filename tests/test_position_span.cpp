// Spans of positions: an empty span, of whatever form, widens nothing it is
// covered with, and the branch-free widening by rays keeps only the hits.
#include "common/position_span.h"

#include <gtest/gtest.h>

using rayfold::no_positions;
using rayfold::position_span;

namespace {

bool same(const position_span& a, const position_span& b) { return a.first == b.first && a.last == b.last; }

TEST(PositionSpan, CoverIgnoresEveryFormOfEmpty) {
    const position_span empties[] = {no_positions, {1, 0}, {7, 3}};
    const position_span some{4, 9};
    for (const position_span& e : empties) {
        EXPECT_TRUE(same(some.cover(e), some));
        EXPECT_TRUE(same(e.cover(some), some));
        EXPECT_EQ(e.cover(no_positions).length(), 0);
    }
    EXPECT_TRUE(same(position_span{4, 9}.cover({2, 5}), {2, 9}));
    EXPECT_TRUE(same(position_span{4, 9}.cover({11, 12}), {4, 12}));  // a gap between is covered too
}

TEST(PositionSpan, TakeWidensToBothBinsOfHitsAlone) {
    position_span s = no_positions;
    s.take(5, false);
    EXPECT_EQ(s.length(), 0);
    s.take(5, true);
    EXPECT_TRUE(same(s, {5, 6}));
    s.take(2, false);
    s.take(3, true);
    EXPECT_TRUE(same(s, {3, 6}));
    EXPECT_TRUE(s.holds(3) && s.holds(6) && !s.holds(2) && !s.holds(7));
}

}  // namespace
