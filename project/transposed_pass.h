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

#include "common/position_span.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rayfold {

// Where a pass reads and writes, strides counted in elements.
//   source(g, ix, iy, r) at in + g * in_g + ix * in_x + iy * in_y + r * in_r
//   row(g, l, b, r)      at out + g * out_g + l * out_l + b * out_b + r
// for g < groups, r < run, b < nbins (bin b + 1 of the detector). A volume
// that holds only some bins of each row (a span per slice or angle, one
// after another) names, instead of g * in_g or l * out_l, the place its bin
// 1 would have: in_rows[g] * in_x, out_rows[l] * out_b. A pass over a
// block of the slices writes slice g at out_g_first + g of the output. A
// source whose runs are not contiguous (in_r > 1) is read by a pass that
// takes all angles together only (angles_together).
struct pass_layout {
    int64_t groups, run, nbins;
    int64_t in_g, in_x, in_y;
    int64_t out_g, out_l, out_b;
    const int64_t* in_rows = nullptr;
    const int64_t* out_rows = nullptr;
    int64_t out_g_first = 0;
    int64_t in_r = 1;
    int64_t source_at(int64_t g) const { return in_rows ? in_rows[g] * in_x : g * in_g; }
    int64_t row_at(int64_t g, int64_t l) const {
        return (out_g_first + g) * out_g + (out_rows ? out_rows[l] * out_b : l * out_l);
    }
};

// Where one ray's two bins are added to one after the other in memory,
// and the next ray's often overlap them, the two additions are kept apart:
// made as one pair of lanes, their store could not be forwarded to the next
// ray's pair of loads, which overlaps it by one lane, and each waited for it
// to reach the cache (the 2-D first pass took a fifth longer).
#if defined(__GNUC__) && !defined(__clang__)
#define RAYFOLD_UNPAIRED __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define RAYFOLD_UNPAIRED
#endif

// A run is formed this many slices at a time, so that their sums stay in cache.
inline constexpr int64_t run_chunk = 64;

// What a pass may hold besides its input and output to save work: the
// strips of cells of every angle, or a copy of the image in a pass's order.
inline constexpr double extra_buffer_bytes = 64.0 * 1024.0 * 1024.0;

// A long run (at least 8 slices) is taken this many slices at a time for
// all angles at once where the strips of cells of every angle, made once,
// fit in extra_buffer_bytes: the block's values are then read once for all
// angles, and each angle's sums of the block stay in cache.
inline constexpr int64_t run_block = 32;
inline bool angles_together(int64_t run, int64_t angles, int64_t cells) {
    return run >= 8 && 8.0 * double(angles) * double(cells) <= extra_buffer_bytes;
}

inline int64_t ceil_div(int64_t a, int64_t b) { return (a + b - 1) / b; }

// Where each range of a pass's pairs (block, angle), block outer, gathers
// every block it takes up, a block's gather costs about as much as
// spreading it for this many angles (type 14's third pass at 15 threads:
// 0.3 to 0.5 ms a block, some 0.2 ms an angle; of the ratios tried, 1.5
// made the pass a tenth faster than equal ranges, 2.5 and 4 less so).
inline constexpr double gather_angles = 1.5;

// Cuts `pairs` pairs, `per_block` to a block, into at most `ranges`
// ranges, each costing one for each of its pairs and `gather` for each
// block it takes up, such that the dearest costs least: range k is
// [first[k], first[k + 1]). Returns their count. (Equal ranges of pairs
// left the three that straddle two blocks a fifth to a third dearer than
// the rest.)
inline int64_t even_cost_ranges(int64_t pairs, int64_t per_block, int64_t ranges, double gather, int64_t* first) {
    // The ranges that the greedy cut with at most `most` a range makes.
    auto cut = [&](double most, int64_t* at) {
        int64_t count = 0;
        for (int64_t u = 0; u < pairs;) {
            if (at) at[count] = u;
            ++count;
            double cost = 0;
            for (;;) {
                const int64_t left = per_block - u % per_block;
                const int64_t k = std::clamp<int64_t>(int64_t(std::floor(most - cost - gather)), cost == 0 ? 1 : 0, left);
                if (k == 0) break;
                cost += gather + double(k), u += k;
                if (k < left || u >= pairs) break;
            }
        }
        if (at) at[count] = pairs;
        return count;
    };
    double low = 0, high = double(pairs) + gather * double(ceil_div(pairs, per_block));
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (low + high);
        (cut(mid, nullptr) <= ranges ? high : low) = mid;
    }
    return cut(high, first);
}

// A single slice of a run of one is formed for this many angles at once,
// so that the angles' chains of additions overlap.
inline constexpr int64_t angle_lanes = 4;

// Where a single slice's sets of angle_lanes angles are too few to give
// every thread some eight, its rows are also cut into ranges of bins (of
// part_bins at least), each formed by one thread: at 15 threads the 45
// sets of a 2-D call with 180 angles left each thread three, and one
// thread that lost its core for a while held up the call by a third.
inline constexpr int64_t part_bins = 64;
inline int64_t bin_parts_at_most(int64_t nbins) { return std::max<int64_t>(1, nbins / part_bins); }
inline int64_t bin_parts(int64_t angle_sets, int threads, int64_t nbins) {
    if (threads <= 1) return 1;
    return std::clamp<int64_t>((8 * int64_t(threads) + angle_sets - 1) / angle_sets, 1, bin_parts_at_most(nbins));
}

// Slices of a run of one (no neighbour next to them in memory) are formed
// this many side by side, from a copy of their values in that order: a run
// long enough to be spread in whole vectors of sums in memory. Eight, held
// in registers, waited on their one chain of additions per ray: type 14's
// second pass took twice as long, and 4-D type 1's first nearly so.
inline constexpr int64_t slice_lanes = 32;

// Whether a pass makes the strips of cells of every angle once, shared by
// its threads: where it takes its angles together, and where more than
// one block of slices side by side reads each angle's strip (with blocks
// of eight slices, each of type 14's second pass's strips was made again
// for each of its four blocks, a seventh of the projector's time at one
// thread), if they fit.
inline bool strips_shared(bool all_angles, bool side_by_side, int64_t groups, int64_t angles, int64_t cells) {
    return all_angles ||
           (side_by_side && groups > slice_lanes && 8.0 * double(angles) * double(cells) <= extra_buffer_bytes);
}

// Whether the threads of a pass whose slices are taken side by side gather
// every block's tile once, into tiles they share (`bytes` in all), rather
// than each its own as it takes a block's angles: where a block's angles
// make four takes or more, and the tiles fit beside the pass. Each shared
// tile is gathered in tile_parts parts, each by one thread.
inline constexpr int64_t tile_parts = 8;
inline bool shares_tiles(bool side_by_side, int threads, int64_t angles, int64_t in_a_row, double bytes) {
    return side_by_side && threads > 1 && angles >= 4 * in_a_row && bytes <= extra_buffer_bytes;
}

// How many of pass 3's slices of the image are copied into its order at a
// time, where its angles are not taken together (else each thread gathers
// the block of a run it forms, column by column, from the image in place):
// all of them where they fit in extra_buffer_bytes, else an eighth of
// them or as many as fit, whichever is more. The copy then adds little
// to the image it is made from, and each block still gives every thread
// work.
inline double copied_slices(double slices, double slice_bytes) {
    return std::min(slices, std::max({std::ceil(slices / 8.0), std::floor(extra_buffer_bytes / slice_bytes), 1.0}));
}

}  // namespace rayfold
