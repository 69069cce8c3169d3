#include "direct_backproject.h"

#include "bin_lookup.h"
#include "common/narrowing.h"
#include "common/parallel_work.h"
#include "common/thread_parts.h"
#include "common/vector_width.h"
#include "direct_rounding.h"
#include "direct_setup.h"
#include "exact_division.h"
#include "host/call_display.h"
#include "host/interrupt.h"
#include "host/upper_binding.h"
#include "lut/across_angles.h"
#include "lut/image_blocks.h"
#include "lut/kept_rows.h"
#include "lut/row_tiles.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

// How the passes run. Each target element is cleared, then takes the
// contribution of every angle of the pass's family in ascending order, each
// added to the stored element and rounded on storing; the loops below only
// choose which elements are formed side by side. A ray's bin and weight
// depend on the pixel and the angle alone, so where the slices of a pass
// (the combinations of its other axes) lie next to each other in memory, one
// lookup serves a run of slices with plain vector loads; elsewhere a run of
// neighbouring pixels is formed together, each with its own lookup.
//
// The runs follow the first image axis y1 (m, r) when it is full, else y2:
//   work1: [i][j][n][m] when y1 is full, else [i][n][j]   (pass 1 runs along m, else n)
//   work2: [l][j][q][r] when y1 is full, else [r][j][q][l]
// and pass 3 runs along the same axis, gathering its results into the image.
// Of n and q a work array holds only the positions the next pass reads, per
// (i, j) and per j (lut/kept_rows.h): a line [n][m] is found by its group.
// Where y1 is the centre alone, work1 keeps every n, and pass 2 forms a
// tile of (l, j) whose runs along j share a lookup (lut/across_angles.h).

namespace rayfold {

// The passes at each vector width: the same source, the same bits.
#define RAYFOLD_WIDTH_BODY "direct/direct_passes_body.h"
#include "common/at_every_width.h"

double direct_pass_bytes(const scan_extents<double>& e) {
    return 4.0 * (e.first_volume_kept() + e.second_volume_kept()) + e.kept_map_bytes();
}

template <class R>
void run_direct_passes(const direct_setup<R>& s, const R* sino, double bin_center, R* image,
                       const std::function<void(int step)>& step) {
    RAYFOLD_AT_CHOSEN_WIDTH(run_passes<R>(s, sino, bin_center, image, step));
}

template <class R>
void direct_backproject(const R* sino, const R& np, const R& na, const R& ns, const R& plri, const R& azii,
                        const R& speci, const R& nb, const R& bin_center, const R& type, R* image,
                        const slab_range& slab) {
    direct_setup<R> s = set_up_direct<R>({np, na, ns, plri, azii, speci, nb, bin_center, type});
    narrow_to_slab(s.m, s.s, find_scan_preset(s.T)->y1_full, slab);
    run_direct_passes<R>(s, sino, double(bin_center), image, [](int step) {
        if (step == 0) {
            by_ref::mexPrintf("Entering first loop", 19);
            by_ref::mexCallMATLAB(0, nullptr, 0, nullptr, "new_line", 8);
        }
        if (step == 1) by_ref::mexPrintf(", second loop", 13);
        if (step == 2) by_ref::mexPrintf(", third loop", 12);
        if (step == 3) by_ref::mexPrintf(", DONE.", 7);
    });
}

template void run_direct_passes<float>(const direct_setup<float>&, const float*, double, float*,
                                       const std::function<void(int)>&);
template void run_direct_passes<double>(const direct_setup<double>&, const double*, double, double*,
                                        const std::function<void(int)>&);
template void direct_backproject<float>(const float*, const float&, const float&, const float&,
                                        const float&, const float&, const float&, const float&,
                                        const float&, const float&, float*, const slab_range&);
template void direct_backproject<double>(const double*, const double&, const double&, const double&,
                                         const double&, const double&, const double&, const double&,
                                         const double&, const double&, double*, const slab_range&);

}  // namespace rayfold
