#include "forward_project.h"

#include "common/first_touch.h"
#include "common/narrowing.h"
#include "common/parallel_work.h"
#include "common/thread_parts.h"
#include "common/vector_width.h"
#include "direct/bin_lookup.h"
#include "direct/direct_rounding.h"
#include "host/host_buffer.h"
#include "host/interrupt.h"
#include "column_rows.h"
#include "transposed_pass.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

// The backprojection, with interp_l(r, t) the two-bin interpolation of row
// r at the ray coordinate of angle l (the bins and weights of the pass's
// table or lookup, nothing where the ray misses):
//   V1(x1, y1; a, p)       = sum_s ws(s)/ns * interp_s(sino(., s, a, p))
//   V2(x2, y2; a, y1)      = sum_p wp(p)/np * interp_p(V1(., y1; a, p))
//   image(y3, x3, y2, y1)  = sum_a 1/na     * interp_a(V2(., y2; a, y1))
// The weights depend on the angle alone and each pass keeps the other
// families' angles apart, so they all move to the data: B = A3 A2 A1 W, with
// Ak the bare interpolation sums. The projector is R = A1^T A2^T A3^T, run
// in that order:
//   U2(b, y2; a, y1) = sum over (x3, y3) of K_a(x3, y3; b) * image(y3, x3, y2, y1)
//   U1(b, y1; a, p)  = sum over (x2, y2) of K_p(x2, y2; b) * U2(x2, y2; a, y1)
//   sino(b, s, a, p) = sum over (x1, y1) of K_s(x1, y1; b) * U1(x1, y1; a, p)
// where K_l(x, y; b) is 1 - w for b = h, w for b = h + 1 and 0 elsewhere,
// (h, w) the very pair the backprojector uses at that cell. Each is one
// transposed_pass. Between them the work volumes keep the run of slices
// fastest, as the backprojector's do:
//   image copy: [o][x3][y3][run]         U2: [a][x2][y2][y1] (y1 full)
//                                          or [y1][a][x2][y2]
//   U1: [p][a][x1][y1]                   sino: [p][a][s][b]
// with the run along y1 when it is full, else along y2, and o the other.
// U2 holds, for each a, only the x2 bins its rays reach (pass 2 reads no
// other). Where pass 3 takes its angles together, its threads gather each
// column's block of a run from the image in place; else the image is copied
// into its order a block of slices o at a time (a run of one is in that
// order already, and read in place).
// Sums are in double. The work volumes hold 32-bit floats, as the
// backprojectors' do, in both widths (a value is rounded once, when it is
// stored); image and projections are of T.

namespace rayfold {
// The passes at each vector width: the same source, the same bits.
#define RAYFOLD_WIDTH_BODY "project/transposed_pass_body.h"
#include "common/at_every_width.h"

template <class T, class Rays>
void forward_project(const Rays& rays, const T* image, T* sino) {
    RAYFOLD_AT_CHOSEN_WIDTH(project_passes(rays, image, sino));
}

template <class T, class Rays>
void data_weights(const Rays& rays, T* weights) {
    const pass_shape e = rays.extents();
    const double counts = double(e.ns) * double(e.np) * double(e.na);
    for (int64_t p = 0; p < e.np; ++p)
        for (int64_t a = 0; a < e.na; ++a)
            for (int64_t s = 0; s < e.ns; ++s)
                weights[s + (a + p * e.na) * e.ns] = stored_as<T>(rays.s_weight(s) * rays.p_weight(p) / counts);
}

namespace {

// What a pass holds: its strips of cells (each thread's, one column where
// the pass has one slice, of angle_lanes angles where that slice has a run
// of one; or every angle's, shared), each thread's sums and, where slices
// of a run of one are taken side by side, their values (in_bytes each) in
// tiles: each thread's, or every block's where they are shared; where a
// single slice is taken angle_lanes angles at a time, each thread's terms
// of their columns. Each thread's part of a buffer lies a line apart from
// the next one's.
double pass_bytes(double groups, double angles, double n_x, double n_y, double run, double nb, int threads,
                  double in_bytes) {
    const bool all_angles = angles_together(int64_t(run), int64_t(angles), int64_t(n_x * n_y));
    const bool side_by_side = run == 1 && groups > 1;
    const bool by_angles = groups == 1 && !all_angles && run == 1;
    const double angle_rows = by_angles ? double(angle_lanes) : 1.0;
    const double cells = groups == 1 && !all_angles ? angle_rows * n_y : n_x * n_y, lanes = double(slice_lanes);
    const bool shared = strips_shared(all_angles, side_by_side, int64_t(groups), int64_t(angles), int64_t(cells));
    // Shared strips also hold each angle's reach.
    const double own_strips = 2.0 * threads * thread_part_bytes(4.0 * cells, threads);  // cells and weights
    const double strips = shared ? (8.0 * cells + 16.0) * angles : own_strips;
    const double rows = side_by_side ? lanes
                      : all_angles   ? angles * run_block
                                     : angle_rows * std::min(run, double(run_chunk));
    const double sums = thread_part_bytes(8.0 * nb * rows, threads);
    const double tile = in_bytes * lanes * cells, every_block = std::ceil(groups / lanes) * tile;
    const double own_tiles = threads * thread_part_bytes(tile, threads);
    const double shared_tiles = every_block <= extra_buffer_bytes ? every_block : 0.0;
    const double tiles = side_by_side ? std::max(own_tiles, shared_tiles) : 0.0;
    const double terms = by_angles ? threads * thread_part_bytes(8.0 * cells, threads) : 0.0;
    return strips + threads * sums + tiles + terms;
}

}  // namespace

double forward_project_work_bytes(const scan_extents<double>& e, int element_bytes, int threads) {
    // y1 holds nb positions when the runs follow it (where nb is 1, the runs
    // and slices are single either way).
    const bool along_y1 = e.y1 == e.nb;
    const double run = along_y1 ? e.y1 : e.y2, other = along_y1 ? e.y2 : e.y1;
    const double slice = element_bytes * e.x3 * e.y3 * run;
    const bool in_place = angles_together(int64_t(run), int64_t(e.na), int64_t(e.x3 * e.y3));
    const double copy = run == 1 ? 0.0
                      : in_place ? threads * thread_part_bytes(element_bytes * e.y3 * run_block, threads)
                                 : slice * copied_slices(other, slice);
    const double spans = 24.0 * e.na;  // the x2 bins each a angle reaches, and where its rows begin
    const double u2 = 4.0 * e.second_volume_kept(), u1 = 4.0 * e.first_volume();
    const double third = copy + u2 + pass_bytes(other, e.na, e.x3, e.y3, run, e.nb, threads, element_bytes);
    const double second = u2 + u1 + pass_bytes(e.na, e.np, e.nb, e.y2, along_y1 ? e.y1 : 1.0, e.nb, threads, 4.0);
    const double first = u1 + pass_bytes(e.np * e.na, e.ns, e.nb, e.y1, 1.0, e.nb, threads, 4.0);
    return spans + std::max({third, second, first});
}

template void forward_project<float, lut_rays>(const lut_rays&, const float*, float*);
template void forward_project<double, direct_rays>(const direct_rays&, const double*, double*);
template void data_weights<float, lut_rays>(const lut_rays&, float*);
template void data_weights<double, direct_rays>(const direct_rays&, double*);

}  // namespace rayfold
