// For one pass: where the ray through each image position (x, y) at each
// angle l meets the detector axis, as the lower bin and the fraction of the
// way to the next bin. A pass then interpolates with these pairs and does no
// trigonometry, flooring or range test of its own.
#pragma once

#include "nested_array.h"
#include "scan_extents.h"

#include <cstdint>

namespace rayfold {

// Which position index runs fastest in the tables. A pass runs its inner,
// vectorised loop over the target positions that lie next to each other in
// memory, so the table keeps their cells next to each other too.
enum class table_run { along_x, along_y };

// index: 0 where the ray misses the usable bins, else h + (l - 1) * stride
//        with h the lower bin, 1 <= h <= nbins - 1.
// weight: the fraction in [0, 1) where index >= 1, and 0 where it misses.
// Cells are stored [outer][l][inner]: run(outer, l) is the run of cells of
// angle l along the fast position index, for one value of the other.
struct ray_bin_table {
    nested3<int32_t> index;
    nested3<float> weight;
    const int32_t* index_run(int64_t outer, int64_t l) const { return index.row(outer, l); }
    const float* weight_run(int64_t outer, int64_t l) const { return weight.row(outer, l); }
};

// What a table is built from: the positions (y outer, x inner, both with
// their centres), the detector centre d (also the half-width of the band of
// rays kept), the row length, the family's cosines and sines (first_table[0]
// for angle 1; t = fl(fl(dx * first) + fl(dy * second))), the stride between
// the angles' bins and which position index runs fastest.
struct ray_geometry {
    position_span y;
    float y_centre;
    position_span x;
    float x_centre;
    float d;
    int32_t nbins;
    int32_t n_angles;
    const float* first_table;
    const float* second_table;
    float stride;
    table_run run;
};

// Fills one run of cells: angle l (from 1), `outer` (from 1) the index of the
// slower position, one cell for each position along the faster one.
void fill_ray_bin_run(const ray_geometry& g, int64_t outer, int32_t l, int32_t* index, float* weight);

ray_bin_table build_ray_bin_table(const ray_geometry& g);

}  // namespace rayfold
