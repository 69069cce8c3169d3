// The image size arithmetic of the direct gateway.
#pragma once

#include <cstdint>

namespace rayfold {

// D: 3 for a type of exactly 14, else (13 - type) / 3 truncated toward zero
// (held at the ends of the 32-bit range for values beyond it).
int32_t direct_dimension_count(double type);

// The column length: n = 1, then D times n = trunc(n * nb), truncating after
// every step; 1 when D <= 0. Worked out in 64 bits; -1 when it exceeds 2^53.
int64_t direct_column_length(int32_t dims, double nb);

}  // namespace rayfold
