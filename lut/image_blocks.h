// The skeleton of the last pass of both backprojectors. The image is
// (y3, x3, y2, y1), y3 fastest; the pass forms a run of slices at a time
// (the positions along y1 when it is full, else along y2, which the second
// volume keeps next to each other), so one ray lookup serves the whole run.
// Formed in per-thread scratch for a block of neighbouring y3 positions,
// the runs go into the image a block per slice: the stores stay contiguous,
// where storing one value per slice would hit the same cache set again and
// again, the slices lying a power of two apart.
#pragma once

#include "common/first_touch.h"
#include "common/parallel_work.h"
#include "common/thread_parts.h"
#include "host/call_display.h"
#include "host/host_buffer.h"
#include "host/interrupt.h"
#include "scan_extents.h"

#include <omp.h>

#include <algorithm>
#include <cstdint>

namespace rayfold {

// Up to this many positions along y3 form a block, and a thread takes up to
// this many blocks at a time.
inline constexpr int64_t image_block = 16, image_chunk = 16;

// sums[b * run + r] is the value of position b of the block in slice r; it goes
// to out[r * slice_stride + b].
template <class T>
inline void store_block(T* out, const T* sums, int64_t positions, int64_t run, int64_t slice_stride) {
    for (int64_t r = 0; r < run; ++r)
        for (int64_t b = 0; b < positions; ++b) out[r * slice_stride + b] = sums[b * run + r];
}

// Fills the image. form_run(out, run, o, m, i) writes out[0 .. run) for the
// image position (y3 index i, x3 index m) of every slice of the run, o being
// the index (from 1) of the slice axis the run does not follow; it must
// write every value, taking its angles in ascending order, and may run on
// any thread.
template <class T, class FormRun>
void gather_image_blocks(const pass_shape& n, T* image, FormRun&& form_run) {
    const int64_t run = n.runs_along_y1 ? n.y1 : n.y2, other = n.runs_along_y1 ? n.y2 : n.y1;
    // Image strides of the run axis and of the other slice axis.
    const int64_t plane = n.y3 * n.x3;
    const int64_t run_stride = n.runs_along_y1 ? plane * n.y2 : plane;
    const int64_t other_stride = n.runs_along_y1 ? plane : plane * n.y2;
    // A block runs along y3, whose positions lie next to each other in the
    // image; in the 2-D types' image (x3 and y3 one position each) along the
    // other slice axis, whose slices do. Taken one slice at a time, each of
    // their stores hit a line of another thread's slices, and 15 threads took
    // longer than one.
    const bool along_other = plane == 1 && other_stride == 1;
    const int64_t length = along_other ? other : n.y3, outer = along_other ? 1 : other;
    const int64_t blocks = (length + image_block - 1) / image_block;
    const bool parallel = worth_parallel(n.third_pass_work(), double(n.image()));
    const double units = double(outer) * n.x3 * blocks;
    const int threads = threads_for(units);
    const int64_t chunk = chunk_for(units, threads, image_chunk);
    thread_parts<T> scratch(image_block * run, threads);
    if (parallel) touch_pages(image, n.image(), threads);
    // A slice done for each block, or for each run of the 2-D types'.
    host::pass_begins(3, along_other ? other : other * n.x3 * blocks);
    // The threads take a few neighbouring blocks at a time as they come
    // free: on a shared machine one thread held up would otherwise hold up
    // the pass's end by its whole share.
#pragma omp parallel for RAYFOLD_COLLAPSE(3) schedule(dynamic, chunk) if (parallel) num_threads(threads)
    for (int64_t o = 1; o <= outer; ++o)
        for (int64_t m = 1; m <= n.x3; ++m)
            for (int64_t block = 0; block < blocks; ++block) {
                if (host::interrupt_pending()) continue;  // the rest is skipped, then the call ends
                const int64_t first = block * image_block + 1, count = std::min(image_block, length - first + 1);
                T* sums = scratch.own();
                for (int64_t q = first; q < first + count; ++q) {
                    if (along_other) form_run(sums + (q - first) * run, run, q, m, int64_t(1));
                    else form_run(sums + (q - first) * run, run, o, m, q);
                }
                store_block(image + (first - 1) + (m - 1) * n.y3 + (o - 1) * other_stride, sums, count, run, run_stride);
                for (int64_t k = 0; k < (along_other ? count : 1); ++k) host::slice_done();
            }
}

}  // namespace rayfold
