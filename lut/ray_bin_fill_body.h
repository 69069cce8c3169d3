// Filling one run of ray-bin cells, compiled wherever a pass fills its
// runs (once per vector width there): the body of fill_ray_bin_run.
// No include guard: it is meant to be included more than once.
//
// A cell: dx = fl(x - x_centre), dy likewise, t = fl(fl(dx * first) +
// fl(dy * second)), t' = fl(t + d), every operation in double and each
// result narrowed where written; the ray hits where |t| < d and
// 1 <= t' < nbins, with lower bin h = floor(t') and weight fl(t' - h).
// What is the same for a whole run (an angle's constants, the term of the
// fixed position) is formed once, outside the loop over the run.

// The cell of one ray: index 0 where it misses, else h + offset.
struct ray_cell {
    int32_t index;
    float weight;
};

// What every ray of one angle shares.
struct ray_angle {
    double d;        // the half-width of the band, and the shift to t'
    double top;      // nbins
    int32_t offset;  // where the angle's bins start: (l - 1) * stride
};

inline ray_angle ray_angle_of(const ray_geometry& g, int32_t l) {
    return {double(g.d), double(g.nbins), trunc_i32(double(l - 1) * double(g.stride))};
}

// dx or dy of a position.
inline float position_offset(int64_t position, float centre) { return fl(double(position) - double(centre)); }

// fl(offset * factor): one of the two terms of t.
inline float ray_term(float offset, float factor) { return fl(double(offset) * double(factor)); }

// The cell of the ray whose terms are fl(dx * first) and fl(dy * second)
// (32-bit values, given widened or not).
inline ray_cell ray_cell_at(const ray_angle a, double x_term, double y_term) {
    const double t = fl(x_term + y_term);
    const double t_shift = fl(t + a.d);
    // |t| < d (a NaN fails) and 1 <= floor(t') <= nbins - 1, i.e. 1 <= t' < nbins.
    const bool hit = (std::fabs(t) < a.d) & (t_shift >= 1.0) & (t_shift < a.top);
    // Without branches, so that the loop vectorises: h is bin 1 on a miss, and on
    // a hit t' >= 1, so floor(t') is its truncation.
    const int32_t h = trunc_i32(kept_or_zero(t_shift, hit) + kept_or_zero(1.0, !hit));
    return {(h + a.offset) & -static_cast<int32_t>(hit), fl(kept_or_zero(t_shift - double(h), hit))};
}

// The positions along one axis at angle l (from 1): the term of position
// inner (from 0), fl(offset * factor), is the same for every position of
// the other axis.
struct along_axis {
    int32_t first;  // 32-bit, as the positions: the loops vectorise without 64-bit integer conversions
    float centre, factor;
    float term(int32_t inner) const { return ray_term(position_offset(first + inner, centre), factor); }
};
inline along_axis axis_of(const ray_geometry& g, int32_t l, bool x_axis) {
    return x_axis ? along_axis{g.x.first, g.x_centre, g.first_table[l - 1]}
                  : along_axis{g.y.first, g.y_centre, g.second_table[l - 1]};
}
// The faster axis, along which the cells of a run lie.
inline along_axis along_axis_of(const ray_geometry& g, int32_t l) { return axis_of(g, l, g.run == table_run::along_x); }

// The cells of positions [from, to) along the faster axis (from 0), each at
// its own place in index and weight, the term of position inner being
// term_of(inner).
template <class TermOf>
inline void fill_cells_by(const ray_geometry& g, int64_t outer, int32_t l, int32_t from, int32_t to,
                          int32_t* __restrict index, float* __restrict weight, TermOf term_of) {
    const bool x_fast = g.run == table_run::along_x;
    const ray_angle a = ray_angle_of(g, l);
    const float fixed_term = axis_of(g, l, !x_fast).term(int32_t(outer - 1));
    // One loop for each order of the terms, so that neither chooses per cell.
    auto fill = [&](auto cell_of) {
        for (int32_t inner = from; inner < to; ++inner) {
            const ray_cell c = cell_of(term_of(inner));
            weight[inner] = c.weight;
            index[inner] = c.index;
        }
    };
    if (x_fast) fill([&](double term) { return ray_cell_at(a, term, fixed_term); });
    else fill([&](double term) { return ray_cell_at(a, fixed_term, term); });
}

inline void fill_cells_part(const ray_geometry& g, int64_t outer, int32_t l, int32_t from, int32_t to,
                            int32_t* __restrict index, float* __restrict weight) {
    const along_axis along = along_axis_of(g, l);
    fill_cells_by(g, outer, l, from, to, index, weight, [=](int32_t inner) { return along.term(inner); });
}

inline void fill_cells(const ray_geometry& g, int64_t outer, int32_t l, int32_t* __restrict index,
                       float* __restrict weight) {
    const position_span along = g.run == table_run::along_x ? g.x : g.y;
    fill_cells_part(g, outer, l, 0, int32_t(along.length()), index, weight);
}
