// The modules' slab entries, by module name: the same checks as each
// module's gateway, then any slab of its image. A refusal is thrown as a
// rayfold::call_error carrying the module's own message.
#pragma once

#include "common/slab_plan.h"
#include "common/slab_range.h"

#include <string>

namespace rayfold::cli {

// inputs: the module's ten inputs, in the order of its usage message.
slab_plan plan_slabs(const std::string& module, const mxArray* const* inputs);

// Positions range.first..range.last of the slab axis into `out`, which holds
// range.width() * elements_per_position elements of the plan's class.
void compute_slab(const std::string& module, const mxArray* const* inputs, slab_range range, void* out);

}  // namespace rayfold::cli
