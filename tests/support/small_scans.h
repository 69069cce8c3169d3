// The small scans of the tests that compare images bit for bit.
#pragma once

#include "module_call.h"

namespace testing_support {

struct scan {
    scalars s;
    const char* what;
};

// Small scans that reach every pass's edge cases: rays that miss, rays on
// both sides of the centre, odd and even sides, offsets of every family.
inline const scan scans[] = {
    {{3, 2, 4, 0.1, 0.25, 0.3, 7, 4.0, 1}, "type 1, odd nb"},
    {{2, 3, 3, 0.4, -0.2, 0.05, 6, 3.2, 1}, "type 1, even nb, bin_center off centre"},
    {{3, 2, 5, 0.2, 0.3, 0.1, 8, 4.5, 2}, "type 2"},
    {{2, 3, 4, 0.2, 0.3, 0.1, 7, 4.0, 2.7}, "type 2.7"},
    {{3, 2, 4, 0.2, 0.3, 0.1, 8, 4.5, 3}, "type 3"},
    {{3, 3, 4, 0.2, 0.3, 0.1, 9, 5.0, 4}, "type 4"},
    {{2, 3, 6, 0.2, 0.3, 0.1, 10, 5.5, 5}, "type 5"},
    {{3, 2, 6, 0.2, 0.3, 0.1, 9, 5.0, 6}, "type 6"},
    {{4, 2, 8, 0.2, 0.3, 0.1, 12, 6.5, 7}, "type 7, even nb"},
    {{1, 1, 9, 0.0, 0.0, 0.2, 11, 6.0, 7}, "type 7, one angle in two families"},
    {{3, 4, 3, 0.2, 0.3, 0.7, 8, 4.5, 14}, "type 14"},
    {{2, 2, 2, 0.2, 0.3, 0.7, 5, 2.0, 14}, "type 14, narrow detector"},
    {{2, 3, 4, 0.1, 0.2, 0.3, 1, 1.0, 1}, "type 1, one bin: no pair of bins for any ray"},
    {{3, 2, 5, 0.2, 0.3, 0.1, 1, 0.5, 14}, "type 14, one bin"},
};

}  // namespace testing_support

