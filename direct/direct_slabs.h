// The direct modules a slab at a time, for callers that never hold the
// whole image: the same checks as the modules, then any slab of the image.
// R is the module's float type (double for rayfold_direct64 and its legacy
// twin, float for rayfold_direct32).
#pragma once

#include "common/slab_plan.h"
#include "common/slab_range.h"
#include "host/host_api.h"

namespace rayfold {

// inputs: the module's ten inputs. Throws call_error with the module's message.
template <class R>
slab_plan plan_direct_slabs(mxArray* const inputs[]);

// The image values of the slab's positions into out, in the column's order.
template <class R>
void compute_direct_slab(mxArray* const inputs[], const slab_range& slab, R* out);

}  // namespace rayfold
