// What the counts of a call make of a scan type: where its four image axes
// run, how long they are, how large the image and the two work volumes
// are, and how many inner iterations each pass does. Both backprojectors,
// both gateways' memory needs, the command line's estimate and the
// benchmark take these from here.
#pragma once

#include "common/parallel_work.h"
#include "common/position_span.h"
#include "common/slab_range.h"
#include "scan_preset.h"

#include <algorithm>
#include <cstdint>

namespace rayfold {

// The positions of the axes y1, y2, x3, y3: 1..nb where the preset keeps an
// axis, the centre position mid alone where it does not.
struct image_ranges {
    position_span y1, y2, x3, y3;
};

inline image_ranges ranges_of(const scan_preset& p, int32_t nb, int32_t mid) {
    auto axis = [&](bool full) { return full ? position_span{1, nb} : position_span{mid, mid}; };
    return {axis(p.y1_full), axis(p.y2_full), axis(p.x3_full), axis(p.y3_full)};
}

// The counts a call works with (whole parts, not negative) and the lengths
// of the four image axes. N is int64_t in the cores, double where sizes are
// only estimated and must not wrap.
template <class N>
struct scan_extents {
    N np, na, ns, nb;
    N y1, y2, x3, y3;  // nb for a kept axis, 1 for a collapsed one

    N image() const { return y3 * x3 * y2 * y1; }
    N first_volume() const { return np * na * y1 * nb; }   // pass 1's target: x1 and y1 per (p, a)
    N second_volume() const { return na * nb * y2 * y1; }  // pass 2's target: x2, y2 and y1 per a

    // The backprojectors form only the x positions the next pass reads. Per
    // angle of the next family its rays over a rectangle of a by b positions
    // fall on a band of bins no wider than a + b - 2, plus the bin above, one
    // for the floor and one for rounding; never more than the side. So the
    // volumes they hold are at most these (in the one type whose y1 is the
    // centre alone the first volume is whole, and so is this bound).
    N x2_kept() const { return kept_positions_at_most(x3, y3); }
    N x1_kept() const { return kept_positions_at_most(x2_kept(), y2); }
    N first_volume_kept() const { return np * na * y1 * x1_kept(); }
    N second_volume_kept() const { return na * x2_kept() * y2 * y1; }
    N kept_positions_at_most(N a, N b) const { return std::min<N>(nb, (a - 1) + (b - 1) + 4); }
    // The maps of the kept positions: two 32-bit numbers per row, a span and an offset per group.
    double kept_map_bytes() const { return 8.0 * (double(np) * na * x1_kept() + double(na) * x2_kept()) + 16.0 * (double(np) * na + na); }

    // The lookup-table module's first table: a strip along y1 per angle and
    // thread (each thread's a line apart from the next one's), or where y1
    // is one position, a run along x per angle for all.
    double first_table_cells(double threads) const {
        return y1 == 1 ? double(ns) * nb : threads * double(thread_stride<int32_t>(int64_t(ns * y1), int64_t(threads)));
    }

    // Inner iterations: each pass visits every target element once per angle of its family.
    double first_pass_work() const { return double(np) * na * y1 * nb * ns; }
    double second_pass_work() const { return double(na) * y1 * y2 * nb * np; }
    double third_pass_work() const { return double(y1) * y2 * y3 * x3 * na; }
    double work() const { return first_pass_work() + second_pass_work() + third_pass_work(); }
};

template <class N>
scan_extents<N> extents_of(const scan_preset& p, N np, N na, N ns, N nb) {
    auto length = [&](bool full) { return full ? nb : N(1); };
    return {np, na, ns, nb, length(p.y1_full), length(p.y2_full), length(p.x3_full), length(p.y3_full)};
}

// The extents of a slab `width` positions wide along the slab axis: y1 when
// it is full, else y2.
template <class N>
scan_extents<N> slab_extents_of(const scan_preset& p, N np, N na, N ns, N nb, N width) {
    scan_extents<N> e = extents_of<N>(p, np, na, ns, nb);
    (p.y1_full ? e.y1 : e.y2) = width;
    return e;
}

// What the passes of both cores loop over. Their runs of slices follow y1
// when it is full, else y2 (the layouts of the work volumes follow suit).
struct pass_shape : scan_extents<int64_t> {
    bool runs_along_y1;
};

inline pass_shape shape_of(const scan_preset& p, int64_t np, int64_t na, int64_t ns, int64_t nb) {
    return {extents_of<int64_t>(p, np, na, ns, nb), p.y1_full};
}

// Restricts a call to one slab: the positions slab.first..slab.last of y1
// when it is full, else of y2 (the axis the runs follow), as far as the
// axis has them. y1 and y2 are the core's ranges of those axes.
inline void narrow_to_slab(position_span& y1, position_span& y2, bool y1_full, const slab_range& slab) {
    position_span& axis = y1_full ? y1 : y2;
    axis = {int32_t(std::max<int64_t>(slab.first, axis.first)), int32_t(std::min<int64_t>(slab.last, axis.last))};
}

// The shape of the passes over the core's y1 and y2 ranges: a whole call's,
// or a slab's.
inline pass_shape shape_over(pass_shape n, const position_span& y1, const position_span& y2) {
    n.y1 = y1.length();
    n.y2 = y2.length();
    return n;
}

}  // namespace rayfold
