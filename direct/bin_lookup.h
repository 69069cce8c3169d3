// The direct passes' bin lookup. A ray at coordinate t is kept when |t| < Z
// and its position pos = Z + t (rounded to 32 bits in the double builds)
// lies in [1, N), which is 1 <= trunc(pos) <= N - 1, so bin ib + 1 always
// exists; its weight is w = pos - ib and it yields (1 - w) * left + w * right.
#pragma once

#include "common/narrowing.h"
#include "direct_rounding.h"

#include <cmath>
#include <cstdint>

namespace rayfold {

struct bin_position {
    int32_t ib;  // lower bin, 1 <= ib <= N - 1; bin 1 on a miss
    double w;    // weight of bin ib + 1; meaningful on a hit only
    bool hit;
};

// Branch-free, so that a loop over many rays vectorises: on a miss ib still
// names two bins of the line, and the caller drops the value.
template <class R>
inline bin_position locate_bin(double t, double Z, int32_t N) {
    const double pos = rounded_in_double_build<R>(Z + t);
    const bool hit = (std::fabs(t) < Z) & (pos >= 1.0) & (pos < double(N));  // NaN fails; no branches
    const int32_t ib = trunc_i32(kept_or_zero(pos, hit) + kept_or_zero(1.0, !hit));  // bin 1 on a miss
    return {ib, pos - double(ib), hit};
}

// The interpolated value between bins ib and ib + 1.
inline double interpolate(const bin_position& b, double left, double right) {
    return (1.0 - b.w) * left + b.w * right;
}

}  // namespace rayfold
