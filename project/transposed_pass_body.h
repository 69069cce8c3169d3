// The forward projector's passes, one body for every vector width: the
// including file compiles it once for each (common/vector_width.h) inside a
// namespace of its own, after the headers it needs.
// No include guard: it is meant to be included more than once.

#include "lut/ray_bin_fill_body.h"

// The cells of positions [from, to) of column ix (from 0) of a pass at
// angle l (from 0), the very bins and weights of the backprojector:
// position iy at index[iy] and weight[iy]. Formed here, at the passes'
// vector width. A pass that forms many columns of the same angles gives
// the terms of the positions along the column (column_terms), the same in
// every column, made once.
inline void fill_column_part(const lut_rays&, const ray_geometry& g, int64_t l, int64_t ix, int64_t from, int64_t to,
                             int32_t* __restrict index, float* __restrict weight) {
    fill_cells_part(g, ix + 1, int32_t(l + 1), int32_t(from), int32_t(to), index, weight);
}

inline void column_terms(const lut_rays&, const ray_geometry& g, int64_t l, int64_t n_y, double* __restrict terms) {
    const along_axis along = along_axis_of(g, int32_t(l + 1));
    for (int32_t iy = 0; iy < int32_t(n_y); ++iy) terms[iy] = along.term(iy);
}

inline void fill_column_part(const lut_rays&, const ray_geometry& g, int64_t l, int64_t ix, int64_t from, int64_t to,
                             const double* __restrict terms, int32_t* __restrict index, float* __restrict weight) {
    fill_cells_by(g, ix + 1, int32_t(l + 1), int32_t(from), int32_t(to), index, weight,
                  [=](int32_t iy) { return terms[iy]; });
}

// A direct pass's offset dy of position iy, rounded as its passes round it.
inline double direct_dy(const direct_rays& rays, const direct_pass_geometry& g, int32_t iy) {
    return rounded_in_double_build<double>(double(int32_t(g.y_first) + iy) - rays.s.c);
}

// The weight pos - ib is exact in 32 bits: pos is a 32-bit float in [1, N)
// and ib its whole part. term_of(iy) is dy * second of angle l.
template <class TermOf>
inline void fill_direct_column(const direct_rays& rays, const direct_pass_geometry& g, int64_t l, int64_t ix,
                               int64_t from, int64_t to, int32_t* __restrict index, float* __restrict weight,
                               TermOf term_of) {
    const double first = g.first[l], Z = g.Z;
    const int32_t N = rays.s.N;
    const double dx = rounded_in_double_build<double>(double(g.x_first + ix) - rays.s.c);
    // Positions are 32-bit: from int32_t the loop vectorises without 64-bit integer conversions.
    for (int32_t iy = int32_t(from); iy < int32_t(to); ++iy) {
        const bin_position b = locate_bin<double>(dx * first + term_of(iy), Z, N);
        // Without branches, so that the loop vectorises.
        index[iy] = b.ib & -int32_t(b.hit);
        weight[iy] = kept_or_zero(float(b.w), b.hit);
    }
}

inline void fill_column_part(const direct_rays& rays, const direct_pass_geometry& g, int64_t l, int64_t ix,
                             int64_t from, int64_t to, int32_t* __restrict index, float* __restrict weight) {
    const double second = g.second[l];
    fill_direct_column(rays, g, l, ix, from, to, index, weight,
                       [&](int32_t iy) { return direct_dy(rays, g, iy) * second; });
}

inline void column_terms(const direct_rays& rays, const direct_pass_geometry& g, int64_t l, int64_t n_y,
                         double* __restrict terms) {
    const double second = g.second[l];
    for (int32_t iy = 0; iy < int32_t(n_y); ++iy) terms[iy] = direct_dy(rays, g, iy) * second;
}

inline void fill_column_part(const direct_rays& rays, const direct_pass_geometry& g, int64_t l, int64_t ix,
                             int64_t from, int64_t to, const double* __restrict terms, int32_t* __restrict index,
                             float* __restrict weight) {
    fill_direct_column(rays, g, l, ix, from, to, index, weight, [=](int32_t iy) { return terms[iy]; });
}

// The cells of the whole column, n_y positions.
template <class Rays, class Geometry>
inline void fill_column(const Rays& rays, const Geometry& g, int64_t n_y, int64_t l, int64_t ix,
                        int32_t* __restrict index, float* __restrict weight) {
    fill_column_part(rays, g, l, ix, 0, n_y, index, weight);
}

// The bins (from 1) that rays hitting at lower bins index[0..n) reach (a
// miss is 0). Two reductions that vectorise: a miss, less one, is the
// largest unsigned value.
inline position_span reach_of(const int32_t* index, int64_t n) {
    uint32_t below = UINT32_MAX;
    int32_t highest = 0;
    for (int64_t c = 0; c < n; ++c) {
        below = std::min(below, uint32_t(index[c]) - 1u);
        highest = std::max(highest, index[c]);
    }
    return highest >= 1 ? position_span{int32_t(below) + 1, highest + 1} : no_positions;
}

// For each angle of a pass, the bins its rays reach: every cell of the
// pass once, the angles shared out over the threads where that is worth it
// (a 3-D type 14 call spent a tenth of its time at 15 threads here).
template <class Rays>
void reached_bins(const Rays& rays, int pass, position_span* spans) {
    const pass_cells n = rays.cells(pass);
    const auto geometry = rays.geometry(pass);
    const int threads = worth_parallel(double(n.angles) * n.n_x * n.n_y) ? threads_for(double(n.angles)) : 1;
    thread_parts<int32_t> index(n.n_y, threads);
    thread_parts<float> weight(n.n_y, threads);
#pragma omp parallel for schedule(dynamic) num_threads(threads) if (threads > 1)
    for (int64_t l = 0; l < n.angles; ++l) {
        int32_t* own_index = index.own();
        float* own_weight = weight.own();
        position_span s = no_positions;
        for (int64_t ix = 0; ix < n.n_x; ++ix) {
            fill_column(rays, geometry, n.n_y, l, ix, own_index, own_weight);
            s = s.cover(reach_of(own_index, n.n_y));
        }
        spans[l] = s;
    }
}

