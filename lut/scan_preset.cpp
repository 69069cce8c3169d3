/*
 * Looks scan types up in one constant table. A row comes back only when its number of full axes
 * equals the image dimension count the caller passes, so a fraction that changes the image shape
 * ends in null, as does a type without a row.
 */
#include "scan_preset.h"

#include "common/narrowing.h"

#include <cmath>

namespace rayfold {
namespace {

constexpr auto off = start_kind::from_offset;
constexpr auto half = start_kind::half_pi;
constexpr auto zero = start_kind::zero;

//  type  y1    y2     x3     y3     start_p start_a start_s e1 e2
constexpr scan_preset presets[] = {
    {1, true, true, true, true, off, off, off, 2, 1},
    {2, true, true, false, true, off, zero, off, 1, 0},
    {3, true, true, true, false, off, half, off, 1, 0},
    {4, true, false, true, true, half, off, off, 1, 0},
    {5, true, false, false, true, half, zero, off, 0, 0},
    {6, true, false, true, false, half, half, off, 0, 0},
    {7, true, true, false, false, zero, zero, off, 0, 0},
    {14, false, true, true, true, off, off, half, 0, 1},
};

}  // namespace

const scan_preset* find_scan_preset(int type) {
    for (const scan_preset& p : presets)
        if (p.type == type) return &p;
    return nullptr;
}

const scan_preset* preset_for_type(double whole_part, int gateway_dims) {
    // The range is tested before the conversion, so trunc_i32 gets values from 1 to 14 alone; 8 to
    // 13 pass here and find no row.
    if (!(whole_part >= 1.0 && whole_part <= 14.0)) return nullptr;  // NaN fails too
    const scan_preset* preset = find_scan_preset(trunc_i32(whole_part));
    return preset && preset->dims() == gateway_dims ? preset : nullptr;
}

int lut_dimension_count(float type) {
    if (type == 14.0f) return 3;
    if (!(type >= 1.0f && type < 15.0f)) return 0;  // NaN too
    // Type 2.5 gives floor(10.5 / 3) = 3, the same as type 2; 4.5 gives floor(8.5 / 3) = 2, where
    // type 4 gives 3.
    return trunc_i32(std::floor((13.0 - double(type)) / 3.0));
}

}  // namespace rayfold
