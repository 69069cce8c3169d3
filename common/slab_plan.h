// What computing an image slab by slab involves for one call: the shape of
// the whole image, the slab axis, and the memory a slab call holds, as the
// module's own checks and sizes work it out.
#pragma once

#include "host/host_api.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rayfold {

struct slab_plan {
    std::vector<size_t> dims;           // the whole image's host dimensions, first fastest
    mxClassID image_class = mxDOUBLE_CLASS;
    int64_t positions = 0;              // along the slab axis
    int64_t elements_per_position = 0;  // image elements at one position of the slab axis
    double fixed_bytes = 0;             // held by a slab call of any width (tables, a converted sino)
    double bytes_per_position = 0;      // added by each position of a slab (work volumes, its image)
    int64_t tail_elements = 0;          // past the last slab: left zero, as the host makes a new array
                                        // (a direct module's column for a fractional nb)

    size_t element_bytes() const { return image_class == mxSINGLE_CLASS ? 4 : 8; }
};

}  // namespace rayfold