// Clears the sums of the bins of s, count values each (nothing when s is empty).
inline void clear_sums(double* acc, int64_t count, const position_span& s) {
    if (s.first <= s.last) std::fill(acc + (s.first - 1) * count, acc + s.last * count, 0.0);
}

// The columns (from 0) that a slice reading x positions p visits, of a
// pass with n_x of them: [from, to), empty when to <= from.
struct column_range {
    int64_t from, to;
};
inline column_range columns_read(const position_span& p, int64_t n_x) {
    return {std::max<int64_t>(p.first, 1) - 1, std::min<int64_t>(p.last, n_x)};
}

// The columns that slices 0 .. groups - 1 visit, all of them: every slice
// visits every column where read is not given.
inline double columns_visited(const position_span* read, int64_t groups, int64_t n_x) {
    if (!read) return double(groups) * double(n_x);
    double total = 0;
    for (int64_t g = 0; g < groups; ++g) {
        const column_range c = columns_read(read[g], n_x);
        total += double(std::max<int64_t>(c.to - c.from, 0));
    }
    return total;
}

// Widens `cleared`, the bins whose sums are cleared (a whole range), to take
// in `add`, clearing the sums of the bins it gains.
inline void clear_to(double* acc, int64_t count, position_span& cleared, const position_span& add) {
    if (add.first > add.last) return;
    if (cleared.first > cleared.last) {
        clear_sums(acc, count, add);
        cleared = add;
        return;
    }
    if (add.first < cleared.first) std::fill(acc + (add.first - 1) * count, acc + (cleared.first - 1) * count, 0.0);
    if (add.last > cleared.last) std::fill(acc + cleared.last * count, acc + add.last * count, 0.0);
    cleared = cleared.cover(add);
}

// One column of positions (iy ascending), V values of the run at a time,
// spread into the bins of their rays: bin h (row h - 1 of acc, rows count
// apart) takes 1 - w of each value, bin h + 1 takes w. The two bins of the
// latest ray stay in registers while the next rays fall into them (along a
// column, h mostly keeps its value or moves on by one), so each sum takes
// the same additions in the same order as when stored after every one.
template <int V, class In>
inline void spread_column(double* __restrict acc, int64_t count, const int32_t* index, const float* weight,
                          int64_t n_y, const In* __restrict src, int64_t in_y) {
    double lo[V] = {}, up[V] = {};
    int32_t held = 0;  // the bin h whose pair is in lo and up, 0 for none
    for (int64_t iy = 0; iy < n_y; ++iy) {
        const int32_t h = index[iy];
        if (h < 1) continue;
        if (h != held) {
            if (held) {
                double* row = acc + (held - 1) * count;
                for (int v = 0; v < V; ++v) row[v] = lo[v];
                if (h == held + 1) {
                    for (int v = 0; v < V; ++v) lo[v] = up[v];
                } else {
                    for (int v = 0; v < V; ++v) row[count + v] = up[v];
                    for (int v = 0; v < V; ++v) lo[v] = acc[(h - 1) * count + v];
                }
            } else {
                for (int v = 0; v < V; ++v) lo[v] = acc[(h - 1) * count + v];
            }
            for (int v = 0; v < V; ++v) up[v] = acc[h * count + v];
            held = h;
        }
        const double w = double(weight[iy]);
        const In* values = src + iy * in_y;
        for (int v = 0; v < V; ++v) {
            const double value = values[v];
            lo[v] += (1.0 - w) * value;
            up[v] += w * value;
        }
    }
    if (held) {
        double* row = acc + (held - 1) * count;
        for (int v = 0; v < V; ++v) row[v] = lo[v];
        for (int v = 0; v < V; ++v) row[count + v] = up[v];
    }
}

// One column of positions (iy ascending) of a single slice spread for A
// angles at once: angle a's cells at index[a * cells_l + iy], its sums in
// row a of acc (rows acc_l apart). The angles' sums are independent, so their
// chains of additions overlap without holding bins in registers (whose
// branches, taken at random along a column, cost more than they save); each
// sum takes the same additions in the same order as when spread alone.
template <int A, class In>
RAYFOLD_UNPAIRED inline void spread_angles(double* __restrict acc, int64_t acc_l, const int32_t* index,
                                           const float* weight, int64_t cells_l, int64_t n_y,
                                           const In* __restrict src, int64_t in_y) {
    for (int64_t iy = 0; iy < n_y; ++iy) {
        const double value = src[iy * in_y];
        for (int a = 0; a < A; ++a) {
            const int32_t h = index[a * cells_l + iy];
            if (h < 1) continue;
            double* lower = acc + a * acc_l + (h - 1);
            const double w = double(weight[a * cells_l + iy]);
            lower[0] += (1.0 - w) * value;
            lower[1] += w * value;
        }
    }
}

// One position's values, a run of them, shared between bins h (lower) and
// h + 1 (lower + run) with weights 1 - w and w.
template <class In>
inline void spread(double* __restrict lower, int64_t run, const In* __restrict src, double w) {
    double* __restrict upper = lower + run;
    for (int64_t r = 0; r < run; ++r) {
        const double v = src[r];
        lower[r] += (1.0 - w) * v;
        upper[r] += w * v;
    }
}

