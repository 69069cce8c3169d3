// The direct passes' bin lookup on a source line whose bins lie `step`
// apart, bin 1 at line[0]. A ray at coordinate t is kept when |t| < Z and
// its position pos = Z + t (rounded to 32 bits in the double builds) lies in
// [1, N), which is 1 <= trunc(pos) <= N - 1, so bin ib + 1 always exists;
// with w = pos - ib it yields (1 - w) * left + w * right.
#pragma once

#include "common/narrowing.h"
#include "direct_rounding.h"

#include <cmath>
#include <cstdint>

namespace rayfold {

// Returns false when the angle contributes nothing.
template <class R, class S>
inline bool interpolate(double t, double Z, int32_t N, const S* line, int64_t step, double& value) {
    if (!(std::fabs(t) < Z)) return false;
    const double pos = rounded_in_double_build<R>(Z + t);
    if (!(pos >= 1.0 && pos < double(N))) return false;
    const int32_t ib = trunc_i32(pos);
    const double w = pos - double(ib);
    const S* left = line + int64_t(ib - 1) * step;
    value = (1.0 - w) * double(left[0]) + w * double(left[step]);
    return true;
}

}  // namespace rayfold
