// A slab of the image: a range of positions along its slowest full axis (y1,
// or y2 for type 14, where y1 is the centre alone). Every element of a slab
// depends only on sino and on work values at the same positions, so a slab
// computed alone equals the same elements of a whole call bit for bit, and
// a whole call is the slab of every position.
#pragma once

#include <cstdint>

namespace rayfold {

struct slab_range {
    int64_t first = 1, last = 0;  // 1-based, inclusive
    int64_t width() const { return last >= first ? last - first + 1 : 0; }
};

// Every position of the slab axis: a whole call.
inline constexpr slab_range every_position{1, INT64_MAX};

}  // namespace rayfold