// Two neighbouring positions whose rays fall on bin h (lower) and on bin h
// + step, step 0 or 1: each sum takes the first's share, then the second's,
// as when spread one after the other, with a row loaded and stored once.
template <class In>
inline void spread_pair(double* __restrict lower, int64_t run, int step, const In* __restrict a, double wa,
                        const In* __restrict b, double wb) {
    double* __restrict mid = lower + run;
    if (step == 0) {
        for (int64_t r = 0; r < run; ++r) {
            const double va = a[r], vb = b[r];
            double l = lower[r], u = mid[r];
            l += (1.0 - wa) * va;
            u += wa * va;
            l += (1.0 - wb) * vb;
            u += wb * vb;
            lower[r] = l, mid[r] = u;
        }
        return;
    }
    double* __restrict upper = mid + run;
    for (int64_t r = 0; r < run; ++r) {
        const double va = a[r], vb = b[r];
        double m = mid[r];
        lower[r] += (1.0 - wa) * va;
        m += wa * va;
        m += (1.0 - wb) * vb;
        upper[r] += wb * vb;
        mid[r] = m;
    }
}

// A long run is spread whole, position by position (its vectors are long
// enough); a short one in blocks held in registers, the rest one by one.
template <class In>
inline void spread_columns(double* acc, int64_t count, const int32_t* index, const float* weight, int64_t n_y,
                           const In* src, int64_t in_y) {
    constexpr int block = 8;
    if (count >= 4 * block) {
        for (int64_t iy = 0; iy < n_y; ++iy) {
            const int32_t h = index[iy];
            if (h < 1) continue;
            double* lower = acc + (h - 1) * count;
            const In* values = src + iy * in_y;
            const int32_t next = iy + 1 < n_y ? index[iy + 1] : 0;
            if (next == h || next == h + 1) {
                spread_pair(lower, count, next - h, values, double(weight[iy]), values + in_y, double(weight[iy + 1]));
                ++iy;
            } else {
                spread(lower, count, values, double(weight[iy]));
            }
        }
        return;
    }
    int64_t r = 0;
    for (; r + block <= count; r += block) spread_column<block>(acc + r, count, index, weight, n_y, src + r, in_y);
    for (; r < count; ++r) spread_column<1>(acc + r, count, index, weight, n_y, src + r, in_y);
}

// Stores count rows of sums over the bins kept: value r of bin b + 1 from
// acc[b * acc_b + r] to out[at + b * out_b + r * out_r]; zero where no ray
// reached. Rows far apart in memory are written one at a time.
template <class Out>
inline void store_rows(Out* out, int64_t at, int64_t out_b, int64_t out_r, const position_span& kept,
                       const position_span& touched, const double* acc, int64_t acc_b, int64_t count) {
    auto reached = [&](int64_t b) { return touched.holds(b + 1); };
    if (out_r != 1) {
        for (int64_t r = 0; r < count; ++r)
            for (int64_t b = kept.first - 1; b < kept.last; ++b)
                out[at + r * out_r + b * out_b] = reached(b) ? stored_as<Out>(acc[b * acc_b + r]) : Out(0);
        return;
    }
    for (int64_t b = kept.first - 1; b < kept.last; ++b) {
        Out* to = out + (at + b * out_b);
        if (reached(b))
            for (int64_t r = 0; r < count; ++r) to[r] = stored_as<Out>(acc[b * acc_b + r]);
        else
            for (int64_t r = 0; r < count; ++r) to[r] = Out(0);
    }
}

// The values of slices g .. g + width - 1 at the positions of columns
// [ix_from, ix_to), side by side: position (ix, iy) of slice g + v at
// tile[(ix * n_y + iy) * slice_lanes + v]. A slice's positions outside what
// it reads, and the lanes past width, hold zero: a sum, begun at +0, is
// never -0, so adding their zero shares leaves every bit of it as it was.
// The tile is written position by position, each line of it once (taken
// slice by slice, the tile of a 3-D pass 2, larger than a core's cache, was
// written eight times over, a sixth of the projector's time at one thread).
template <class In>
inline void gather_slices(In* __restrict tile, const In* __restrict in, const pass_layout& L, const position_span* read,
                          int64_t g, int64_t width, int64_t n_y, int64_t ix_from, int64_t ix_to) {
    const In* from[slice_lanes];
    int64_t a[slice_lanes], z[slice_lanes];  // slice g + v reads columns [a, z), the rest zero
    for (int64_t v = 0; v < slice_lanes; ++v) {
        const position_span p = v >= width ? position_span{1, 0} : read ? read[g + v] : position_span{1, int32_t(ix_to)};
        a[v] = std::clamp<int64_t>(p.first - 1, ix_from, ix_to), z[v] = std::clamp<int64_t>(p.last, a[v], ix_to);
        from[v] = v < width ? in + L.source_at(g + v) : in;
    }
    for (int64_t ix = ix_from; ix < ix_to; ++ix) {
        In* to = tile + ix * n_y * slice_lanes;
        const In* column[slice_lanes];
        bool every = true;
        for (int64_t v = 0; v < slice_lanes; ++v) {
            column[v] = from[v] + ix * L.in_x;
            every = every && a[v] <= ix && ix < z[v];
        }
        if (every) {
            for (int64_t iy = 0; iy < n_y; ++iy)
                for (int64_t v = 0; v < slice_lanes; ++v) to[iy * slice_lanes + v] = column[v][iy * L.in_y];
            continue;
        }
        for (int64_t iy = 0; iy < n_y; ++iy)
            for (int64_t v = 0; v < slice_lanes; ++v)
                to[iy * slice_lanes + v] = a[v] <= ix && ix < z[v] ? column[v][iy * L.in_y] : In(0);
    }
}

