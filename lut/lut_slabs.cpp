/*
 * Lets a caller compute the image in pieces along one axis. plan_lut_slabs gives the image's shape
 * and a memory estimate split into a fixed part and a part per position, taken from slab_bytes at
 * widths 0 and 1. compute_lut_slab repeats the input checks itself, so it relies on nothing kept
 * from the plan.
 */
#include "lut_slabs.h"

#include "backproject_three_pass.h"
#include "common/inputs.h"
#include "common/memory_needs.h"
#include "common/parallel_work.h"
#include "host/input_values.h"
#include "image_blocks.h"
#include "lut_checks.h"
#include "scan_extents.h"

#include <cmath>

namespace rayfold {
namespace {

// What a slab call holds at most: the buffers of all three passes together
// (they do not all coexist), its image, and a converted copy of sino.
double slab_bytes(const lut_call& c, double width) {
    const auto e = slab_extents_of<double>(*c.preset, std::floor(double(c.in.np)), std::floor(double(c.in.na)),
                                           std::floor(double(c.in.ns)), std::floor(double(c.in.nb)), width);
    // The run is the axis a slab narrows, y1 when the preset keeps it whole and y2 otherwise, so
    // the scratch grows with the slab's width.
    const double threads = pass_threads(), run = c.preset->y1_full ? e.y1 : e.y2;
    // Eight bytes a cell: a 32-bit index and a 32-bit weight.
    const double tables = 8.0 * (e.first_table_cells(threads) + e.nb * e.y2 * e.np + e.y3 * e.x3 * e.na) +
                          e.kept_map_bytes();
    const double scratch = threads * double(image_block) * run;
    const double angles = 3.0 * e.np + 2.0 * e.na + 3.0 * e.ns;
    const double copied = c.converted ? c.elements : 0.0;
    return 4.0 * (e.image() + e.first_volume_kept() + e.second_volume_kept() + scratch + angles + copied) + tables;
}

}  // namespace

slab_plan plan_lut_slabs(const mxArray* const inputs[]) {
    const lut_call c = check_lut_call(1, input_count, inputs);
    const double side = std::floor(double(c.in.nb));
    slab_plan p;
    // Each axis starts at nb; with nb = 1 the loop below trims the list to two ones.
    p.dims.assign(size_t(c.preset->dims()), size_t(side));
    while (p.dims.size() > 2 && p.dims.back() == 1) p.dims.pop_back();  // as the host shapes arrays
    p.image_class = mxSINGLE_CLASS;
    p.positions = int64_t(side);
    // With side 256 and three dimensions, one position holds 256 * 256 = 65536 values.
    p.elements_per_position = int64_t(std::pow(side, c.preset->dims() - 1));
    p.fixed_bytes = slab_bytes(c, 0);
    p.bytes_per_position = slab_bytes(c, 1) - p.fixed_bytes;
    return p;
}

void compute_lut_slab(const mxArray* const inputs[], const slab_range& slab, float* out) {
    const lut_call c = check_lut_call(1, input_count, inputs);
    // Checked for this slab's own width, before sino is read and the passes allocate.
    require_memory(slab_bytes(c, double(slab.width())));
    const host::input_values<float> sino(inputs[in_sino]);
    backproject_three_pass(sino.data(), c.in.np, c.in.na, c.in.ns, c.in.plri, c.in.azii, c.in.speci, c.in.nb,
                           c.in.bin_center, c.in.type, out, slab);
}

}  // namespace rayfold
