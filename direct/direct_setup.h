// The set-up of a direct call: integer counts, the scan preset's ranges and
// exponents, the start angles, the steps and the six angle tables.
#pragma once

#include "host/host_buffer.h"
#include "lut/scan_extents.h"
#include "lut/scan_preset.h"

#include <cstdint>

namespace rayfold {

// The nine scalars in the float type R of the build, as the gateway read them.
template <class R>
struct direct_parameters {
    R np, na, ns, plri, azii, speci, nb, bin_center, type;
};

template <class R>
struct direct_setup {
    int32_t Np, Na, Ns, N, T;
    R c;          // centre of every bin axis the core creates, (N + 1) * 0.5
    int32_t mid;  // the position a collapsed axis keeps
    // Image axes, fastest first: a (y3, extent X), b (x3, Y), s (y2, L), m (y1, K).
    position_span a, b, s, m;
    int e1, e2;
    float Pf, Af, Sf;  // the counts as divisors
    host::buffer<float> cp, sp, ca, sa, cs, ss;
};

// The bytes of the angle tables: a cosine and a sine per angle.
inline double direct_setup_bytes(const scan_extents<double>& e) { return 8.0 * (e.np + e.na + e.ns); }

// The type must have a preset (the gateway makes sure).
template <class R>
direct_setup<R> set_up_direct(const direct_parameters<R>& in);

}  // namespace rayfold
