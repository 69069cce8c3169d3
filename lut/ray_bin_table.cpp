/*
 * Builds the table of detector bins and weights for one pass, one run of cells per slower position
 * and angle. The fill routines are included inside the unnamed namespace, so this file has its own
 * private copy of them.
 */
#include "ray_bin_table.h"

#include "common/narrowing.h"
#include "common/parallel_work.h"

#include <cmath>

namespace rayfold {

namespace {
#include "ray_bin_fill_body.h"
}  // namespace

// With d = 3, nbins = 5, stride = 5 and l = 2, a ray at t = 0.25 shifts to 3.25: bin 3, index 3 +
// 5 = 8, weight 0.25.
void fill_ray_bin_run(const ray_geometry& g, int64_t outer, int32_t l, int32_t* index, float* weight) {
    fill_cells(g, outer, l, index, weight);
}

ray_bin_table build_ray_bin_table(const ray_geometry& g) {
    const bool x_fast = g.run == table_run::along_x;
    const int64_t n_outer = x_fast ? g.y.length() : g.x.length(), n_inner = x_fast ? g.x.length() : g.y.length();
    const int32_t n_angles = g.n_angles;
    ray_bin_table table{alloc_nested3_i32(n_outer, n_angles, n_inner), alloc_nested3_f32(n_outer, n_angles, n_inner)};

    // Cells are independent; each is written by exactly one thread.
#pragma omp parallel for RAYFOLD_COLLAPSE(2) schedule(static) if (worth_parallel(double(n_outer) * n_angles * n_inner)) \
    num_threads(threads_for(double(n_outer) * n_angles))
    for (int64_t outer = 1; outer <= n_outer; ++outer)
        for (int32_t l = 1; l <= n_angles; ++l)
            fill_ray_bin_run(g, outer, l, table.index.row(outer, l), table.weight.row(outer, l));
    return table;
}

}  // namespace rayfold
