// rayfold_lut32 a slab at a time, for callers that never hold the whole
// image: the same checks as the module, then any slab of its image.
#pragma once

#include "common/slab_plan.h"
#include "common/slab_range.h"
#include "host/host_api.h"

namespace rayfold {

// inputs: the module's ten inputs. Throws call_error with the module's message.
slab_plan plan_lut_slabs(const mxArray* const inputs[]);

// The image values of the slab's positions into out, in the image's order.
void compute_lut_slab(const mxArray* const inputs[], const slab_range& slab, float* out);

}  // namespace rayfold