// A column's positions iy < n_y, count values of a run each, from a source
// whose runs are not contiguous: value r of position iy at tile[iy * count
// + r]. Each of the run's positions is read along the column, the whole
// tile staying in cache while it is filled.
template <class In>
inline void gather_run(In* __restrict tile, const In* __restrict column, const pass_layout& L, int64_t n_y,
                       int64_t count) {
    for (int64_t r = 0; r < count; ++r)
        for (int64_t iy = 0; iy < n_y; ++iy) tile[iy * count + r] = column[iy * L.in_y + r * L.in_r];
}

// What a thread holds while it forms rows: its strip of cells, its sums,
// the angle its strip was made for, the bins its rays reach (the sums
// elsewhere stay zero) and, where slices are taken side by side or a
// source's runs are gathered, their values (side by side, those of block
// tile_of; none where the tiles are shared) and, where a slice is taken
// angle_lanes angles at a time, the terms of their columns' positions.
template <class In>
struct row_former {
    int32_t* index;
    float* weight;
    double* acc;
    In* tile;
    int64_t filled;
    position_span touched;
    int64_t tile_of;
    double* terms;
};

// The x positions slices g .. g + width - 1 read together (a range from 1
// to 0 when none reads any).
inline position_span reach_of_slices(const position_span* read, int64_t g, int64_t width) {
    return cover_all(read + g, width);
}

// Work that must be done before a pass forms its rows, in items
// independent of each other (the copy of the slices it reads, the faulting
// in of fresh pages it stores into): its threads
// take them beside the strips of cells, in the pass's own team. On a
// machine whose threads lose their cores while they wait, every start and
// end of a team costs up to a time slice of the host's scheduler (some
// milliseconds, more than the whole of a small pass), so a pass starts one
// team and waits for its threads once between the strips and the rows.
struct no_preparation {
    int64_t items = 0;
    void operator()(int64_t) const {}
};

// Two sets of such items, the first's before the second's.
template <class A, class B>
struct both_preparations {
    A first;
    B second;
    int64_t items;
    both_preparations(const A& a, const B& b) : first(a), second(b), items(a.items + b.items) {}
    void operator()(int64_t k) const {
        if (k < first.items) first(k);
        else second(k - first.items);
    }
};

