// One pass of the forward projector: the transpose of one interpolating
// backprojection pass. The backprojection pass forms, for each slice g and
// position (x, y) of its rectangle,
//   target(x, y) = sum over angles l of (1 - w) * row_l[h] + w * row_l[h + 1]
// with (h, w) where the ray of (x, y) at angle l meets the detector; its
// transpose therefore forms, for each slice and angle, the detector row
//   row_l[b] = sum over (x, y) with h = b of (1 - w) * source(x, y)
//            + sum over (x, y) with h + 1 = b of w * source(x, y).
// Angle weights and divisions by the counts are not part of it: they are the
// data weight W of the projector.
//
// A gather: each output row (g, l) is formed by one thread, in double, over
// the positions in ascending order (x outer, y inner), and stored once; so
// the result does not depend on the thread count and needs no atomics. Rows
// of neighbouring slices that lie next to each other in memory (a run) are
// formed together: one ray lookup serves the whole run with vector loads.
#pragma once

#include "common/parallel_work.h"
#include "direct/direct_rounding.h"
#include "host/host_buffer.h"
#include "host/interrupt.h"
#include "projector_rays.h"

#include <omp.h>

#include <algorithm>
#include <cstdint>

namespace rayfold {

// Where a pass reads and writes, strides counted in elements.
//   source(g, ix, iy, r) at in + g * in_g + ix * in_x + iy * in_y + r
//   row(g, l, b, r)      at out + g * out_g + l * out_l + b * out_b + r
// for g < groups, r < run, b < nbins (bin b + 1 of the detector).
struct pass_layout {
    int64_t groups, run, nbins;
    int64_t in_g, in_x, in_y;
    int64_t out_g, out_l, out_b;
};

// One position's values, a run of them, shared between bins h (lower) and
// h + 1 (lower + run) with weights 1 - w and w.
template <class T>
inline void spread(double* __restrict lower, int64_t run, const T* __restrict src, double w) {
    double* __restrict upper = lower + run;
    for (int64_t r = 0; r < run; ++r) {
        const double v = src[r];
        lower[r] += (1.0 - w) * v;
        upper[r] += w * v;
    }
}

template <class T, class Rays>
void transposed_pass(const Rays& rays, int pass, const pass_layout& L, const T* in, T* out) {
    const pass_cells n = rays.cells(pass);
    const int64_t cells = n.n_x * n.n_y, row = L.nbins * L.run;
    const bool parallel = worth_parallel(double(n.angles) * L.groups * cells * L.run);
    const int64_t threads = parallel ? omp_get_max_threads() : 1;
    host::buffer<int32_t> strip_index(size_t(threads * cells));
    host::buffer<float> strip_weight(size_t(threads * cells));
    host::buffer<double> sums(size_t(threads * row));
#pragma omp parallel if (parallel)
    {
        const int64_t t = omp_get_thread_num();
        int32_t* index = strip_index.data() + t * cells;
        float* weight = strip_weight.data() + t * cells;
        double* acc = sums.data() + t * row;
        int64_t filled = -1;  // the angle this thread's strip holds
        // Angles outer: a thread's share of (l, g) is contiguous, so it makes
        // each angle's strip about once.
#pragma omp for RAYFOLD_COLLAPSE(2) schedule(static)
        for (int64_t l = 0; l < n.angles; ++l)
            for (int64_t g = 0; g < L.groups; ++g) {
                if (host::interrupt_pending()) continue;  // the rest is skipped, then the call ends
                if (l != filled) {
                    rays.fill(pass, l, index, weight);
                    filled = l;
                }
                std::fill(acc, acc + row, 0.0);
                for (int64_t ix = 0; ix < n.n_x; ++ix)
                    for (int64_t iy = 0; iy < n.n_y; ++iy) {
                        const int32_t h = index[ix * n.n_y + iy];
                        if (h < 1) continue;
                        const double w = weight[ix * n.n_y + iy];
                        spread(acc + (h - 1) * L.run, L.run, in + g * L.in_g + ix * L.in_x + iy * L.in_y, w);
                    }
                T* dst = out + g * L.out_g + l * L.out_l;
                for (int64_t b = 0; b < L.nbins; ++b)
                    for (int64_t r = 0; r < L.run; ++r) dst[b * L.out_b + r] = stored_as<T>(acc[b * L.run + r]);
            }
    }
}

}  // namespace rayfold
