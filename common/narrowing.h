// The roundings every module names explicitly. Everything else is done in
// IEEE double; these helpers are the only places a value becomes narrower.
#pragma once

#include <cstdint>
#include <cstring>

namespace rayfold {

// x rounded to the nearest 32-bit float, ties to even: the IEEE conversion
// (the compilers we build with follow IEEE 754 here, so values beyond the
// largest float round to it or to infinity, and the hot loops vectorise it).
inline float fl(double x) { return static_cast<float>(x); }

// x where keep holds, else +0. Done on the bits rather than as a branch so
// that a loop of such selects still vectorises under IEEE trapping rules.
inline float kept_or_zero(float x, bool keep) {
    uint32_t u;
    std::memcpy(&u, &x, sizeof u);
    u &= -static_cast<uint32_t>(keep);
    std::memcpy(&x, &u, sizeof u);
    return x;
}
inline double kept_or_zero(double x, bool keep) {
    uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    u &= -static_cast<uint64_t>(keep);
    std::memcpy(&x, &u, sizeof u);
    return x;
}

// x converted toward zero to a 32-bit signed integer; x must lie strictly
// between -2^31 - 1 and 2^31 (callers check their ranges first).
inline int32_t trunc_i32(double x) { return static_cast<int32_t>(x); }

// True when trunc_i32(x) is defined.
inline bool fits_i32(double x) { return x > -2147483649.0 && x < 2147483648.0; }

}  // namespace rayfold