// stored, when given, holds the bins of each angle's rows the volume
// keeps; only those are stored. read, when given, holds such spans for the
// source rows of each slice g (the x positions of the pass are the bins of
// the pass before): positions outside them are skipped, their values being
// zero. in is read only once prepare's items are done.
template <class In, class Out, class Rays, class Prepare = no_preparation>
void transposed_pass(const Rays& rays, int pass, const pass_layout& L, const In* in, Out* out,
                     const position_span* stored = nullptr, const position_span* read = nullptr,
                     const Prepare& prepare = Prepare()) {
    const pass_cells n = rays.cells(pass);
    const auto geometry = rays.geometry(pass);
    // A long run is best taken a block at a time for every angle at once:
    // each position's values are read once for all angles (the strips of
    // every angle made once, for all threads, where they take little room).
    const bool all_angles = angles_together(L.run, n.angles, n.n_x * n.n_y);
    // Else a strip made for one slice serves it alone: a thread then makes
    // each column's cells as it spreads them, where they stay in its cache.
    const bool by_column = L.groups == 1 && !all_angles;
    // Slices of a run of one are taken slice_lanes at a time, side by side,
    // so that one ray lookup serves them all with vector arithmetic.
    const bool side_by_side = L.run == 1 && !by_column;
    // A single slice of a run of one is taken angle_lanes angles at a time.
    const bool by_angles = by_column && L.run == 1;
    const int64_t lanes = by_angles ? angle_lanes : 1;
    const int64_t chunk = side_by_side ? slice_lanes : all_angles ? run_block : std::min(L.run, run_chunk);
    const int64_t row = L.nbins * chunk, sums_each = (all_angles ? n.angles : lanes) * row;
    const int64_t pieces = all_angles ? ceil_div(L.run, chunk) : 1;
    const int64_t blocks = side_by_side ? ceil_div(L.groups, slice_lanes) : L.groups * pieces;
    const int64_t cells = by_column ? lanes * n.n_y : n.n_x * n.n_y;
    const bool shared = strips_shared(all_angles, side_by_side, L.groups, n.angles, cells);
    const int64_t strips = shared ? n.angles : 0;
    // The work counts only the x positions each slice reads (in the 2-D
    // types' second pass, two of them).
    const double work = double(n.angles) * n.n_y * L.run * columns_visited(read, L.groups, n.n_x);
    const int64_t angle_sets = ceil_div(n.angles, lanes);
    const int64_t most_parts = by_angles ? bin_parts_at_most(L.nbins) : 1;
    // The bins of each angle's rows that the pass stores.
    auto kept = [&](int64_t l) { return stored ? stored[l] : position_span{1, int32_t(L.nbins)}; };
    // Each stored value costs more than an addition (in the 2-D types' third
    // pass, which adds one value a row, several times more).
    double stored_values = 0;
    for (int64_t l = 0; l < n.angles; ++l) stored_values += double(kept(l).length());
    stored_values *= double(L.groups) * double(L.run);
    const int threads =
        worth_parallel(work, stored_values) ? threads_for(double(angle_sets) * blocks * most_parts) : 1;
    const int64_t parts = by_angles ? bin_parts(angle_sets, threads, L.nbins) : 1;
    // Where angles are taken together, an item is a range of the pairs
    // (block, angle), block outer: a block's rows of one angle are the same
    // whoever forms them. Where the blocks are too few to give every thread
    // some four (a short run of one slice), the pairs are shared out in
    // equal ranges: some four a thread, small beside its share, so that one
    // left last, or a thread that loses its core, holds the others up
    // little; but one a thread where each range gathers its blocks from
    // the image in place, as every range that takes up a block gathers it
    // again (at 15 threads a 3-D pass 3 gathered its image eleven times in
    // ranges of three angles).
    const int64_t pairs = blocks * n.angles;
    int64_t ranges = blocks >= 4 * threads ? blocks : std::min<int64_t>(pairs, (L.in_r != 1 ? 1 : 4) * threads);
    // Where each range gathers its blocks, the ranges are cut to cost alike.
    const bool cost_cut = all_angles && L.in_r != 1 && ranges < blocks * n.angles && ranges > 1;
    host::buffer<int64_t> range_first(size_t(cost_cut ? ranges + 1 : 0));
    if (cost_cut) ranges = even_cost_ranges(pairs, n.angles, ranges, gather_angles, range_first.data());
    const int64_t items = all_angles ? ranges : angle_sets * blocks * parts;
    // Shared strips lie one after another; each thread's own a line apart.
    const int64_t strip_stride = shared ? cells : thread_stride<int32_t>(cells, threads);
    host::buffer<int32_t> strip_index(size_t((shared ? n.angles : threads) * strip_stride));
    host::buffer<float> strip_weight(size_t((shared ? n.angles : threads) * strip_stride));
    host::buffer<position_span> strip_reach{size_t(strips)};
    thread_parts<double> sums(sums_each, threads);
    // Where the runs of the source are not contiguous, each thread gathers
    // a column's block of a run into a tile of its own, in the order spread.
    const bool gathered = all_angles && L.in_r != 1;
    const int64_t tile_each = side_by_side ? cells * slice_lanes : gathered ? n.n_y * chunk : 0;
    // The threads take the items as they come free (a thread whose core is
    // taken holds up no other's share), items of little work (the 2-D
    // types' third pass: 2048 of 32 values) a few in a row, so that they
    // do not queue for the next. Where a strip serves a row of slices
    // (short runs), or a tile a row of angles (side by side), each takes a
    // few in a row, the strip or the tile made once.
    const int64_t in_a_row = by_column || all_angles || L.run >= 8
        ? chunk_for(double(items), threads, std::max<int64_t>(1, int64_t(16384.0 * double(items) / std::max(work, 1.0))))
        : std::max<int64_t>(1, items / (4 * threads));
    // Slices side by side whose block's angles make several takes would
    // gather the block's tile once in each (at 15 threads type 14's second
    // pass, one block whose 32 angles all the threads share, and 4-D type
    // 1's first took twice to 2.5 times as long): there the threads gather
    // every block's tile once, in parts, into tiles they share.
    const bool tiles_shared =
        shares_tiles(side_by_side, threads, n.angles, in_a_row, double(blocks * tile_each) * double(sizeof(In)));
    const int64_t tile_items = tiles_shared ? blocks * tile_parts : 0;
    const int64_t tile_stride = tiles_shared ? tile_each : thread_stride<In>(tile_each, threads);
    host::buffer<In> tiles(size_t((tiles_shared ? blocks : threads) * tile_stride));
    thread_parts<double> terms(by_angles ? angle_lanes * n.n_y : 0, by_angles ? threads : 0);
    // With long runs a thread takes a slice's angles one after another, so
    // that the slice stays in its cache; remaking the strip for each angle
    // costs little beside the run's work. Slices side by side are taken so
    // too, a few in a row: a thread keeps their tile for the angles it takes
    // of them, as gathering it (a value of each slice a cell) costs
    // several times remaking a strip. With other short runs it takes a
    // strip's slices one after another instead, making each strip once.
    const bool slices_outer = L.run >= 8 || side_by_side;
    // The strips hold only the x positions some slice reads: none when no
    // ray of the pass before reached the detector (a range from 1 to 0).
    position_span columns{1, int32_t(n.n_x)};
    if (read) columns = reach_of_slices(read, 0, L.groups);
    const column_range stripped = columns_read(columns, n.n_x);
    const int64_t ix_first = stripped.from, ix_end = stripped.to;
    // Block `block` of slices side by side: its first slice, how many it
    // holds, and the columns they read.
    struct slice_block {
        int64_t g, width;
        column_range columns;
    };
    auto block_of = [&](int64_t block) {
        const int64_t g = block * slice_lanes, width = std::min(slice_lanes, L.groups - g);
        const position_span positions = read ? reach_of_slices(read, g, width) : position_span{1, int32_t(n.n_x)};
        return slice_block{g, width, columns_read(positions, n.n_x)};
    };
    auto fill_strip = [&](int64_t l, int32_t* index, float* weight) {
        for (int64_t ix = ix_first; ix < ix_end; ++ix)
            fill_column(rays, geometry, n.n_y, l, ix, index + ix * n.n_y, weight + ix * n.n_y);
        return ix_end > ix_first ? reach_of(index + ix_first * n.n_y, (ix_end - ix_first) * n.n_y)
                                 : no_positions;
    };

    // One block of a run of slice g, for angles l_first .. l_end - 1: the
    // sums of each angle apart, each taking the positions in the same order
    // as alone.
    auto form_block = [&](row_former<In>& f, int64_t block, int64_t l_first, int64_t l_end) {
        const int64_t g = block / pieces, first = (block % pieces) * chunk, count = std::min(chunk, L.run - first);
        const position_span positions = read ? read[g] : position_span{1, int32_t(n.n_x)};
        const auto [ix_from, ix_to] = columns_read(positions, n.n_x);
        const In* src = in + (L.source_at(g) + first * L.in_r);
        for (int64_t l = l_first; l < l_end; ++l) {
            const position_span& t = strip_reach[size_t(l)];
            clear_sums(f.acc + l * row, count, t);
        }
        for (int64_t ix = ix_from; ix < ix_to; ++ix) {
            const In* column = src + ix * L.in_x;
            int64_t column_y = L.in_y;
            if (gathered) {
                gather_run(f.tile, column, L, n.n_y, count);
                column = f.tile, column_y = count;
            }
            for (int64_t l = l_first; l < l_end; ++l) {
                const int64_t at = l * cells + ix * n.n_y;
                spread_columns(f.acc + l * row, count, strip_index.data() + at, strip_weight.data() + at, n.n_y,
                               column, column_y);
            }
        }
        for (int64_t l = l_first; l < l_end; ++l)
            store_rows(out, L.row_at(g, l) + first, L.out_b, 1, kept(l), strip_reach[size_t(l)], f.acc + l * row,
                       count, count);
    };
    // Range k of the pairs, a block's angles at a time.
    auto form_all = [&](row_former<In>& f, int64_t k) {
        const int64_t from = cost_cut ? range_first[size_t(k)] : k * pairs / ranges;
        const int64_t end = cost_cut ? range_first[size_t(k + 1)] : (k + 1) * pairs / ranges;
        for (int64_t u = from; u < end;) {
            const int64_t block = u / n.angles, l_first = u % n.angles;
            const int64_t l_end = std::min(n.angles, l_first + (end - u));
            form_block(f, block, l_first, l_end);
            u += l_end - l_first;
        }
    };

    // Bins [b_first, b_end) of the rows of one slice (a run of one) for
    // angles l_first .. l_first + angle_lanes - 1 (item k: set k / parts,
    // range k % parts of the bins): each column's cells made for them all,
    // then spread into their sums together. A range of the bins takes, in
    // each column, the positions whose rays may reach it, in order: every
    // sum of the range takes the additions it takes in the whole row.
    // Where the angles' positions lie far apart (few angles, far apart in
    // direction), each angle takes its own.
    auto form_angles = [&](row_former<In>& f, int64_t k) {
        const int64_t l_first = (k / parts) * angle_lanes, m = std::min(angle_lanes, n.angles - l_first);
        const int64_t part = k % parts, b_first = 1 + part * L.nbins / parts, b_end = 1 + (part + 1) * L.nbins / parts;
        const position_span positions = read ? read[0] : position_span{1, int32_t(n.n_x)};
        const auto [ix_from, ix_to] = columns_read(positions, n.n_x);
        position_span touched[angle_lanes];
        std::fill(touched, touched + angle_lanes, no_positions);
        const In* src = in + L.source_at(0);
        for (int64_t a = 0; a < m; ++a) column_terms(rays, geometry, l_first + a, n.n_y, f.terms + a * n.n_y);
        // Angle a's cells of positions [rows.from, rows.to) made and spread alone.
        auto spread_alone = [&](int64_t a, int64_t ix, row_range rows) {
            int32_t* index = f.index + a * n.n_y;
            float* weight = f.weight + a * n.n_y;
            fill_column_part(rays, geometry, l_first + a, ix, rows.from, rows.to, f.terms + a * n.n_y, index, weight);
            clear_to(f.acc + a * row, 1, touched[a], reach_of(index + rows.from, rows.to - rows.from));
            spread_angles<1>(f.acc + a * row, row, index + rows.from, weight + rows.from, n.n_y, rows.to - rows.from,
                             src + ix * L.in_x + rows.from * L.in_y, L.in_y);
        };
        for (int64_t ix = ix_from; ix < ix_to; ++ix) {
            row_range own[angle_lanes], rows{0, n.n_y};
            std::fill(own, own + angle_lanes, rows);
            if (parts > 1) {
                rows = {n.n_y, 0};
                int64_t alone = 0;
                for (int64_t a = 0; a < m; ++a) {
                    own[a] = rows_reaching(line_of(rays, geometry, l_first + a, ix), n.n_y, b_first - 1, b_end - 1);
                    if (own[a].to <= own[a].from) continue;
                    rows = {std::min(rows.from, own[a].from), std::max(rows.to, own[a].to)};
                    alone += own[a].to - own[a].from;
                }
                if (rows.to <= rows.from) continue;
                if (m < angle_lanes || 4 * m * (rows.to - rows.from) > 5 * alone) {
                    for (int64_t a = 0; a < m; ++a)
                        if (own[a].to > own[a].from) spread_alone(a, ix, own[a]);
                    continue;
                }
            } else if (m < angle_lanes) {
                for (int64_t a = 0; a < m; ++a) spread_alone(a, ix, rows);
                continue;
            }
            const int64_t count = rows.to - rows.from;
            for (int64_t a = 0; a < m; ++a) {
                int32_t* index = f.index + a * n.n_y;
                fill_column_part(rays, geometry, l_first + a, ix, rows.from, rows.to, f.terms + a * n.n_y, index,
                                 f.weight + a * n.n_y);
                clear_to(f.acc + a * row, 1, touched[a], reach_of(index + rows.from, count));
            }
            spread_angles<angle_lanes>(f.acc, row, f.index + rows.from, f.weight + rows.from, n.n_y, count,
                                       src + ix * L.in_x + rows.from * L.in_y, L.in_y);
        }
        for (int64_t a = 0; a < m; ++a) {
            const position_span stored_here = kept(l_first + a).within({int32_t(b_first), int32_t(b_end - 1)});
            store_rows(out, L.row_at(0, l_first + a), L.out_b, 1, stored_here, touched[a], f.acc + a * row, 1, 1);
        }
    };

    // Rows (g, l) of one block of slices (one slice, or slice_lanes side by
    // side): every chunk of the run spread from the positions they read, then stored.
    auto form = [&](row_former<In>& f, int64_t k) {
        if (all_angles) return form_all(f, k);
        if (by_angles) return form_angles(f, k);
        const int64_t l = slices_outer ? k % n.angles : k / blocks, block = slices_outer ? k / n.angles : k % blocks;
        if (shared) {
            f.index = strip_index.data() + l * cells, f.weight = strip_weight.data() + l * cells;
            f.touched = strip_reach[size_t(l)];
        } else if (!by_column && l != f.filled) {
            f.touched = fill_strip(l, f.index, f.weight);
            f.filled = l;
        }
        if (side_by_side) {
            const slice_block b = block_of(block);
            const int64_t g = b.g, width = b.width, ix_from = b.columns.from, ix_to = b.columns.to;
            clear_sums(f.acc, chunk, f.touched);
            if (ix_to > ix_from) {
                const In* tile = f.tile;
                if (tiles_shared) {
                    tile = tiles.data() + block * tile_each;
                } else if (f.tile_of != block) {
                    gather_slices(f.tile, in, L, read, g, width, n.n_y, ix_from, ix_to);
                    f.tile_of = block;
                }
                // The tile holds the positions in the order they are visited
                // (ix outer, iy inner): one column of them all.
                spread_columns(f.acc, chunk, f.index + ix_from * n.n_y, f.weight + ix_from * n.n_y,
                               (ix_to - ix_from) * n.n_y, tile + ix_from * n.n_y * slice_lanes, slice_lanes);
            }
            store_rows(out, L.row_at(g, l), L.out_b, L.out_g, kept(l), f.touched, f.acc, chunk, width);
            return;
        }
        const int64_t g = block, dst = L.row_at(g, l), src = L.source_at(g);
        const position_span positions = read ? read[g] : position_span{1, int32_t(n.n_x)};
        const auto [ix_from, ix_to] = columns_read(positions, n.n_x);
        for (int64_t first = 0; first < L.run; first += chunk) {
            const int64_t count = std::min(chunk, L.run - first);
            if (by_column) {
                f.touched = no_positions;
                for (int64_t ix = ix_from; ix < ix_to; ++ix) {
                    fill_column(rays, geometry, n.n_y, l, ix, f.index, f.weight);
                    clear_to(f.acc, count, f.touched, reach_of(f.index, n.n_y));
                    spread_columns(f.acc, count, f.index, f.weight, n.n_y, in + (src + ix * L.in_x + first), L.in_y);
                }
            } else {
                clear_sums(f.acc, count, f.touched);
                if (n.n_y == 1) {
                    // One position per column: the row is one column along x,
                    // spread in the same order (ix ascending) in one call.
                    if (ix_to > ix_from)
                        spread_columns(f.acc, count, f.index + ix_from, f.weight + ix_from, ix_to - ix_from,
                                       in + (src + ix_from * L.in_x + first), L.in_x);
                } else {
                    for (int64_t ix = ix_from; ix < ix_to; ++ix)
                        spread_columns(f.acc, count, f.index + ix * n.n_y, f.weight + ix * n.n_y, n.n_y,
                                       in + (src + ix * L.in_x + first), L.in_y);
                }
            }
            store_rows(out, dst + first, L.out_b, 1, kept(l), f.touched, f.acc, count, count);
        }
    };
    auto gather_part = [&](int64_t k) {
        const int64_t block = k / tile_parts, part = k % tile_parts;
        const slice_block b = block_of(block);
        const int64_t length = b.columns.to - b.columns.from;
        const int64_t from = b.columns.from + part * length / tile_parts;
        const int64_t to = b.columns.from + (part + 1) * length / tile_parts;
        if (to > from) gather_slices(tiles.data() + block * tile_each, in, L, read, b.g, b.width, n.n_y, from, to);
    };
    const int64_t before = prepare.items + strips;
#pragma omp parallel num_threads(threads) if (threads > 1)
    {
        if (before > 0) {
#pragma omp for schedule(dynamic)
            for (int64_t k = 0; k < before; ++k) {
                if (k < prepare.items) {
                    prepare(k);
                    continue;
                }
                const int64_t l = k - prepare.items;
                strip_reach[size_t(l)] = fill_strip(l, strip_index.data() + l * cells, strip_weight.data() + l * cells);
            }
        }
        if (tile_items > 0) {
            // After prepare's items: the source may be one of them.
#pragma omp for schedule(dynamic)
            for (int64_t k = 0; k < tile_items; ++k) gather_part(k);
        }
        const int64_t t = omp_get_thread_num();
        const int64_t own = shared ? 0 : t * strip_stride;
        row_former<In> f{strip_index.data() + own, strip_weight.data() + own, sums.of(t),
                         tiles_shared ? nullptr : tiles.data() + t * tile_stride, -1, {}, -1, terms.of(t)};
#pragma omp for schedule(dynamic, in_a_row)
        for (int64_t k = 0; k < items; ++k)
            if (!host::interrupt_pending()) form(f, k);  // else skipped, then the call ends
    }
}

