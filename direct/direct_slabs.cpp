/*
 * Plans the image in slabs and computes one slab at a time. Both entry points run the gateway's
 * check on the inputs themselves, so a slab call does not depend on state left by the plan. Their
 * memory figures come from the same sum, taken at different slab widths.
 */
#include "direct_slabs.h"

#include "common/parallel_work.h"
#include "direct_gateway.h"
#include "lut/image_blocks.h"

namespace rayfold {
namespace {

// What a slab call holds at most: both work arrays, the last pass's
// scratch, its image, the angle tables and a converted copy of sino.
template <class R>
double slab_bytes(const direct_call<R>& c, double width) {
    const auto e = slab_extents_of<double>(*c.preset, std::trunc(double(c.in.np)), std::trunc(double(c.in.na)),
                                           std::trunc(double(c.in.ns)), std::trunc(double(c.in.nb)), width);
    const double run = c.preset->y1_full ? e.y1 : e.y2;
    const double scratch = double(pass_threads()) * double(image_block) * run;
    const double angles = 2.0 * (e.np + e.na + e.ns);
    const double copied = c.converted ? c.elements : 0.0;
    const double maps = e.kept_map_bytes();
    // Image, scratch and converted input are counted in R; the work arrays and angle tables are
    // float in both builds, hence 4 bytes.
    return double(sizeof(R)) * (e.image() + scratch + copied) +
           4.0 * (e.first_volume_kept() + e.second_volume_kept() + angles) + maps;
}

}  // namespace

template <class R>
slab_plan plan_direct_slabs(mxArray* const inputs[]) {
    const direct_call<R> c = check_direct_call<R>(1, input_count, const_cast<mxArray**>(inputs));
    // The angle counts are passed as 0 because only nb and the image size are read from the
    // result.
    const auto whole = extents_of<double>(*c.preset, 0, 0, 0, std::trunc(double(c.in.nb)));
    slab_plan p;
    p.dims = {size_t(c.column), 1};
    p.image_class = host::class_of<R>();
    p.positions = int64_t(whole.nb);
    // Zero positions would otherwise divide by zero.
    p.elements_per_position = p.positions > 0 ? int64_t(whole.image()) / p.positions : 0;
    // Elements of the column beyond the whole positions: a column of 18 with 4 positions of 4
    // elements leaves 2.
    p.tail_elements = c.column - p.positions * p.elements_per_position;
    p.fixed_bytes = slab_bytes(c, 0);
    // Memory is modelled as linear in the width: the cost at width 0 plus this difference for each
    // position.
    p.bytes_per_position = slab_bytes(c, 1) - p.fixed_bytes;
    return p;
}

template <class R>
void compute_direct_slab(mxArray* const inputs[], const slab_range& slab, R* out) {
    const direct_call<R> c = check_direct_call<R>(1, input_count, const_cast<mxArray**>(inputs));
    // Tested for this slab's own width, before sino is opened and possibly converted.
    require_direct_memory(c, slab_bytes(c, double(slab.width())));
    const host::input_values<R> sino(inputs[in_sino]);
    direct_backproject<R>(sino.data(), c.in.np, c.in.na, c.in.ns, c.in.plri, c.in.azii, c.in.speci, c.in.nb,
                          c.in.bin_center, c.in.type, out, slab);
}

template slab_plan plan_direct_slabs<double>(mxArray* const[]);
template slab_plan plan_direct_slabs<float>(mxArray* const[]);
template void compute_direct_slab<double>(mxArray* const[], const slab_range&, double*);
template void compute_direct_slab<float>(mxArray* const[], const slab_range&, float*);

}  // namespace rayfold
