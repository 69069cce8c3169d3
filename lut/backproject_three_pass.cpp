#include "backproject_three_pass.h"

#include "across_angles.h"
#include "common/narrowing.h"
#include "common/parallel_work.h"
#include "common/thread_parts.h"
#include "common/vector_width.h"
#include "host/call_display.h"
#include "host/host_api.h"
#include "host/interrupt.h"
#include "image_blocks.h"
#include "kept_rows.h"
#include "lut_setup.h"
#include "progress_clock.h"
#include "ray_bin_table.h"
#include "row_tiles.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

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
//   V1: [p][a][x1][y1] when y1 is full, else [p][x1][a]   (pass 1 runs along y1, else x1)
//   V2: [y2][a][x2][y1] when y1 is full, else [y1][a][x2][y2]
// and pass 3 runs along the same axis, gathering its results into the image.
// Of x1 and x2 a volume holds only the positions the next pass reads, per
// (p, a) and per a (kept_rows.h): a row [x][run] is found by its group.
// Where y1 is the centre alone, V1 keeps every x1, and pass 2 forms a tile
// of (y2, a) whose runs along a share a table cell (across_angles.h).

namespace rayfold {

// The passes at each vector width: the same source, the same bits.
#define RAYFOLD_WIDTH_BODY "lut/lut_passes_body.h"
#include "common/at_every_width.h"

void run_lut_passes(const lut_setup& s, const float* sino, float bin_center, float* image,
                    const std::function<void(int step)>& step) {
    RAYFOLD_AT_CHOSEN_WIDTH(run_passes(s, sino, bin_center, image, step));
}

double lut_pass_bytes(const scan_extents<double>& e) {
    const double threads = std::min<double>(pass_threads(), e.nb);
    const double table = 8.0 * std::max({e.first_table_cells(threads), e.y2 * e.np * e.nb, e.y3 * e.x3 * e.na});
    return 4.0 * (e.first_volume_kept() + e.second_volume_kept()) + table + e.kept_map_bytes();
}

pass_updates lut_updates_done(const lut_setup& s) {
    const pass_shape n = shape_over(shape_of(*s.preset, s.np, s.na, s.ns, s.nb), s.ranges.y1, s.ranges.y2);
    const kept_volumes k = at_baseline::volumes_kept(s, n);
    return {double(k.first.rows) * n.y1 * n.ns, double(k.second.rows) * n.y2 * n.y1 * n.np, n.third_pass_work()};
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