// Slices o_first .. o_first + width - 1 of the image in [o][x3][y3][run]
// order, so that pass 3's run is contiguous: one item (o, x3) at a time,
// width * x3 items, each written by the thread that copies it.
template <class T>
struct slices_last {
    const pass_shape& e;
    const T* image;
    int64_t o_first;
    T* out;
    int64_t items;
    void operator()(int64_t k) const {
        const int64_t o = k / e.x3, m = k % e.x3, run = e.runs_along_y1 ? e.y1 : e.y2, plane = e.y3 * e.x3;
        const int64_t run_stride = e.runs_along_y1 ? plane * e.y2 : plane;
        const int64_t other_stride = e.runs_along_y1 ? plane : plane * e.y2;
        const T* src = image + m * e.y3 + (o_first + o) * other_stride;
        T* dst = out + k * e.y3 * run;
        // The run's positions lie far apart in the image: each is read along
        // y3, a block of y3 at a time, so that every page and line read is
        // used whole while the block's rows of the copy stay in cache.
        constexpr int64_t along = 32;
        for (int64_t i0 = 0; i0 < e.y3; i0 += along) {
            const int64_t i1 = std::min(e.y3, i0 + along);
            for (int64_t r = 0; r < run; ++r)
                for (int64_t i = i0; i < i1; ++i) dst[i * run + r] = src[i + r * run_stride];
        }
    }
};

