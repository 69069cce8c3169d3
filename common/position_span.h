// An inclusive run of positions (from 1) on one axis: the positions of an
// image axis a call covers, the x positions a work volume keeps for a
// group, the bins of a detector row some ray reaches. Empty when
// last < first, whatever the two values.
#pragma once

#include <algorithm>
#include <cstdint>

namespace rayfold {

struct position_span {
    int32_t first, last;

    bool empty() const { return last < first; }
    int64_t length() const { return empty() ? 0 : int64_t(last) - first + 1; }
    bool holds(int64_t x) const { return x >= first && x <= last; }
    // The least span holding both; an empty one adds nothing.
    position_span cover(const position_span& other) const {
        if (other.empty()) return *this;
        if (empty()) return other;
        return {std::min(first, other.first), std::max(last, other.last)};
    }
    // The positions held by both (empty when none is).
    position_span within(const position_span& other) const {
        return {std::max(first, other.first), std::min(last, other.last)};
    }
    // Widens the span to bins h and h + 1 where hit holds. Without a branch,
    // so that a loop of these over a local span vectorises; the span must
    // start as no_positions or as a span some take made.
    void take(int32_t h, bool hit) {
        first = std::min(first, hit ? h : INT32_MAX);
        last = std::max(last, hit ? h + 1 : INT32_MIN);
    }
};

// The span a run of take calls starts from.
inline constexpr position_span no_positions{INT32_MAX, INT32_MIN};

// The least span holding spans[0] .. spans[count - 1]; {1, 0} when none holds
// a position, so that a caller's offsets from first - 1 stay small.
inline position_span cover_all(const position_span* spans, int64_t count) {
    position_span s = no_positions;
    for (int64_t i = 0; i < count; ++i) s = s.cover(spans[i]);
    return s.empty() ? position_span{1, 0} : s;
}

}  // namespace rayfold
