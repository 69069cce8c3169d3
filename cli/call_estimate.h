// An estimate of how long a module call will take, for the progress
// display. The work of the three passes is counted from the counts and the
// type's axes; the module's speed per unit of work is measured on a small
// call of the same module, type and angle counts (its result and text are
// thrown away). Short calls are not measured: they need no estimate.
#pragma once

#include "embedded_host.h"

namespace rayfold::cli {

struct call_shape {
    double np, na, ns, nb, type;  // as the call passes them
    mxClassID sino_class;
};

// Inner iterations of the three passes; 0 when the type has no preset.
double work_units(const call_shape& shape);

// Seconds, or 0 when the call is short or its length cannot be estimated.
double estimate_seconds(const embedded::module& module, const call_shape& shape);

}  // namespace rayfold::cli
