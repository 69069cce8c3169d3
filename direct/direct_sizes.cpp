/*
 * Derives the dimension count from the type and the column length from that count.
 */
#include "direct_sizes.h"

#include "common/narrowing.h"

#include <cmath>

namespace rayfold {

int32_t direct_dimension_count(double type) {
    if (type == 14.0) return 3;
    const double d = (13.0 - type) / 3.0;
    // Out-of-range quotients are clamped before the integer conversion.
    if (!fits_i32(d)) return d < 0 ? INT32_MIN : INT32_MAX;
    return trunc_i32(d);
}

int64_t direct_column_length(int32_t dims, double nb) {
    const double limit = 9007199254740992.0;  // 2^53: beyond it n is no longer exact
    double n = 1.0;
    for (int32_t i = 0; i < dims; ++i) {
        n = std::trunc(n * nb);
        // Written as a negated test so that a NaN also returns -1.
        if (!(std::fabs(n) <= limit)) return -1;
    }
    return int64_t(n);
}

}  // namespace rayfold
