// How an image is cut into slabs: all of the same width but the last, taken
// in order along the slab axis.
#pragma once

#include "common/slab_plan.h"
#include "common/slab_range.h"

#include <cstdint>

namespace rayfold::cli {

struct slab_schedule {
    int64_t positions = 0, width = 1;

    int64_t count() const { return (positions + width - 1) / width; }
    slab_range slab(int64_t k) const {  // k from 0
        const int64_t first = k * width + 1;
        return {first, first + width - 1 < positions ? first + width - 1 : positions};
    }
};

// The widest slabs, at most `widest` positions, whose call holds no more than
// `budget` bytes beside the `held` bytes the program keeps anyway (the
// inputs). Throws std::runtime_error saying what one position needs when
// even a slab of width 1 does not fit.
slab_schedule schedule_within(const slab_plan& plan, double budget, double held, int64_t widest);

// What a run of slabs of this width holds at its peak.
double slab_run_bytes(const slab_plan& plan, double held, int64_t width);

}  // namespace rayfold::cli
