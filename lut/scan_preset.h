// The scan types: for each, which image axes run over their full length and
// which keep only the centre position, where the three angle families start,
// and the exponents that weight the first two passes. Both backprojectors
// use this one table.
#pragma once

#include <cstdint>

namespace rayfold {

// Where an angle family starts: from its offset input (the default), at the
// 32-bit pi/2, or at zero.
enum class start_kind { from_offset, half_pi, zero };

struct scan_preset {
    int type;
    bool y1_full, y2_full, x3_full, y3_full;  // false: the centre position alone
    start_kind start_p, start_a, start_s;
    int e1;  // weight exponent of the s family (first pass)
    int e2;  // weight exponent of the p family (second pass)

    int dims() const { return y1_full + y2_full + x3_full + y3_full; }
};

// The preset of a whole type, or null for a type that has none.
const scan_preset* find_scan_preset(int type);

// The preset for a type as passed, given the whole part the module takes of
// it and the dimension count the gateway sizes the image with; null when the
// whole part has no preset or the image would not hold what the preset
// writes (a fraction that changes the shape).
const scan_preset* preset_for_type(double whole_part, int gateway_dims);

// The image's dimension count as rayfold_lut32 derives it from a 32-bit
// type; 0 for a type whose whole part has no preset, so that no conversion
// can overflow.
int lut_dimension_count(float type);

// The refusal of a type without a preset, followed by "; it is %g." with the type.
inline constexpr const char* unsupported_type_message =
    "Input 10 (type) must be one of the scan types 1, 2, 3, 4, 5, 6, 7 or 14 "
    "(a fraction is accepted only where it keeps the image shape of its whole part); it is %g.";

}  // namespace rayfold
