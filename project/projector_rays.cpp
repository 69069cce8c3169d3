/*
 * Describes each pass of the projector to the code that runs it, from the setup of one
 * backprojector. For both geometries, cells gives the loop sizes and geometry gives the matching
 * start positions, angle tables and offsets, so the two must name the same axes for a pass. The
 * make functions derive the setup once, and the ray objects own the tables that the geometries
 * point into.
 */
#include "projector_rays.h"

#include <cmath>

namespace rayfold {

pass_shape lut_rays::extents() const { return shape_of(*s.preset, s.np, s.na, s.ns, s.nb); }

pass_cells lut_rays::cells(int pass) const {
    if (pass == 1) return {s.nb, s.ranges.y1.length(), s.ns};
    if (pass == 2) return {s.nb, s.ranges.y2.length(), s.np};
    return {s.ranges.x3.length(), s.ranges.y3.length(), s.na};
}

// The tables of the lookup-table passes (stride 0: the index is the bin).
ray_geometry lut_rays::geometry(int pass) const {
    // The geometry holds bare pointers into the tables of s, so this object must outlive it.
    const image_ranges& r = s.ranges;
    const position_span bins{1, s.nb};
    // The y axis comes before the x axis here, the reverse of cells. Pass 1 alone measures from
    // bin_center; the later passes read an image axis and use its centre s.c.
    return pass == 1 ? ray_geometry{r.y1, s.c, bins, s.c, bin_center, s.nb, s.ns, s.cs.data(), s.ss.data(), 0.0f, table_run::along_y}
         : pass == 2 ? ray_geometry{r.y2, s.c, bins, s.c, s.c, s.nb, s.np, s.cp.data(), s.sp.data(), 0.0f, table_run::along_y}
                     : ray_geometry{r.y3, s.c, r.x3, s.c, s.c, s.nb, s.na, s.sa.data(), s.ca.data(), 0.0f, table_run::along_y};
}

// The lookup result is dereferenced unchecked, which relies on the type having a preset.
pass_shape direct_rays::extents() const { return shape_of(*find_scan_preset(s.T), s.Np, s.Na, s.Ns, s.N); }

pass_cells direct_rays::cells(int pass) const {
    if (pass == 1) return {s.N, s.m.length(), s.Ns};
    if (pass == 2) return {s.N, s.s.length(), s.Np};
    return {s.b.length(), s.a.length(), s.Na};
}

direct_pass_geometry direct_rays::geometry(int pass) const {
    // Both x and y start at the first position of their span, and x starts at bin 1 in passes 1
    // and 2. Pass 3 takes sa for x and ca for y.
    return pass == 1   ? direct_pass_geometry{1, s.m.first, s.cs.data(), s.ss.data(), bin_center}
           : pass == 2 ? direct_pass_geometry{1, s.s.first, s.cp.data(), s.sp.data(), s.c}
                       : direct_pass_geometry{s.b.first, s.a.first, s.sa.data(), s.ca.data(), s.c};
}

// The direct passes multiply e times by |cos| of the stored table entry.
double direct_rays::s_weight(int64_t k) const {
    // An exponent of 0 leaves the weight at 1; with e1 = 2 and an entry of -0.5 it is 0.25.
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
