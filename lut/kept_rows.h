// Which x positions of a work volume its pass forms. The next pass reads,
// for each group of slices (an angle of its family, or a pair of angles),
// bins h and h + 1 of every ray that hits, whatever its weight: a NaN or Inf
// there must still spread. A group keeps the span from the lowest to the
// highest position so read, and the volume stores the spans one after
// another, row by row (a row: the run of slices of one position). Where one
// image position is kept across two axes (a 2-D type), the span is two
// positions instead of the whole side, and the volume shrinks with it.
#pragma once

#include "common/position_span.h"
#include "host/host_buffer.h"

#include <cstdint>

namespace rayfold {

struct kept_rows {
    host::buffer<position_span> span;    // per group
    host::buffer<int64_t> offset;   // per group: the row of its first position
    host::buffer<int32_t> group_of, x_of;  // per row, once map_rows has run: its group (from 0) and position (from 1)
    int64_t rows = 0;

    // The row of position x of group g, which must hold it.
    int64_t row(int64_t g, int64_t x) const { return offset[size_t(g)] + (x - span[size_t(g)].first); }

    // Fills group_of and x_of, for a pass that takes the rows one by one.
    // Only such passes ask: a volume of every position of many groups has
    // rows enough that maps nobody reads would cost a call its set-up time
    // in fresh pages alone.
    void map_rows() {
        const int64_t groups = int64_t(span.size());
        group_of = host::buffer<int32_t>(size_t(rows));
        x_of = host::buffer<int32_t>(size_t(rows));
        for (int64_t g = 0; g < groups; ++g)
            for (int64_t x = span[size_t(g)].first; x <= span[size_t(g)].last; ++x) {
                group_of[size_t(row(g, x))] = int32_t(g);
                x_of[size_t(row(g, x))] = int32_t(x);
            }
    }
};

// The rows both work volumes keep, and the x2 positions any group of V2
// keeps (the span pass 2's table covers).
struct kept_volumes {
    kept_rows first, second;
    position_span x2;
};

// Lays out the spans of `groups` groups, one after another.
inline kept_rows lay_out_rows(host::buffer<position_span> span, int64_t groups) {
    kept_rows k;
    k.offset = host::buffer<int64_t>(size_t(groups));
    for (int64_t g = 0; g < groups; ++g) {
        k.offset[size_t(g)] = k.rows;
        k.rows += span[size_t(g)].length();
    }
    k.span = std::move(span);
    return k;
}

// Every position 1..nb for each group: where the next pass reads a row by
// index (its cells run along x), the row must be whole.
inline kept_rows every_row(int64_t groups, int32_t nb) {
    host::buffer<position_span> span(static_cast<size_t>(groups));
    for (int64_t g = 0; g < groups; ++g) span[size_t(g)] = {1, nb};
    return lay_out_rows(std::move(span), groups);
}

// The spans of `groups` groups from a scan of the next pass's rays:
// visit(g, kept) calls kept.take(h, hit) for the lower bin h of every ray
// of group g, kept a span of its own. The groups are scanned on `threads`
// threads where parallel holds (visit may then run on any of them), each
// taking the next group as it comes free: a thread its core is taken from
// then holds up one group, not a fixed share of them.
template <class Visit>
kept_rows rows_read(int64_t groups, bool parallel, int threads, Visit&& visit) {
    host::buffer<position_span> span(static_cast<size_t>(groups));
#pragma omp parallel for schedule(dynamic, 1) if (parallel) num_threads(threads)
    for (int64_t g = 0; g < groups; ++g) {
        position_span s = no_positions;
        visit(g, s);
        span[size_t(g)] = s;
    }
    return lay_out_rows(std::move(span), groups);
}

}  // namespace rayfold
