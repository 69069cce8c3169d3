#include "backproject_three_pass.h"

#include "common/narrowing.h"
#include "common/parallel_work.h"
#include "host/call_display.h"
#include "host/host_api.h"
#include "host/interrupt.h"
#include "image_blocks.h"
#include "lut_setup.h"
#include "progress_clock.h"
#include "ray_bin_table.h"

#include <omp.h>

#include <algorithm>
#include <cstdint>

// How the passes run. Every produced value is a sum over the angles of one
// family, taken one after another in ascending order with a 32-bit sum, and
// divided once by the angle count; the loops below only choose which values
// are formed side by side. Each pass builds one ray-to-bin table shared by
// many slices (the combinations of the other axes). Where the slices of a
// pass lie next to each other in memory, one table cell serves a whole run
// of them with plain vector loads; elsewhere a run of neighbouring cells is
// formed together, reading its bins by index.
//
// The runs follow the first image axis y1 when it is full, else y2:
//   V1: [p][a][x1][y1]                 (pass 1 runs along y1)
//   V2: [y2][a][x2][y1] when y1 is full, else [y1][a][x2][y2]
// and pass 3 runs along the same axis, gathering its results into the image.

namespace rayfold {
namespace {

// The sample between bins with weight w, 1 - w, both products and the sum in double.
inline float sample(float left, float right, double w) {
    return fl(double(left) * (1.0 - w) + double(right) * w);
}

inline float weigh(float value, float angle_weight) { return fl(double(value) * double(angle_weight)); }

inline void add(float& sum, float term) { sum = fl(double(sum) + double(term)); }

// One angle for a run of neighbouring cells, each with its own bin: the
// table gives index h (0: the ray misses) and weight w, and the bins are
// row[h - 1] and row[h]. A miss adds +0, which leaves a sum as it is (a sum
// that starts at +0 is never -0).
template <bool weighted>
inline void add_cells(float* __restrict out, int64_t n, const int32_t* __restrict index,
                      const float* __restrict weight, const float* __restrict row, float angle_weight) {
    for (int64_t i = 0; i < n; ++i) {
        const int32_t h = std::max(index[i], 1);
        float term = sample(row[h - 1], row[h], weight[i]);
        if (weighted) term = weigh(term, angle_weight);
        add(out[i], kept_or_zero(term, index[i] >= 1));
    }
}

// One angle for a run of slices that share one table cell: bins left[j] and right[j].
template <bool weighted>
inline void add_slices(float* __restrict out, int64_t n, const float* __restrict left,
                       const float* __restrict right, double w, float angle_weight) {
    for (int64_t j = 0; j < n; ++j) {
        float term = sample(left[j], right[j], w);
        if (weighted) term = weigh(term, angle_weight);
        add(out[j], term);
    }
}

inline void clear(float* out, int64_t n) { std::fill(out, out + n, 0.0f); }

inline void finish(float* out, int64_t n, double divisor) {
    for (int64_t i = 0; i < n; ++i) out[i] = fl(double(out[i]) / divisor);
}

// Pass 1, s family: V1[p][a][x][.] over y1, from the rows of sino. Its table
// is made one x at a time, by the thread that then uses it for every (p, a)
// slice: each cell is still computed once, but the whole table never has to
// exist at once (in the 2-D types, one slice, it is as large as the work).
void first_pass(const lut_setup& s, const pass_shape& n, const float* sino, float bin_center, float* v1) {
    // With fewer than two bins no ray has two bins to fall between, and every
    // value is zero. Leaving here also keeps the branch-free reads below,
    // which take bins 1 and 2 of a row even for a miss, inside the data.
    if (n.nb < 2) return clear(v1, n.first_volume());
    const ray_geometry t1{s.ranges.y1, s.c, {1, s.nb}, s.c, bin_center, s.nb, s.ns, s.cs.data(), s.ss.data(),
                          fl(double(s.nb)), table_run::along_y};
    const double divisor = fl(double(s.ns));
    const bool parallel = worth_parallel(n.first_pass_work());
    const int64_t strip = n.ns * n.y1;  // the cells of one x
    const int64_t threads = parallel ? threads_for(double(n.nb)) : 1;
    host::buffer<int32_t> strip_index(size_t(threads * strip));
    host::buffer<float> strip_weight(size_t(threads * strip));
    host::pass_begins(1, n.nb);
#pragma omp parallel for schedule(static) if (parallel) num_threads(int(threads))
    for (int64_t x = 1; x <= n.nb; ++x) {
        if (host::interrupt_pending()) continue;  // the rest is skipped, then the call ends
        int32_t* index = strip_index.data() + omp_get_thread_num() * strip;
        float* weight = strip_weight.data() + omp_get_thread_num() * strip;
        for (int32_t l = 1; l <= s.ns; ++l)
            fill_ray_bin_run(t1, x, l, index + (l - 1) * n.y1, weight + (l - 1) * n.y1);
        for (int64_t p = 1; p <= n.np; ++p)
            for (int64_t a = 1; a <= n.na; ++a) {
                // Index q of angle l names bin h of that angle's row at rows[q - 1].
                const float* rows = sino + ((a - 1) + (p - 1) * n.na) * n.nb * n.ns;
                float* out = v1 + (((p - 1) * n.na + (a - 1)) * n.nb + (x - 1)) * n.y1;
                clear(out, n.y1);
                for (int64_t l = 1; l <= n.ns; ++l)
                    add_cells<true>(out, n.y1, index + (l - 1) * n.y1, weight + (l - 1) * n.y1, rows, s.ws[l - 1]);
                finish(out, n.y1, divisor);
            }
        host::slice_done();
    }
}

// Pass 2, p family: V2 from V1.
void second_pass(const lut_setup& s, const pass_shape& n, const float* v1, float* v2) {
    // Fewer than two bins: every value is zero, and the branch-free reads
    // of the second branch below stay inside V1.
    if (n.nb < 2) return clear(v2, n.second_volume());
    const double divisor = fl(double(s.np));
    const table_run run = n.runs_along_y1 ? table_run::along_x : table_run::along_y;
    ray_bin_table t2 = build_ray_bin_table(
        {s.ranges.y2, s.c, {1, s.nb}, s.c, s.c, s.nb, s.np, s.cp.data(), s.sp.data(), 0.0f, run});
    const bool parallel = worth_parallel(n.second_pass_work());
    host::pass_begins(2, n.runs_along_y1 ? n.y2 * n.na * n.nb : n.na * n.nb);
    if (n.runs_along_y1) {
        // Slices run along y1: one cell (x, k) of the table serves all of them.
#pragma omp parallel for RAYFOLD_COLLAPSE(3) schedule(static) if (parallel) num_threads(threads_for(double(n.y2) * n.na * n.nb))
        for (int64_t k = 1; k <= n.y2; ++k)
            for (int64_t a = 1; a <= n.na; ++a)
                for (int64_t x = 1; x <= n.nb; ++x) {
                    if (host::interrupt_pending()) continue;  // the rest is skipped, then the call ends
                    float* out = v2 + (((k - 1) * n.na + (a - 1)) * n.nb + (x - 1)) * n.y1;
                    clear(out, n.y1);
                    for (int64_t p = 1; p <= n.np; ++p) {
                        const int32_t h = t2.index_run(k, p)[x - 1];
                        if (h < 1) continue;
                        const float* bins = v1 + (((p - 1) * n.na + (a - 1)) * n.nb + (h - 1)) * n.y1;
                        add_slices<true>(out, n.y1, bins, bins + n.y1, t2.weight_run(k, p)[x - 1], s.wp[p - 1]);
                    }
                    finish(out, n.y1, divisor);
                    host::slice_done();
                }
    } else {
        // y1 is the centre alone, so V1's rows run along x: cells run along y2.
#pragma omp parallel for RAYFOLD_COLLAPSE(2) schedule(static) if (parallel) num_threads(threads_for(double(n.na) * n.nb))
        for (int64_t a = 1; a <= n.na; ++a)
            for (int64_t x = 1; x <= n.nb; ++x) {
                if (host::interrupt_pending()) continue;  // the rest is skipped, then the call ends
                float* out = v2 + ((a - 1) * n.nb + (x - 1)) * n.y2;
                clear(out, n.y2);
                for (int64_t p = 1; p <= n.np; ++p)
                    add_cells<true>(out, n.y2, t2.index_run(x, p), t2.weight_run(x, p),
                                    v1 + ((p - 1) * n.na + (a - 1)) * n.nb, s.wp[p - 1]);
                finish(out, n.y2, divisor);
                host::slice_done();
            }
    }
    free_nested3(t2.index);
    free_nested3(t2.weight);
}

// Pass 3, a family: image(i, m, k, j) from V2, a run of slices per table cell.
void third_pass(const lut_setup& s, const pass_shape& n, const float* v2, float* image) {
    // Fewer than two bins: every value is zero (the reads below are guarded by the table).
    if (n.nb < 2) return clear(image, n.image());
    ray_bin_table t3 = build_ray_bin_table(
        {s.ranges.y3, s.c, s.ranges.x3, s.c, s.c, s.nb, s.na, s.sa.data(), s.ca.data(), 0.0f, table_run::along_y});
    const double divisor = fl(double(s.na));
    gather_image_blocks(n, image, [&](float* out, int64_t run, int64_t o, int64_t m, int64_t i) {
        clear(out, run);
        for (int64_t a = 1; a <= n.na; ++a) {
            const int32_t h = t3.index_run(m, a)[i - 1];
            if (h < 1) continue;
            const float* bins = v2 + (((o - 1) * n.na + (a - 1)) * n.nb + (h - 1)) * run;
            add_slices<false>(out, run, bins, bins + run, t3.weight_run(m, a)[i - 1], 1.0f);
        }
        finish(out, run, divisor);
    });
    free_nested3(t3.index);
    free_nested3(t3.weight);
}

}  // namespace

void run_lut_passes(const lut_setup& s, const float* sino, float bin_center, float* image,
                    const std::function<void(int step)>& step) {
    const pass_shape n = shape_over(shape_of(*s.preset, s.np, s.na, s.ns, s.nb), s.ranges.y1, s.ranges.y2);

    nested4<float> v1 = alloc_nested4_f32(n.np, n.na, n.nb, n.y1);  // [p][a][x][y1]
    step(0);
    first_pass(s, n, sino, bin_center, v1.row(1, 1, 1));
    host::end_call_if_interrupted();
    step(1);

    host::buffer<float> v2(size_t(n.second_volume()));
    second_pass(s, n, v1.row(1, 1, 1), v2.data());
    host::end_call_if_interrupted();
    free_nested4(v1);
    step(2);

    third_pass(s, n, v2.data(), image);
    host::end_call_if_interrupted();
    step(3);
}

void backproject_three_pass(const float* sino, float np, float na, float ns, float plri, float azii,
                            float speci, float nb, float bin_center, float type, float* image,
                            const slab_range& slab) {
    lut_setup s = set_up_lut({np, na, ns, plri, azii, speci, nb, bin_center, type});
    narrow_to_slab(s.ranges.y1, s.ranges.y2, s.preset->y1_full, slab);
    float t0 = 0;
    run_lut_passes(s, sino, bin_center, image, [&](int step) {
        if (step == 0) {
            t0 = clock_reading();  // after the first volume exists, before its table is made
            mexPrintf("Entering first loop\n");
        }
        if (step == 1) mexPrintf(" second loop, clock=%f\n", seconds_since(t0));
        if (step == 2) mexPrintf(" third loop, clock= %f\n", seconds_since(t0));
        if (step == 3) mexPrintf(" DONE. clock=%f\n", seconds_since(t0));
        host::show_text();
    });
}

}  // namespace rayfold
