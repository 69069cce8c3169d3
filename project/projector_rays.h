// Where the rays of each pass meet the detector, for the forward projector:
// the same cells, bins and weights as one backprojector computes, so that
// the projector is that backprojector's transpose. One kind per module
// family: the lookup-table module's geometry and arithmetic (single data),
// and the direct module's (double data).
#pragma once

#include "direct/direct_setup.h"
#include "lut/lut_setup.h"
#include "lut/ray_bin_table.h"
#include "lut/scan_extents.h"

#include <cstdint>

namespace rayfold {

// The projections of a call: nb bins for each (s, a, p).
inline int64_t data_size(const pass_shape& e) { return e.nb * e.ns * e.na * e.np; }

// The positions a pass reads (x outer, y inner) and its angle count.
struct pass_cells {
    int64_t n_x, n_y, angles;
};

// Pass 1 reads the bins of sino over the s family into (x1, y1), pass 2 the
// x1 axis over the p family into (x2, y2), pass 3 the x2 axis over the a
// family into (x3, y3). geometry() gives what the rays of a pass are made
// from; the passes form each cell from it (transposed_pass_body.h): for
// angle l (from 0) the lower bin h of a position (0 where the ray misses)
// and the weight w of bin h + 1.
struct lut_rays {
    lut_setup s;
    float bin_center;
    pass_shape extents() const;
    pass_cells cells(int pass) const;
    ray_geometry geometry(int pass) const;
    // The angle weights of passes 1 and 2, as the module applies them.
    double s_weight(int64_t k) const { return s.ws[size_t(k)]; }
    double p_weight(int64_t i) const { return s.wp[size_t(i)]; }
};

// A direct pass's rays: position x = x_first + ix, y = y_first + iy, offsets
// rounded to 32 bits, t = dx * first[l] + dy * second[l], looked up with
// limit Z, exactly as the direct passes form them.
struct direct_pass_geometry {
    int64_t x_first, y_first;
    const float* first;
    const float* second;
    double Z;
};

struct direct_rays {
    direct_setup<double> s;
    double bin_center;
    pass_shape extents() const;
    pass_cells cells(int pass) const;
    direct_pass_geometry geometry(int pass) const;
    double s_weight(int64_t k) const;
    double p_weight(int64_t i) const;
};

// The type must have a preset (the gateway makes sure).
lut_rays make_lut_rays(const lut_parameters& in);
direct_rays make_direct_rays(const direct_parameters<double>& in);

}  // namespace rayfold
