// The last pass of both backprojectors forms its image values a run of
// slices at a time, in scratch, and puts them into the image here. Writing a
// block of neighbouring positions along the image's fastest axis per slice
// keeps the stores contiguous: storing one value per slice would hit the
// same cache set again and again, the slices lying a power of two apart.
#pragma once

#include <cstdint>

namespace rayfold {

// Runs up to this many positions along the image's fastest axis form a block.
inline constexpr int64_t image_block = 16;

// sums[b * run + r] is the value of position b of the block in slice r; it goes
// to out[r * slice_stride + b].
template <class T>
inline void store_block(T* out, const T* sums, int64_t positions, int64_t run, int64_t slice_stride) {
    for (int64_t r = 0; r < run; ++r)
        for (int64_t b = 0; b < positions; ++b) out[r * slice_stride + b] = sums[b * run + r];
}

}  // namespace rayfold
