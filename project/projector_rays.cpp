#include "projector_rays.h"

#include "common/narrowing.h"
#include "direct/bin_lookup.h"
#include "lut/ray_bin_table.h"

#include <algorithm>
#include <cmath>

namespace rayfold {
namespace {

// A direct pass's rays: position x = x_first + ix, y = y_first + iy, offsets
// rounded to 32 bits, t = dx * first + dy * second, looked up with limit Z,
// exactly as the direct passes form them.
struct direct_pass_geometry {
    int64_t x_first, y_first;
    const float* first;
    const float* second;
    double Z;
};

// The weight pos - ib is exact in 32 bits: pos is a 32-bit float in [1, N)
// and ib its whole part.
void fill_direct(const direct_setup<double>& s, const direct_pass_geometry& g, const pass_cells& n, int64_t l,
                 int32_t* index, float* weight, int64_t ix_first, int64_t ix_end) {
    const double first = g.first[l], second = g.second[l];
    for (int64_t ix = ix_first; ix < std::min(ix_end, n.n_x); ++ix) {
        const double dx = rounded_in_double_build<double>(double(g.x_first + ix) - s.c);
        for (int64_t iy = 0; iy < n.n_y; ++iy) {
            const double dy = rounded_in_double_build<double>(double(g.y_first + iy) - s.c);
            const bin_position b = locate_bin<double>(dx * first + dy * second, g.Z, s.N);
            // Without branches, so that the loop vectorises.
            index[ix * n.n_y + iy] = b.ib & -int32_t(b.hit);
            weight[ix * n.n_y + iy] = kept_or_zero(float(b.w), b.hit);
        }
    }
}

}  // namespace

pass_shape lut_rays::extents() const { return shape_of(*s.preset, s.np, s.na, s.ns, s.nb); }

pass_cells lut_rays::cells(int pass) const {
    if (pass == 1) return {s.nb, s.ranges.y1.length(), s.ns};
    if (pass == 2) return {s.nb, s.ranges.y2.length(), s.np};
    return {s.ranges.x3.length(), s.ranges.y3.length(), s.na};
}

// The tables of the lookup-table passes (stride 0: the index is the bin).
void lut_rays::fill(int pass, int64_t l, int32_t* index, float* weight, int64_t ix_first, int64_t ix_end) const {
    const image_ranges& r = s.ranges;
    const axis_range bins{1, s.nb};
    const ray_geometry g =
        pass == 1   ? ray_geometry{r.y1, s.c, bins, s.c, bin_center, s.nb, s.ns, s.cs.data(), s.ss.data(), 0.0f, table_run::along_y}
        : pass == 2 ? ray_geometry{r.y2, s.c, bins, s.c, s.c, s.nb, s.np, s.cp.data(), s.sp.data(), 0.0f, table_run::along_y}
                    : ray_geometry{r.y3, s.c, r.x3, s.c, s.c, s.nb, s.na, s.sa.data(), s.ca.data(), 0.0f, table_run::along_y};
    const pass_cells n = cells(pass);
    for (int64_t ix = ix_first + 1; ix <= std::min(ix_end, n.n_x); ++ix)
        fill_ray_bin_run(g, ix, int32_t(l + 1), index + (ix - 1) * n.n_y, weight + (ix - 1) * n.n_y);
}

pass_shape direct_rays::extents() const { return shape_of(*find_scan_preset(s.T), s.Np, s.Na, s.Ns, s.N); }

pass_cells direct_rays::cells(int pass) const {
    if (pass == 1) return {s.N, s.m.length(), s.Ns};
    if (pass == 2) return {s.N, s.s.length(), s.Np};
    return {s.b.length(), s.a.length(), s.Na};
}

void direct_rays::fill(int pass, int64_t l, int32_t* index, float* weight, int64_t ix_first, int64_t ix_end) const {
    const direct_pass_geometry g = pass == 1   ? direct_pass_geometry{1, s.m.first, s.cs.data(), s.ss.data(), bin_center}
                                   : pass == 2 ? direct_pass_geometry{1, s.s.first, s.cp.data(), s.sp.data(), s.c}
                                               : direct_pass_geometry{s.b.first, s.a.first, s.sa.data(), s.ca.data(), s.c};
    fill_direct(s, g, cells(pass), l, index, weight, ix_first, ix_end);
}

// The direct passes multiply e times by |cos| of the stored table entry.
double direct_rays::s_weight(int64_t k) const {
    double w = 1.0;
    for (int e = 0; e < s.e1; ++e) w *= std::fabs(double(s.cs[size_t(k)]));
    return w;
}

double direct_rays::p_weight(int64_t i) const {
    double w = 1.0;
    for (int e = 0; e < s.e2; ++e) w *= std::fabs(double(s.cp[size_t(i)]));
    return w;
}

lut_rays make_lut_rays(const lut_parameters& in) { return {derive_lut_setup(in), in.bin_center}; }

direct_rays make_direct_rays(const direct_parameters<double>& in) {
    return {set_up_direct<double>(in), in.bin_center};
}

}  // namespace rayfold
