#include "backproject_three_pass.h"

#include "common/narrowing.h"
#include "host/host_api.h"
#include "lut_setup.h"
#include "progress_clock.h"
#include "ray_bin_table.h"

#include <cstdint>

namespace rayfold {
namespace {

// One angle's contribution to a run of neighbouring targets. For each
// target i the table gives its bin h (index 0: the ray misses) and weight w;
// the sample is fl(row[h] * (1 - w) + row[h + 1] * w) with 1 - w, both
// products and the sum in double, weighted with fl(sample * angle_weight)
// in the first two passes, and added to the target's 32-bit sum. A miss adds
// +0, which leaves every sum as it is (a sum that starts at +0 is never -0).
// Each target still takes its angles one after another in ascending order:
// the loop runs across targets, not across angles.
template <bool weighted>
inline void add_angle(float* out, int64_t n, const int32_t* index, const float* weight, const float* row,
                      float angle_weight) {
#pragma omp simd
    for (int64_t i = 0; i < n; ++i) {
        const bool hit = index[i] >= 1;
        const int64_t h = hit ? index[i] : 1;  // bin h of the row lies at row[h - 1]
        const double w = weight[i];
        const float sample = fl(double(row[h - 1]) * (1.0 - w) + double(row[h]) * w);
        const float term = weighted ? fl(double(sample) * double(angle_weight)) : sample;
        out[i] = fl(double(out[i]) + double(hit ? term : 0.0f));
    }
}

inline void clear(float* out, int64_t n) {
    for (int64_t i = 0; i < n; ++i) out[i] = 0.0f;
}

// Every produced value is its sum divided by the full angle count.
inline void finish(float* out, int64_t n, double divisor) {
#pragma omp simd
    for (int64_t i = 0; i < n; ++i) out[i] = fl(double(out[i]) / divisor);
}

}  // namespace

void backproject_three_pass(const float* sino, float np, float na, float ns, float plri, float azii,
                            float speci, float nb, float bin_center, float type, float* image) {
    const lut_setup s = set_up_lut({np, na, ns, plri, azii, speci, nb, bin_center, type});
    const int64_t n_y1 = s.y1.length(), n_y2 = s.y2.length(), n_x3 = s.x3.length(), n_y3 = s.y3.length();
    const int64_t side = s.nb;
    // With fewer than two bins no ray has a partner bin: every sum stays 0.
    const bool bins = s.nb >= 2;

    // V1[p][a][j][x]: one row of nb values along x per (p, a, j).
    nested4<float> v1 = alloc_nested4_f32(s.np, s.na, n_y1, s.nb);
    const float t0 = clock_reading();
    mexPrintf("Entering first loop\n");

    {  // Pass 1, s family: the rows of sino, whose index names bin h of angle s directly.
        const ray_bin_table t1 = build_ray_bin_table(s.y1.first, s.y1.last, s.c, 1, s.nb, s.c, bin_center,
                                                     s.nb, s.ns, s.cs.data(), s.ss.data(), float(s.nb),
                                                     table_run::along_x);
        const double divisor = fl(double(s.ns));
#pragma omp parallel for collapse(3) schedule(static)
        for (int32_t p = 1; p <= s.np; ++p)
            for (int32_t a = 1; a <= s.na; ++a)
                for (int64_t j = 1; j <= n_y1; ++j) {
                    const float* rows = sino + (int64_t(a - 1) + int64_t(p - 1) * s.na) * side * s.ns;
                    float* out = v1.row(p, a, j);
                    clear(out, side);
                    for (int32_t l = 1; bins && l <= s.ns; ++l)
                        add_angle<true>(out, side, t1.index_run(j, l), t1.weight_run(j, l), rows, s.ws[l - 1]);
                    finish(out, side, divisor);
                }
    }
    mexPrintf(" second loop, clock=%f\n", seconds_since(t0));

    // V2: one row of nb values along x per (j, k, a), the detector rows of pass 3.
    host::buffer<float> v2(size_t(s.na) * size_t(side) * size_t(n_y2) * size_t(n_y1));
    auto v2_row = [&](int64_t j, int64_t k, int64_t a) {
        return v2.data() + (((j - 1) * n_y2 + (k - 1)) * s.na + (a - 1)) * side;
    };
    {  // Pass 2, p family: from the rows V1[p][a][j].
        ray_bin_table t2 = build_ray_bin_table(s.y2.first, s.y2.last, s.c, 1, s.nb, s.c, s.c, s.nb, s.np,
                                               s.cp.data(), s.sp.data(), 0.0f, table_run::along_x);
        const double divisor = fl(double(s.np));
#pragma omp parallel for collapse(3) schedule(static)
        for (int32_t a = 1; a <= s.na; ++a)
            for (int64_t j = 1; j <= n_y1; ++j)
                for (int64_t k = 1; k <= n_y2; ++k) {
                    float* out = v2_row(j, k, a);
                    clear(out, side);
                    for (int32_t p = 1; bins && p <= s.np; ++p)
                        add_angle<true>(out, side, t2.index_run(k, p), t2.weight_run(k, p), v1.row(p, a, j),
                                        s.wp[p - 1]);
                    finish(out, side, divisor);
                }
        free_nested3(t2.index);
        free_nested3(t2.weight);
        free_nested4(v1);
    }
    mexPrintf(" third loop, clock= %f\n", seconds_since(t0));

    {  // Pass 3, a family: image(i, m, k, j), a run of n_y3 values along y3 per (m, k, j).
        const ray_bin_table t3 = build_ray_bin_table(s.y3.first, s.y3.last, s.c, s.x3.first, s.x3.last, s.c,
                                                     s.c, s.nb, s.na, s.sa.data(), s.ca.data(), 0.0f,
                                                     table_run::along_y);
        const double divisor = fl(double(s.na));
#pragma omp parallel for collapse(3) schedule(static)
        for (int64_t j = 1; j <= n_y1; ++j)
            for (int64_t k = 1; k <= n_y2; ++k)
                for (int64_t m = 1; m <= n_x3; ++m) {
                    float* out = image + ((j - 1) * n_y2 + (k - 1)) * n_x3 * n_y3 + (m - 1) * n_y3;
                    clear(out, n_y3);
                    for (int32_t a = 1; bins && a <= s.na; ++a)
                        add_angle<false>(out, n_y3, t3.index_run(m, a), t3.weight_run(m, a), v2_row(j, k, a), 1.0f);
                    finish(out, n_y3, divisor);
                }
    }
    mexPrintf(" DONE. clock=%f\n", seconds_since(t0));
}

}  // namespace rayfold
