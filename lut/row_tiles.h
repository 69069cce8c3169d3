// The order in which a pass that runs along y1 forms the rows of its volume.
// Row r of group g at position x, for slice k of the other axis, reads the
// rows of the volume before it where the rays through (x, k) fall: for
// neighbouring x a narrow band, and for k + 1 nearly the same band. So a
// thread takes a tile of neighbouring rows of one group over every k in turn
// and the band stays in cache; row by row over all of k, the whole group's
// rows would pass through the cache between one k and the next.
#pragma once

#include "common/parallel_work.h"
#include "kept_rows.h"

#include <algorithm>
#include <cstdint>

namespace rayfold {

// Up to this many neighbouring rows of one group form a tile, and a thread
// takes it over up to this many slices at a time.
inline constexpr int64_t row_tile = 16, row_slices = 16;

// Calls form(k, r) once for every k in 1..slices and every row r of the
// `groups` groups of `kept`, on any thread.
template <class Form>
void form_rows_in_tiles(const kept_rows& kept, int64_t groups, int64_t slices, bool parallel, Form&& form) {
    int64_t widest = 0;
    for (int64_t g = 0; g < groups; ++g) widest = std::max(widest, kept.span[size_t(g)].length());
    const int64_t tiles = (widest + row_tile - 1) / row_tile;
    const double units = double(groups) * tiles * slices;
    const int threads = threads_for(units);
    const int64_t chunk = chunk_for(units, threads, row_slices);
    // A thread takes a tile over up to row_slices slices of k at a time, as it comes free.
#pragma omp parallel for RAYFOLD_COLLAPSE(3) schedule(dynamic, chunk) if (parallel) num_threads(threads)
    for (int64_t g = 0; g < groups; ++g)
        for (int64_t t = 0; t < tiles; ++t)
            for (int64_t k = 1; k <= slices; ++k) {
                const int64_t end = kept.offset[size_t(g)] + kept.span[size_t(g)].length();
                for (int64_t r = kept.offset[size_t(g)] + t * row_tile; r < std::min(end, kept.offset[size_t(g)] + (t + 1) * row_tile); ++r)
                    form(k, r);
            }
}

}  // namespace rayfold