// The pages of a pass's output to fault in before its rows: none where it
// spans less than a large page (its few faults cost less than the wait for
// every thread that the items add).
template <class T>
page_blocks<T> fresh_pages(T* data, int64_t count) {
    return page_blocks<T>(data, int64_t(sizeof(T)) * count >= (int64_t(2) << 20) ? count : 0);
}

template <class T, class Rays>
void project_passes(const Rays& rays, const T* image, T* sino) {
    const pass_shape e = rays.extents();
    const int64_t run = e.runs_along_y1 ? e.y1 : e.y2, other = e.runs_along_y1 ? e.y2 : e.y1;

    // Where the image's rays reach the x2 axis at each a angle: U2 holds
    // those bins alone, angle after angle, and pass 2 reads nothing else (in
    // the 2-D type 7, two bins).
    host::buffer<position_span> reached(size_t(e.na));
    reached_bins(rays, 3, reached.data());
    host::buffer<int64_t> rows(size_t(e.na));
    int64_t kept = 0;
    for (int64_t a = 0; a < e.na; ++a) {
        rows[size_t(a)] = reached[size_t(a)].length() ? kept - (reached[size_t(a)].first - 1) : kept;
        kept += reached[size_t(a)].length();
    }
    host::buffer<float> u2(size_t(kept * e.y2 * e.y1));
    // Pass 3: slices o, positions (x3, y3), rows U2(a, ., o, run).
    pass_layout third = e.runs_along_y1
        ? pass_layout{other, run, e.nb, e.x3 * e.y3 * run, e.y3 * run, run, run, 0, e.y2 * run}
        : pass_layout{other, run, e.nb, e.x3 * e.y3 * run, e.y3 * run, run, kept * e.y2, 0, e.y2};
    third.out_rows = rows.data();
    // Every block of slices stores across all of U2: its fresh pages are
    // faulted in first, a block of large pages to each thread.
    const page_blocks<float> fresh = fresh_pages(u2.data(), int64_t(u2.size()));
    const pass_cells cells3 = rays.cells(3);
    if (run == 1) {
        // A run of one: the image already holds its slices in that order.
        transposed_pass(rays, 3, third, image, u2.data(), reached.data(), nullptr, fresh);
        host::end_call_if_interrupted();
    } else if (angles_together(run, cells3.angles, cells3.n_x * cells3.n_y)) {
        // Read in place: the image holds (y3, x3) fastest, then y2, then y1.
        const int64_t plane = e.x3 * e.y3;
        third.in_g = e.runs_along_y1 ? plane : plane * e.y2, third.in_x = e.y3, third.in_y = 1;
        third.in_r = e.runs_along_y1 ? plane * e.y2 : plane;
        transposed_pass(rays, 3, third, image, u2.data(), reached.data(), nullptr, fresh);
        host::end_call_if_interrupted();
    } else {
        // The image is copied a block of slices at a time (the copy's items
        // are each written by one thread as they are copied).
        const int64_t width = int64_t(copied_slices(double(other), double(sizeof(T)) * e.x3 * e.y3 * run));
        host::buffer<T> copy(size_t(width * e.x3 * e.y3 * run));
        for (int64_t o = 0; o < other; o += width) {
            pass_layout block = third;
            block.groups = std::min(width, other - o);
            block.out_g_first = o;
            const slices_last<T> copied{e, image, o, copy.data(), block.groups * e.x3};
            const page_blocks<float> first_fresh = o == 0 ? fresh : fresh_pages(u2.data(), 0);
            transposed_pass(rays, 3, block, copy.data(), u2.data(), reached.data(), nullptr,
                            both_preparations(first_fresh, copied));
            host::end_call_if_interrupted();
        }
    }

    // Pass 2: slices a (a run along y1 when it is full), positions (x2, y2).
    host::buffer<float> u1(size_t(e.first_volume()));
    const int64_t run2 = e.runs_along_y1 ? e.y1 : 1;
    pass_layout second{e.na, run2, e.nb, 0, e.y2 * run2, run2, e.nb * e.y1, e.na * e.nb * e.y1, e.y1};
    second.in_rows = rows.data();
    // Each of pass 2's and pass 1's slices stores rows far apart: their
    // outputs' pages (U1's fresh, the host's projections perhaps never
    // written yet) are faulted in first as well.
    transposed_pass(rays, 2, second, u2.data(), u1.data(), nullptr, reached.data(),
                    fresh_pages(u1.data(), int64_t(u1.size())));
    host::end_call_if_interrupted();
    u2.reset();

    // Pass 1: slices (p, a), positions (x1, y1), rows sino(., s, a, p).
    const pass_layout first{e.np * e.na, 1, e.nb, e.nb * e.y1, e.y1, 1, e.nb * e.ns, e.nb, 1};
    transposed_pass(rays, 1, first, u1.data(), sino, nullptr, nullptr, fresh_pages(sino, data_size(e)));
    host::end_call_if_interrupted();
}
