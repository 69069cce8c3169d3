// The roundings every module names explicitly. Everything else is done in
// IEEE double: of the values the modules compute with, these helpers are
// the only places one becomes narrower (a 32-bit float or a 32-bit
// integer). The one other narrowing is the host's conversion of integer
// inputs to a module's class (host/input_values.cpp), which rounds each
// integer once, straight to that class.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace rayfold {

// x rounded to the nearest 32-bit float, ties to even: the IEEE conversion
// (the compilers we build with follow IEEE 754 here, so values beyond the
// largest float round to it or to infinity, and the hot loops vectorise it).
inline float fl(double x) { return static_cast<float>(x); }

// x where keep holds, else +0. Done on the bits rather than as a branch so
// that a loop of such selects still vectorises under IEEE trapping rules.
template <class T>
inline T kept_or_zero(T x, bool keep) {
    using bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
    bits u;
    std::memcpy(&u, &x, sizeof u);
    u &= -static_cast<bits>(keep);
    std::memcpy(&x, &u, sizeof u);
    return x;
}

// x converted toward zero to a 32-bit signed integer; x must lie strictly
// between -2^31 - 1 and 2^31 (callers check their ranges first).
inline int32_t trunc_i32(double x) { return static_cast<int32_t>(x); }

// True when trunc_i32(x) is defined.
inline bool fits_i32(double x) { return x > -2147483649.0 && x < 2147483648.0; }

}  // namespace rayfold
