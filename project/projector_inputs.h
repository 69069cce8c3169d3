// The checks every call on the projector's ten inputs runs (rayfold_project,
// rayfold_sirt, rayfold_cgls), before anything is allocated. The data
// (image or projections) is input 1; the nine scalars follow as in the
// backprojectors' usage message.
#pragma once

#include "host/host_api.h"
#include "lut/scan_preset.h"
#include "projector_rays.h"

namespace rayfold {

// The nine scalars in double, the scan preset, the extents, and whether the
// call computes in single (input 1 single: the lookup-table geometry) or in
// double (every other class: the direct geometry).
struct projector_call {
    double np, na, ns, plri, azii, speci, nb, bin_center, type;
    const scan_preset* preset;
    pass_shape extents;
    bool single;
};

// Checks the classes of inputs 1..10 and the scalars' values: each count a
// whole number of at least 1, a supported type. names[0] is input 1's name.
projector_call read_projector_call(const mxArray* const* inputs, const char* const* names);

lut_parameters lut_parameters_of(const projector_call& c);
direct_parameters<double> direct_parameters_of(const projector_call& c);

// Refuses a data input whose element count is not `expected`.
void require_elements(const mxArray* input, int position, const char* name, double expected, const char* what);

}  // namespace rayfold
