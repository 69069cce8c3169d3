// Where the two direct builds round differently. The 64-bit builds round
// four kinds of intermediate result to 32 bits (the angles, the pixel
// offsets, the bin positions and the interpolated value of the first pass);
// the 32-bit build keeps them in double. Values the core stores as R are
// rounded to R on storing, which for R = double changes nothing.
#pragma once

#include "common/narrowing.h"

#include <type_traits>

namespace rayfold {

template <class R>
inline double rounded_in_double_build(double x) {
    if constexpr (std::is_same_v<R, double>) return fl(x);
    else return x;
}

template <class R>
inline R stored_as(double x) {
    if constexpr (std::is_same_v<R, double>) return x;
    else return fl(x);
}

}  // namespace rayfold
