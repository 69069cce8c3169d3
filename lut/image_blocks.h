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

// The 2-D types' image, whose slices along the other axis lie next to each
// other (x3 and y3 hold one position): a block takes image_block of them, so
// that its stores are contiguous and no two threads store into one cache
// line. One slice at a time, each store hit a line of another thread's
// slices, and 15 threads took longer than one.
template <class T, class FormRun>
void gather_along_other(const pass_shape& n, T* image, int64_t run, int64_t other, int64_t run_stride,
                        bool parallel, FormRun&& form_run) {
    const int64_t blocks = (other + image_block - 1) / image_block;
    const int threads = threads_for(double(blocks));
    host::buffer<T> scratch(size_t(threads) * size_t(image_block * run));
    if (parallel) touch_pages(image, n.image(), threads);
    host::pass_begins(3, other);
#pragma omp parallel for schedule(dynamic) if (parallel) num_threads(threads)
    for (int64_t block = 0; block < blocks; ++block) {
        if (host::interrupt_pending()) continue;  // the rest is skipped, then the call ends
        const int64_t first = block * image_block + 1, count = std::min(image_block, other - first + 1);
        T* sums = scratch.data() + int64_t(omp_get_thread_num()) * image_block * run;
        for (int64_t o = first; o < first + count; ++o)
            form_run(sums + (o - first) * run, run, o, int64_t(1), int64_t(1));
        store_block(image + (first - 1), sums, count, run, run_stride);
        for (int64_t o = 0; o < count; ++o) host::slice_done();
    }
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
    const int64_t blocks = (n.y3 + image_block - 1) / image_block;
    const bool parallel = worth_parallel(n.third_pass_work(), double(n.image()));
    if (plane == 1 && other_stride == 1)
        return gather_along_other(n, image, run, other, run_stride, parallel, form_run);
    const double units = double(other) * n.x3 * blocks;
    const int threads = threads_for(units);
    const int64_t chunk = chunk_for(units, threads, image_chunk);
    host::buffer<T> scratch(size_t(threads) * size_t(image_block * run));
    if (parallel) touch_pages(image, n.image(), threads);
    host::pass_begins(3, other * n.x3 * blocks);
    // The threads take a few neighbouring blocks at a time as they come
    // free: on a shared machine one thread held up would otherwise hold up
    // the pass's end by its whole share.
#pragma omp parallel for RAYFOLD_COLLAPSE(3) schedule(dynamic, chunk) if (parallel) num_threads(threads)
    for (int64_t o = 1; o <= other; ++o)
        for (int64_t m = 1; m <= n.x3; ++m)
            for (int64_t block = 0; block < blocks; ++block) {
                if (host::interrupt_pending()) continue;  // the rest is skipped, then the call ends
                const int64_t first = block * image_block + 1, count = std::min(image_block, n.y3 - first + 1);
                T* sums = scratch.data() + int64_t(omp_get_thread_num()) * image_block * run;
                for (int64_t i = first; i < first + count; ++i) form_run(sums + (i - first) * run, run, o, m, i);
                store_block(image + (first - 1) + (m - 1) * n.y3 + (o - 1) * other_stride, sums, count, run, run_stride);
                host::slice_done();
            }
}

}  // namespace rayfold
