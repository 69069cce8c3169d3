// The lookup-table backprojector: three table-driven passes, one per angle
// family, from the sinogram to the image.
#pragma once

#include "common/slab_range.h"
#include "lut_setup.h"
#include "scan_extents.h"

#include <functional>

namespace rayfold {


// sino holds nb*ns*na*np values (bin fastest, p angle slowest); image has
// room for the n_y3*n_x3*n_y2*n_y1 values of the type's preset, y3 fastest.
// The nine scalars are as the gateway read them; the type must have a preset.
// With a slab, image holds only the values of those positions of the slab
// axis (y1, or y2 where y1 is the centre alone), in the same order.
void backproject_three_pass(const float* sino, float np, float na, float ns, float plri, float azii,
                            float speci, float nb, float bin_center, float type, float* image,
                            const slab_range& slab = every_position);

// The three passes alone, on a set-up the caller made once (the iterative
// solvers run them many times, with no text), over its y1 and y2 ranges. step(k) tells where the call
// is: 0 once the first volume exists, then k after pass k.
void run_lut_passes(const lut_setup& s, const float* sino, float bin_center, float* image,
                    const std::function<void(int step)>& step);

// What the passes hold at once beside sino, the image and the set-up: both
// work volumes (the x positions the next pass reads) and the largest table
// together (pass 1's strips or table, pass 2's or pass 3's table), with
// the maps of the kept positions.
double lut_pass_bytes(const scan_extents<double>& e);

// The inner iterations each pass does (each target element formed, once per
// angle of its family), now that positions no later pass reads are
// skipped; the extents' work() counts every position.
struct pass_updates {
    double first, second, third;
};
pass_updates lut_updates_done(const lut_setup& s);

}  // namespace rayfold
