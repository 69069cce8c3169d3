// The roundings every module names explicitly. Everything else is done in
// IEEE double; these helpers are the only places a value becomes narrower.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace rayfold {

// x rounded to the nearest 32-bit float, ties to even. Values beyond the
// largest float round to it or to infinity as IEEE round-to-nearest does,
// without relying on an out-of-range conversion.
inline float fl(double x) {
    if (std::fabs(x) <= FLT_MAX) return static_cast<float>(x);
    if (std::isnan(x)) return static_cast<float>(x);
    constexpr double overflow = static_cast<double>(FLT_MAX) + 0x1p103;  // half an ulp above
    return static_cast<float>(std::copysign(std::fabs(x) < overflow ? FLT_MAX : INFINITY, x));
}

// x converted toward zero to a 32-bit signed integer; x must lie strictly
// between -2^31 - 1 and 2^31 (callers check their ranges first).
inline int32_t trunc_i32(double x) { return static_cast<int32_t>(x); }

// True when trunc_i32(x) is defined.
inline bool fits_i32(double x) { return x > -2147483649.0 && x < 2147483648.0; }

}  // namespace rayfold
