// Filling one run of ray-bin cells, compiled wherever a pass fills its
// runs (once per vector width there): the body of fill_ray_bin_run.
// No include guard: it is meant to be included more than once.

// The cell of the ray through position (ix, iy) at the angle with cosine-side
// factor `first`, sine-side `second` and bin offset `offset`.
struct ray_cell {
    int32_t index;
    float weight;
};

inline ray_cell ray_cell_at(const ray_geometry& g, int64_t ix, int64_t iy, double first, double second,
                            double offset) {
    const double dd = g.d, top = g.nbins;
    const double dx = fl(double(g.x.first + ix - 1) - double(g.x_centre));
    const double dy = fl(double(g.y.first + iy - 1) - double(g.y_centre));
    const double t = fl(double(fl(dx * first)) + double(fl(dy * second)));
    const double t_shift = fl(t + dd);
    // |t| < d (a NaN fails) and 1 <= floor(t') <= nbins - 1, i.e. 1 <= t' < nbins.
    const bool hit = (std::fabs(t) < dd) & (t_shift >= 1.0) & (t_shift < top);
    // Without branches, so that the loop vectorises: h is bin 1 on a miss, and on
    // a hit t' >= 1, so floor(t') is its truncation.
    const double h = trunc_i32(kept_or_zero(t_shift, hit) + kept_or_zero(1.0, !hit));
    return {trunc_i32(h + offset) & -static_cast<int32_t>(hit), fl(kept_or_zero(t_shift - h, hit))};
}

inline void fill_cells(const ray_geometry& g, int64_t outer, int32_t l, int32_t* index, float* weight) {
    const bool x_fast = g.run == table_run::along_x;
    const int64_t n_inner = x_fast ? g.x.length() : g.y.length();
    const double first = g.first_table[l - 1], second = g.second_table[l - 1];
    const double offset = double(l - 1) * double(g.stride);
    for (int64_t inner = 1; inner <= n_inner; ++inner) {
        const ray_cell c = ray_cell_at(g, x_fast ? inner : outer, x_fast ? outer : inner, first, second, offset);
        weight[inner - 1] = c.weight;
        index[inner - 1] = c.index;
    }
}
