// The first two passes of both backprojectors where y1 is the centre alone
// (type 14). There a ray's bin in pass 2 depends on the angle p, the x2
// position and the y2 position, not on the angle a: one lookup serves the
// rows of every a. So the first volume keeps a fastest, V1[p][x1][a], every
// x1 position kept, and pass 2 forms a tile [y2][a] for one x2 position and
// a block of y2, each of whose runs along a reads two runs of V1 with plain
// vector loads; the tile's columns then go into V2's rows (a, x2), which
// run along y2 as pass 3 reads them. Pass 1 forms the runs along x1 of one
// p for every a, a block of x1 at a time, and stores them across into V1.
// Each element takes its angles in ascending order whatever the blocks.
#pragma once

#include "common/parallel_work.h"
#include "common/thread_parts.h"
#include "common/position_span.h"
#include "host/call_display.h"
#include "host/host_buffer.h"
#include "host/interrupt.h"
#include "kept_rows.h"
#include "scan_extents.h"

#include <omp.h>

#include <algorithm>
#include <cstdint>

namespace rayfold {

// A tile holds about this many values (16 KiB: it stays in the first-level
// cache beside the runs of V1 it reads), and up to this many y2 positions.
inline constexpr int64_t across_tile_values = 4096, across_tile_positions = 256;

// The x1 positions pass 1 forms at a time: as many as a tile's (at most
// 256), or fewer where the threads would be short of work, but no fewer
// than 32: shorter runs cost several times as much an update.
inline int64_t first_block(const pass_shape& n, bool parallel) {
    const int64_t threads = parallel ? pass_threads() : 1, fewest = (n.nb + across_tile_positions - 1) / across_tile_positions;
    const int64_t pieces = std::max(fewest, std::clamp<int64_t>((4 * threads + n.np - 1) / std::max<int64_t>(n.np, 1), 1, (n.nb + 31) / 32));
    return (n.nb + pieces - 1) / pieces;
}

// V1's run along a at angle p (from 1) and position x1 (from 1).
inline int64_t across_offset(const pass_shape& n, int64_t p, int64_t x1) { return ((p - 1) * n.nb + (x1 - 1)) * n.na; }

// Calls body(scratch, o, first, count) for o in 0 .. outer - 1 and each
// block of positions first .. first + count - 1 (from 1) of an axis of
// `length`, on any thread, with a scratch of block * width values of its
// own; the blocks go to the threads as they come free.
template <class Body>
void each_block(int pass, int64_t outer, int64_t length, int64_t block, int64_t width, bool parallel, Body&& body) {
    const int64_t blocks = block > 0 ? (length + block - 1) / block : 0, units = outer * blocks;
    const int threads = threads_for(double(units));
    thread_parts<float> scratch(block * width, threads);
    host::pass_begins(pass, units);
#pragma omp parallel for schedule(dynamic, 1) if (parallel) num_threads(threads)
    for (int64_t u = 0; u < units; ++u) {
        if (host::interrupt_pending()) continue;  // the rest is skipped, then the call ends
        const int64_t first = (u % blocks) * block + 1;
        body(scratch.own(), u / blocks, first,
             std::min(block, length - first + 1));
        host::slice_done();
    }
}

// Pass 1. form(runs, p, first, count) writes runs[(a - 1) * count + x] for
// every a, x1 position first + x (from 1) of the group (p, a), x < count,
// each taking its angles in ascending order; it may run on any thread.
template <class Form>
void form_first_across_angles(const pass_shape& n, bool parallel, float* v1, Form&& form) {
    // No a angle, no V1: the rays' bins of every p would be found for nothing.
    if (n.na == 0) return;
    each_block(1, n.np, n.nb, first_block(n, parallel), n.na, parallel, [&](float* runs, int64_t o, int64_t first, int64_t count) {
        form(runs, o + 1, first, count);
        float* out = v1 + across_offset(n, o + 1, first);
        for (int64_t x = 0; x < count; ++x)
            for (int64_t a = 0; a < n.na; ++a) out[x * n.na + a] = runs[a * count + x];
    });
}

// Pass 2. form(tile, x2, first, count) adds to the cleared tile, at
// tile[(y - first) * na + (a - 1)], the terms of every angle p in ascending
// order for positions y = first .. first + count - 1 of y2 (from 1 along the
// call's range) at x2, for every a; it may run on any thread. Only the rows
// V2 keeps are stored.
template <class Form>
void form_second_across_angles(const pass_shape& n, const kept_rows& k2, bool parallel, float* v2, Form&& form) {
    const position_span x2 = cover_all(k2.span.data(), n.na);
    const int64_t block = std::min(n.y2, std::clamp<int64_t>(across_tile_values / std::max<int64_t>(n.na, 1), 1,
                                                             across_tile_positions));
    each_block(2, x2.length(), n.y2, block, n.na, parallel, [&](float* tile, int64_t o, int64_t first, int64_t count) {
        const int64_t x = x2.first + o;
        std::fill(tile, tile + count * n.na, 0.0f);
        form(tile, x, first, count);
        for (int64_t a = 0; a < n.na; ++a) {
            if (!k2.span[size_t(a)].holds(x)) continue;
            float* out = v2 + k2.row(a, x) * n.y2 + (first - 1);
            for (int64_t y = 0; y < count; ++y) out[y] = tile[y * n.na + a];
        }
    });
}

}  // namespace rayfold
