// The checks of rayfold_lut32's gateway, in its order, and what they leave
// for the call. The gateway and the slab entry both run them, so a slab
// run refuses exactly what the module refuses, with its message.
#pragma once

#include "host/host_api.h"
#include "lut_setup.h"
#include "scan_preset.h"

namespace rayfold {

struct lut_call {
    lut_parameters in;           // the nine scalars as read
    const scan_preset* preset;
    double elements;             // of sino
    bool converted;              // sino is not single: the call converts a copy
};

// Throws call_error with the module's message for the first check that fails.
lut_call check_lut_call(int nlhs, int nrhs, const mxArray* const prhs[]);

// What a whole call holds at its peak: the image, both work volumes and the
// largest table together, the angle tables, and a converted copy of sino.
double lut_bytes_needed(const lut_call& c);

}  // namespace rayfold
