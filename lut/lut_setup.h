// The set-up of a lookup-table call: integer counts, the parameter line,
// the image centre, the scan preset and the eight angle tables.
#pragma once

#include "host/host_buffer.h"
#include "scan_extents.h"
#include "scan_preset.h"

#include <cstdint>

namespace rayfold {

// The nine scalars exactly as the gateway read them.
struct lut_parameters {
    float np, na, ns, plri, azii, speci, nb, bin_center, type;
};

struct lut_setup {
    int32_t np, na, ns, nb, type;
    float c;      // image centre, (nb + 1) / 2
    int32_t mid;  // the position a collapsed axis keeps
    const scan_preset* preset;
    image_ranges ranges;
    host::buffer<float> cp, sp, ca, sa, cs, ss, ws, wp;
};

// The bytes of the angle tables: cosines, sines and weights.
inline double lut_setup_bytes(const scan_extents<double>& e) { return 4.0 * (3.0 * e.np + 2.0 * e.na + 3.0 * e.ns); }

// Shows the parameter line through the host, then derives everything the
// passes need. The type must have a preset (the gateway makes sure).
lut_setup set_up_lut(const lut_parameters& in);

// The same without the parameter line, for callers that are not the
// lookup-table module's call (the projector, the iterative solvers).
lut_setup derive_lut_setup(const lut_parameters& in);

// The parameter line: the nine values as received, "%f" each, one blank
// between, a newline at the end.
void show_parameter_line(const lut_parameters& in);

}  // namespace rayfold
