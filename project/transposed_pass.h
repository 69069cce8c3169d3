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
// Each output row (g, l) is formed by one thread, in double sums held by
// that thread: it visits the positions in ascending order (x outer, y
// inner) and adds each into the two bins of its ray, so every value of the
// row is summed in a fixed order whatever the thread count, with no
// atomics. (Visiting the positions bin by bin instead reads the source along
// the rays, out of order, and measured two to three times slower.) Rows of
// neighbouring slices that lie next to each other in memory (a run) are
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

// A run is formed this many slices at a time, so that their sums stay in cache.
inline constexpr int64_t run_chunk = 64;

// The bins (from 1) of a detector row that can be other than zero: those
// some ray reaches. Empty when first > last.
struct bin_span {
    int64_t first, last;
};

// For each angle, the bins its rays reach, from the hits of its strip.
template <class Rays>
void reached_bins(const Rays& rays, int pass, int32_t* index, float* weight, bin_span* spans) {
    const pass_cells n = rays.cells(pass);
    for (int64_t l = 0; l < n.angles; ++l) {
        rays.fill(pass, l, index, weight);
        bin_span s{INT64_MAX, 0};
        for (int64_t c = 0; c < n.n_x * n.n_y; ++c)
            if (index[c] >= 1) s.first = std::min<int64_t>(s.first, index[c]), s.last = std::max<int64_t>(s.last, index[c] + 1);
        spans[l] = s;
    }
}

// One position's values, a run of them, shared between bins h (lower) and
// h + 1 (lower + run) with weights 1 - w and w.
template <class In>
inline void spread(double* __restrict lower, int64_t run, const In* __restrict src, double w) {
    double* __restrict upper = lower + run;
    for (int64_t r = 0; r < run; ++r) {
        const double v = src[r];
        lower[r] += (1.0 - w) * v;
        upper[r] += w * v;
    }
}

// reach, when given, receives the bins each angle's rows can reach; only
// those are stored, the rest of each row is left as it was. read, when
// given, holds such spans for the source rows of each slice g (the x
// positions of the pass are the bins of the pass before): positions
// outside them are skipped, their values being zero.
template <class In, class Out, class Rays>
void transposed_pass(const Rays& rays, int pass, const pass_layout& L, const In* in, Out* out,
                     bin_span* reach = nullptr, const bin_span* read = nullptr) {
    const pass_cells n = rays.cells(pass);
    const int64_t cells = n.n_x * n.n_y, chunk = std::min(L.run, run_chunk), row = L.nbins * chunk;
    const int threads = worth_parallel(double(n.angles) * L.groups * cells * L.run) ? threads_for(double(n.angles) * L.groups) : 1;
    host::buffer<int32_t> strip_index(size_t(threads * cells));
    host::buffer<float> strip_weight(size_t(threads * cells));
    host::buffer<double> sums(size_t(threads * row));
    if (reach) reached_bins(rays, pass, strip_index.data(), strip_weight.data(), reach);
#pragma omp parallel num_threads(threads) if (threads > 1)
    {
        const int64_t t = omp_get_thread_num();
        int32_t* index = strip_index.data() + t * cells;
        float* weight = strip_weight.data() + t * cells;
        double* acc = sums.data() + t * row;
        int64_t filled = -1;  // the angle this thread's strip holds
#pragma omp for RAYFOLD_COLLAPSE(2) schedule(static)
        for (int64_t l = 0; l < n.angles; ++l)
            for (int64_t g = 0; g < L.groups; ++g) {
                if (host::interrupt_pending()) continue;  // the rest is skipped, then the call ends
                if (l != filled) {
                    rays.fill(pass, l, index, weight);
                    filled = l;
                }
                Out* dst = out + g * L.out_g + l * L.out_l;
                const bin_span stored = reach ? reach[l] : bin_span{1, L.nbins};
                const bin_span positions = read ? read[g] : bin_span{1, n.n_x};
                for (int64_t first = 0; first < L.run; first += chunk) {
                    const int64_t count = std::min(chunk, L.run - first);
                    std::fill(acc, acc + L.nbins * count, 0.0);
                    const In* src = in + g * L.in_g + first;
                    for (int64_t ix = std::max<int64_t>(positions.first, 1) - 1; ix < std::min(positions.last, n.n_x); ++ix)
                        for (int64_t iy = 0; iy < n.n_y; ++iy) {
                            const int32_t h = index[ix * n.n_y + iy];
                            if (h < 1) continue;
                            spread(acc + (h - 1) * count, count, src + ix * L.in_x + iy * L.in_y, double(weight[ix * n.n_y + iy]));
                        }
                    for (int64_t b = stored.first - 1; b < stored.last; ++b)
                        for (int64_t r = 0; r < count; ++r) dst[b * L.out_b + first + r] = stored_as<Out>(acc[b * count + r]);
                }
            }
    }
}

}  // namespace rayfold
