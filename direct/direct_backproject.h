// The direct backprojector: three passes that compute each ray's bin and
// weight where they use it. One body for both float types R: double in
// rayfold_direct64 and rayfold_direct64_legacy, float in rayfold_direct32.
#pragma once

#include "common/slab_range.h"
#include "direct_setup.h"
#include "lut/scan_extents.h"

#include <functional>

namespace rayfold {


// sino holds N*Ns*Na*Np values of R (bin fastest, np angle slowest); image
// has room for the X*Y*L*K values of the type's preset. The scalars are as
// the gateway read them; the type must have a preset. With a slab, image
// holds only the values of those positions of the slab axis (y1, or y2
// where y1 is the centre alone), in the same order.
template <class R>
void direct_backproject(const R* sino, const R& np, const R& na, const R& ns, const R& plri,
                        const R& azii, const R& speci, const R& nb, const R& bin_center, const R& type,
                        R* image, const slab_range& slab = every_position);

// What the passes hold at once beside sino, the image and the set-up: both
// work arrays (the positions the next pass reads) with their maps.
double direct_pass_bytes(const scan_extents<double>& e);

// The three passes alone, on a set-up the caller made once (the iterative
// solvers run them many times, with no text), over its y1 and y2 ranges. step(k) tells where the call
// is: 0 once work1 exists, 1 once pass 1 is done and work2 exists, 2 once
// pass 2 is done and work1 released, 3 at the end.
template <class R>
void run_direct_passes(const direct_setup<R>& s, const R* sino, double bin_center, R* image,
                       const std::function<void(int step)>& step);

}  // namespace rayfold
