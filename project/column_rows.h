// Which positions of a column send their rays into a range of bins: a
// pass whose rows are cut into ranges of bins visits, in each column, only
// the positions whose rays can reach its range.
#pragma once

#include "projector_rays.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rayfold {

// A column's ray position (the detector coordinate whose whole part is the
// lower bin h) along iy, in exact arithmetic: at + slope * iy, its terms
// at most `size` in magnitude. The passes round each term to 32 or 64 bits,
// which moves a ray by far less than row_margin below.
struct column_line {
    double at, slope, size;
};

// The projector's lookup-table rays run along y (projector_rays.cpp).
inline column_line line_of(const lut_rays&, const ray_geometry& g, int64_t l, int64_t ix) {
    const double first = g.first_table[l], second = g.second_table[l];
    const double dx = double(g.x.first + ix) - double(g.x_centre), y0 = double(g.y.first) - double(g.y_centre);
    return {double(g.d) + dx * first + y0 * second, second,
            std::fabs(double(g.d)) + std::fabs(dx * first) + std::fabs(y0 * second)};
}

inline column_line line_of(const direct_rays& rays, const direct_pass_geometry& g, int64_t l, int64_t ix) {
    const double first = g.first[l], second = g.second[l], c = rays.s.c;
    const double dx = double(g.x_first + ix) - c, y0 = double(g.y_first) - c;
    return {g.Z + dx * first + y0 * second, second, std::fabs(g.Z) + std::fabs(dx * first) + std::fabs(y0 * second)};
}

// How far, in bins, a rounded ray position may lie from the exact line:
// a hundredth of a bin, and more for terms so large that their few 32-bit
// roundings (each within 6e-8 of the value) move it by more.
inline double row_margin(const column_line& c, int64_t n_y) {
    return 0.01 + 1e-5 * (c.size + std::fabs(c.slope) * double(n_y));
}

// The positions [from, to) of a column of n_y whose rays may have their
// lower bin h in [h_first, h_last]: every position that adds to bins h_first
// + 1 .. h_last lies inside, since the rounded positions, like the line, are
// monotonic along the column. Any other position inside adds only to bins
// outside that range; a line that cannot be trusted (not finite) gives the
// whole column.
struct row_range {
    int64_t from, to;
};
inline row_range rows_reaching(const column_line& c, int64_t n_y, int64_t h_first, int64_t h_last) {
    const double m = row_margin(c, n_y), lo = double(h_first) - m, hi = double(h_last + 1) + m;
    if (!std::isfinite(c.at) || !std::isfinite(c.slope)) return {0, n_y};
    if (c.slope == 0.0) return c.at >= lo && c.at <= hi ? row_range{0, n_y} : row_range{0, 0};
    double a = (lo - c.at) / c.slope, b = (hi - c.at) / c.slope;
    if (a > b) std::swap(a, b);
    const double n = double(n_y);
    const int64_t from = int64_t(std::clamp(std::floor(a) - 1.0, 0.0, n));
    const int64_t to = int64_t(std::clamp(std::ceil(b) + 2.0, 0.0, n));
    return {from, std::max(from, to)};
}

}  // namespace rayfold
