/*
 * Looks up the definition of a scan type: a constant table holds one row per type, and the search
 * returns a reference into it that stays valid for the whole run.
 */
#include "scan_types.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace reference {
namespace {

constexpr auto none = fixed_offset::none;
constexpr auto zero = fixed_offset::zero;
constexpr auto half_pi = fixed_offset::half_pi;

// type, kept axes (fastest first), fixed offsets of p, a, s, e1, e2
const scan_type types[] = {
    {1, "y3 x3 y2 y1", none, none, none, 2, 1},
    {2, "y3 y2 y1", none, half_pi, none, 1, 0},
    {3, "x3 y2 y1", none, zero, none, 1, 0},
    {4, "y3 x3 y1", zero, none, none, 1, 0},
    {5, "y3 y1", zero, half_pi, none, 0, 0},
    {6, "x3 y1", zero, zero, none, 0, 0},
    {7, "y2 y1", half_pi, half_pi, none, 0, 0},
    {14, "y3 x3 y2", none, none, zero, 0, 1},
};

}  // namespace

// A substring search is enough because the axis names are two characters long and separated by
// spaces.
bool scan_type::keeps(const char* axis) const { return std::strstr(kept_axes, axis) != nullptr; }

// A type without a row, such as 8, ends in an exception.
const scan_type& scan_type_of(int type) {
    for (const scan_type& t : types)
        if (t.type == type) return t;
    throw std::invalid_argument("no scan type " + std::to_string(type));
}

}  // namespace reference
