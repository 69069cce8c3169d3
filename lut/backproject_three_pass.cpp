#include "backproject_three_pass.h"

#include "common/narrowing.h"
#include "host/host_api.h"
#include "lut_setup.h"
#include "progress_clock.h"
#include "ray_bin_table.h"

#include <cstdint>

namespace rayfold {
namespace {

// The sample between bins h and h + 1 of a row whose bins lie `step` apart,
// with 1 - w, both products and the sum in double.
inline float sample(const float* bin_h, int64_t step, float w) {
    return fl(double(bin_h[0]) * (1.0 - double(w)) + double(bin_h[step]) * double(w));
}

}  // namespace

void backproject_three_pass(const float* sino, float np, float na, float ns, float plri, float azii,
                            float speci, float nb, float bin_center, float type, float* image) {
    const lut_setup s = set_up_lut({np, na, ns, plri, azii, speci, nb, bin_center, type});
    const int64_t n_y1 = s.y1.length(), n_y2 = s.y2.length(), n_x3 = s.x3.length(), n_y3 = s.y3.length();
    const int64_t nbl = s.nb;

    nested4<float> v1 = alloc_nested4_f32(s.np, s.na, n_y1, s.nb);
    const float t0 = clock_reading();
    mexPrintf("Entering first loop\n");

    {  // Pass 1, s family: V1[p][a][j][x] from the rows of sino.
        ray_bin_table t1 = build_ray_bin_table(s.y1.first, s.y1.last, s.c, 1, s.nb, s.c, bin_center,
                                               s.nb, s.ns, s.cs.data(), s.ss.data(), float(s.nb));
        const double divisor = fl(double(s.ns));
#pragma omp parallel for collapse(3) schedule(static)
        for (int32_t p = 1; p <= s.np; ++p)
            for (int32_t a = 1; a <= s.na; ++a)
                for (int64_t j = 1; j <= n_y1; ++j) {
                    // sino values of this (a, p), shifted so that index q names bin h at [q].
                    const float* rows = sino + (int64_t(a - 1) + int64_t(p - 1) * s.na) * nbl * s.ns - 1;
                    float* out = v1.row(p, a, j);
                    for (int64_t x = 1; x <= nbl; ++x) {
                        const int32_t* index = t1.index.row(x, j);
                        const float* weight = t1.weight.row(x, j);
                        float acc = 0.0f;
                        for (int32_t l = 0; l < s.ns; ++l) {
                            if (index[l] < 1) continue;
                            const float term = fl(double(sample(rows + index[l], 1, weight[l])) * double(s.ws[l]));
                            acc = fl(double(acc) + double(term));
                        }
                        out[x - 1] = fl(double(acc) / divisor);
                    }
                }
    }
    mexPrintf(" second loop, clock=%f\n", seconds_since(t0));

    // V2(a, x, k, j): the a angle fastest, as pass 3 reads it.
    host::buffer<float> v2(size_t(s.na) * size_t(nbl) * size_t(n_y2) * size_t(n_y1));
    {  // Pass 2, p family: V2 from the rows of V1.
        ray_bin_table t2 = build_ray_bin_table(s.y2.first, s.y2.last, s.c, 1, s.nb, s.c, s.c, s.nb,
                                               s.np, s.cp.data(), s.sp.data(), 0.0f);
        const double divisor = fl(double(s.np));
#pragma omp parallel for collapse(3) schedule(static)
        for (int32_t a = 1; a <= s.na; ++a)
            for (int64_t j = 1; j <= n_y1; ++j)
                for (int64_t k = 1; k <= n_y2; ++k) {
                    float* out = v2.data() + (a - 1) + ((k - 1) + (j - 1) * n_y2) * s.na * nbl;
                    for (int64_t x = 1; x <= nbl; ++x) {
                        const int32_t* index = t2.index.row(x, k);
                        const float* weight = t2.weight.row(x, k);
                        float acc = 0.0f;
                        for (int32_t p = 1; p <= s.np; ++p) {
                            const int32_t h = index[p - 1];
                            if (h < 1) continue;
                            const float* row = v1.row(p, a, j);
                            const float term = fl(double(sample(row + (h - 1), 1, weight[p - 1])) * double(s.wp[p - 1]));
                            acc = fl(double(acc) + double(term));
                        }
                        out[(x - 1) * s.na] = fl(double(acc) / divisor);
                    }
                }
        free_nested3(t2.index);
        free_nested3(t2.weight);
        free_nested4(v1);
    }
    mexPrintf(" third loop, clock= %f\n", seconds_since(t0));

    {  // Pass 3, a family: image(i, m, k, j) from the rows V2(a, ., k, j).
        ray_bin_table t3 = build_ray_bin_table(s.y3.first, s.y3.last, s.c, s.x3.first, s.x3.last, s.c,
                                               s.c, s.nb, s.na, s.sa.data(), s.ca.data(), 0.0f);
        const double divisor = fl(double(s.na));
#pragma omp parallel for collapse(3) schedule(static)
        for (int64_t j = 1; j <= n_y1; ++j)
            for (int64_t k = 1; k <= n_y2; ++k)
                for (int64_t i = 1; i <= n_y3; ++i) {
                    const float* plane = v2.data() + ((k - 1) + (j - 1) * n_y2) * s.na * nbl;
                    float* out = image + (i - 1) + ((k - 1) + (j - 1) * n_y2) * n_y3 * n_x3;
                    for (int64_t m = 1; m <= n_x3; ++m) {
                        const int32_t* index = t3.index.row(m, i);
                        const float* weight = t3.weight.row(m, i);
                        float acc = 0.0f;
                        for (int32_t a = 1; a <= s.na; ++a) {
                            const int32_t h = index[a - 1];
                            if (h < 1) continue;
                            const float* bin_h = plane + (a - 1) + int64_t(h - 1) * s.na;
                            acc = fl(double(acc) + double(sample(bin_h, s.na, weight[a - 1])));
                        }
                        out[(m - 1) * n_y3] = fl(double(acc) / divisor);
                    }
                }
    }
    mexPrintf(" DONE. clock=%f\n", seconds_since(t0));
}

}  // namespace rayfold
