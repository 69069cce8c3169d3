#include "ray_bin_table.h"

#include "common/narrowing.h"

#include <cmath>

namespace rayfold {

ray_bin_table build_ray_bin_table(int32_t y_first, int32_t y_last, float y_centre,
                                  int32_t x_first, int32_t x_last, float x_centre, float d,
                                  int32_t nbins, int32_t n_angles, const float* first_table,
                                  const float* second_table, float stride) {
    const int64_t n_x = int64_t(x_last) - x_first + 1;
    const int64_t n_y = int64_t(y_last) - y_first + 1;
    ray_bin_table table{alloc_nested3_i32(n_x, n_y, n_angles), alloc_nested3_f32(n_x, n_y, n_angles)};
    const double dd = d;

    // Cells are independent; each is written by exactly one thread.
#pragma omp parallel for collapse(2) schedule(static)
    for (int64_t iy = 1; iy <= n_y; ++iy) {
        for (int64_t ix = 1; ix <= n_x; ++ix) {
            const double dy = fl(double(y_first + iy - 1) - double(y_centre));
            const double dx = fl(double(x_first + ix - 1) - double(x_centre));
            int32_t* index = table.index.row(ix, iy);
            float* weight = table.weight.row(ix, iy);
            for (int32_t l = 1; l <= n_angles; ++l) {
                const double t = fl(double(fl(dx * first_table[l - 1])) +
                                    double(fl(dy * second_table[l - 1])));
                index[l - 1] = 0;
                if (!(std::fabs(t) < dd)) continue;  // a NaN t is a miss as well
                const double t_shift = fl(t + dd);
                // 1 <= floor(t') <= nbins - 1 exactly when 1 <= t' < nbins.
                if (!(t_shift >= 1.0 && t_shift < double(nbins))) continue;
                const double h = std::floor(t_shift);
                weight[l - 1] = fl(t_shift - h);
                index[l - 1] = static_cast<int32_t>(h + double(l - 1) * double(stride));
            }
        }
    }
    return table;
}

}  // namespace rayfold
