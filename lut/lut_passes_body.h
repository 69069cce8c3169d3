// The lookup-table passes, one body for every vector width: the including
// file compiles it once for each (common/vector_width.h) inside a
// namespace of its own, after the headers it needs.
// No include guard: it is meant to be included more than once.

#include "ray_bin_fill_body.h"

// The sample between bins with weight w, 1 - w, both products and the sum in double.
inline float sample(float left, float right, double w) {
    return fl(double(left) * (1.0 - w) + double(right) * w);
}

inline float weigh(float value, float angle_weight) { return fl(double(value) * double(angle_weight)); }

inline void add(float& sum, float term) { sum = fl(double(sum) + double(term)); }

// Bins h and h + 1 of a row, read by index, in one 64-bit load: the loops
// below gather them lane by lane, and one load per lane is half the work.
inline void two_bins(const float* bins, float& left, float& right) {
    uint64_t pair;
    std::memcpy(&pair, bins, sizeof pair);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    const uint32_t first = uint32_t(pair >> 32), second = uint32_t(pair);
#else
    const uint32_t first = uint32_t(pair), second = uint32_t(pair >> 32);
#endif
    std::memcpy(&left, &first, sizeof left);
    std::memcpy(&right, &second, sizeof right);
}

// One angle for a run of neighbouring cells, each with its own bin: the
// table gives index h (0: the ray misses) and weight w, and the bins are
// row[h - 1] and row[h]. A miss adds +0, which leaves a sum as it is (a sum
// that starts at +0 is never -0).
template <bool weighted>
inline void add_cells(float* __restrict out, int64_t n, const int32_t* __restrict index,
                      const float* __restrict weight, const float* __restrict row, float angle_weight) {
    for (int64_t i = 0; i < n; ++i) {
        const int32_t h = std::max(index[i], 1);
        float left, right;
        two_bins(row + (h - 1), left, right);
        float term = sample(left, right, weight[i]);
        if (weighted) term = weigh(term, angle_weight);
        add(out[i], kept_or_zero(term, index[i] >= 1));
    }
}

// The same where each cell serves this one update (pass 1 of the 2-D
// types): the cells of angle a along y for one x, whose term of x is
// x_term, are formed in registers, the very values a table would hold.
template <bool weighted>
inline void add_rays(float* __restrict out, int64_t n, const ray_angle a, float x_term, const float* __restrict dy,
                     float second, const float* __restrict row, float angle_weight) {
    for (int64_t i = 0; i < n; ++i) {
        const ray_cell c = ray_cell_at(a, x_term, ray_term(dy[i], second));
        const int32_t h = std::max(c.index, 1);
        float left, right;
        two_bins(row + (h - 1), left, right);
        float term = sample(left, right, c.weight);
        if (weighted) term = weigh(term, angle_weight);
        add(out[i], kept_or_zero(term, c.index >= 1));
    }
}

// One angle for a run of slices that share one table cell: bins left[j] and right[j].
template <bool weighted>
inline void add_slices(float* __restrict out, int64_t n, const float* __restrict left,
                       const float* __restrict right, double w, float angle_weight) {
    for (int64_t j = 0; j < n; ++j) {
        float term = sample(left[j], right[j], w);
        if (weighted) term = weigh(term, angle_weight);
        add(out[j], term);
    }
}

inline void clear(float* out, int64_t n) { std::fill(out, out + n, 0.0f); }

// The x2 positions any group of V2 keeps, lowest to highest (empty where none is).
inline position_span positions_kept(const kept_rows& k2) {
    return cover_all(k2.span.data(), int64_t(k2.span.size()));
}

// The rays of pass 2 over the x2 positions V2 keeps (its cells run along x
// where y1 is full), and of pass 3. A table of pass 2 over every x2 would
// be mostly unread where V2 keeps few (two in type 7).
ray_geometry second_geometry(const lut_setup& s, const pass_shape& n, const position_span& x2) {
    const table_run run = n.runs_along_y1 ? table_run::along_x : table_run::along_y;
    return {s.ranges.y2, s.c, x2, s.c, s.c, s.nb, s.np, s.cp.data(), s.sp.data(), 0.0f, run};
}

ray_geometry third_geometry(const lut_setup& s) {
    return {s.ranges.y3, s.c, s.ranges.x3, s.c, s.c, s.nb, s.na, s.sa.data(), s.ca.data(), 0.0f, table_run::along_y};
}

// The x2 positions pass 3 reads, per angle a: its rays over (x3, y3).
kept_rows second_rows(const lut_setup& s, const pass_shape& n) {
    const ray_geometry g = third_geometry(s);
    const int threads = threads_for(double(n.na));
    thread_parts<int32_t> index(n.y3, threads);
    thread_parts<float> weight(n.y3, threads);
    return rows_read(n.na, worth_parallel(double(n.na) * n.x3 * n.y3), threads, [&](int64_t a, position_span& kept) {
        int32_t* h = index.own();
        for (int64_t m = 1; m <= n.x3; ++m) {
            fill_cells(g, m, int32_t(a + 1), h, weight.own());
            for (int64_t i = 0; i < n.y3; ++i) kept.take(h[i], h[i] >= 1);
        }
    });
}

// The x1 positions pass 2 reads, per (p, a): its rays at angle p over y2
// and the x2 positions kept for a (x2 covers them all). Where its cells run
// along y2 it reads rows of V1 by index, and they stay whole.
kept_rows first_rows(const lut_setup& s, const pass_shape& n, const kept_rows& k2, const position_span& x2) {
    if (!n.runs_along_y1) return every_row(n.np * n.na, s.nb);
    const ray_geometry g = second_geometry(s, n, x2);
    const int64_t x_first = g.x.first, cells = g.x.length();
    host::buffer<position_span> span(size_t(n.np * n.na));
    std::fill(span.data(), span.data() + span.size(), no_positions);
    const int threads = threads_for(double(n.np));
    thread_parts<int32_t> index(cells, threads);
    thread_parts<float> weight(cells, threads);
    // Each p has its own groups, so threads never share a span. Its work:
    // the cells along x of each (p, y2), and for each a the positions it keeps.
#pragma omp parallel for schedule(dynamic, 1) if (worth_parallel(double(n.np) * n.y2 * (cells + n.na * cells))) \
    num_threads(threads)
    for (int64_t p = 1; p <= n.np; ++p) {
        int32_t* h = index.own();
        float* w = weight.own();
        for (int64_t k = 1; k <= n.y2; ++k) {
            fill_cells(g, k, int32_t(p), h, w);
            for (int64_t a = 1; a <= n.na; ++a) {
                position_span kept = span[size_t((p - 1) * n.na + (a - 1))];  // a copy of its own: the loop vectorises
                const position_span& read = k2.span[size_t(a - 1)];
                for (int64_t x = read.first; x <= read.last; ++x) kept.take(h[x - x_first], h[x - x_first] >= 1);
                span[size_t((p - 1) * n.na + (a - 1))] = kept;
            }
        }
    }
    return lay_out_rows(std::move(span), n.np * n.na);
}

// What both volumes keep, V2's rows found first as V1's depend on them.
kept_volumes volumes_kept(const lut_setup& s, const pass_shape& n) {
    kept_volumes k;
    k.second = second_rows(s, n);
    k.second.map_rows();  // pass 2 forms V2 row by row
    k.x2 = positions_kept(k.second);
    k.first = first_rows(s, n, k.second, k.x2);
    return k;
}

inline void finish(float* out, int64_t n, double divisor) {
    for (int64_t i = 0; i < n; ++i) out[i] = fl(double(out[i]) / divisor);
}

// Pass 1 where y1 is one position (type 14, or a slab one position wide):
// a group's positions lie next to each other in V1, so its cells run along
// x, from one table every group shares, and each group reads its rows of
// sino once. Where y1 is the centre alone, V1 keeps a fastest (across_angles.h).
void first_pass_along_x(const lut_setup& s, const pass_shape& n, const kept_rows& k1, const float* sino,
                        ray_geometry t1, float* v1) {
    t1.run = table_run::along_x;
    ray_bin_table t = build_ray_bin_table(t1);
    const int64_t groups = n.np * n.na;
    const double divisor = fl(double(s.ns));
    const bool parallel = worth_parallel(double(k1.rows) * n.ns);
    // Positions first .. first + count - 1 of x1 of group g, into out.
    auto form_run = [&](float* out, int64_t g, int64_t first, int64_t count) {
        clear(out, count);
        for (int64_t l = 1; l <= n.ns; ++l)
            add_cells<true>(out, count, t.index_run(1, l) + (first - 1), t.weight_run(1, l) + (first - 1),
                            sino + g * n.nb * n.ns, s.ws[l - 1]);
        finish(out, count, divisor);
    };
    if (!n.runs_along_y1) {
        form_first_across_angles(n, parallel, v1, [&](float* runs, int64_t p, int64_t first, int64_t count) {
            for (int64_t a = 1; a <= n.na; ++a) form_run(runs + (a - 1) * count, (p - 1) * n.na + (a - 1), first, count);
        });
    } else {
        host::pass_begins(1, groups);
        // The groups keep spans of different lengths: the threads take them as they come free.
#pragma omp parallel for schedule(dynamic, 4) if (parallel) num_threads(threads_for(double(groups)))
        for (int64_t g = 0; g < groups; ++g) {
            if (host::interrupt_pending()) continue;  // the rest is skipped, then the call ends
            const position_span& kept = k1.span[size_t(g)];
            if (kept.length() > 0) form_run(v1 + k1.offset[size_t(g)], g, kept.first, kept.length());
            host::slice_done();
        }
    }
    free_nested3(t.index);
    free_nested3(t.weight);
}

// Row x of V1 where pass 1 has one group (the 2-D types), its cells formed
// in registers. The sums build up in a block on the stack, aligned to a
// cache line, and go into the row once: rows of neighbouring x, which
// other threads form, share a line at each end, which a row of sums in
// place would pass back and forth once per angle.
inline void rays_into_row(const lut_setup& s, const ray_geometry& t1, const ray_angle* angles, const float* dy,
                          int64_t x, int64_t n, const float* sino, float* out, double divisor) {
    constexpr int64_t block = 256;
    alignas(64) float sums[block];
    const float dx = position_offset(t1.x.first + x - 1, t1.x_centre);
    for (int64_t first = 0; first < n; first += block) {
        const int64_t m = std::min(block, n - first);
        clear(sums, m);
        for (int32_t l = 1; l <= s.ns; ++l)
            add_rays<true>(sums, m, angles[l - 1], ray_term(dx, t1.first_table[l - 1]), dy + first, t1.second_table[l - 1],
                           sino, s.ws[l - 1]);
        finish(sums, m, divisor);
        std::copy(sums, sums + m, out + first);
    }
}

// The rows of V1 at position x for angle p, its groups keeping x. The
// strip holds the cells of x over every angle l where filled is x.
inline void first_pass_rows(const lut_setup& s, const pass_shape& n, const kept_rows& k1, const float* sino,
                            const ray_geometry& t1, int64_t x, int64_t p, int32_t* index, float* weight, int64_t& filled,
                            double divisor, float* v1) {
    if (filled != x) {
        for (int32_t l = 1; l <= s.ns; ++l) fill_cells(t1, x, l, index + (l - 1) * n.y1, weight + (l - 1) * n.y1);
        filled = x;
    }
    for (int64_t a = 1; a <= n.na; ++a) {
        const int64_t g = (p - 1) * n.na + (a - 1);
        if (!k1.span[size_t(g)].holds(x)) continue;
        // Index q of angle l names bin h of that angle's row at rows[q - 1].
        const float* rows = sino + ((a - 1) + (p - 1) * n.na) * n.nb * n.ns;
        float* out = v1 + k1.row(g, x) * n.y1;
        clear(out, n.y1);
        for (int64_t l = 1; l <= n.ns; ++l)
            add_cells<true>(out, n.y1, index + (l - 1) * n.y1, weight + (l - 1) * n.y1, rows, s.ws[l - 1]);
        finish(out, n.y1, divisor);
    }
}

// Pass 1, s family: V1[p][a][x][.] over y1, from the rows of sino. Its table
// is made one x at a time, by the thread that then uses it for every (p, a)
// slice: each cell is still computed once, but the whole table never has to
// exist at once (in the 2-D types, one slice, it is as large as the work).
void first_pass(const lut_setup& s, const pass_shape& n, const kept_rows& k1, const float* sino, float bin_center,
                float* v1) {
    // With fewer than two bins no ray has two bins to fall between, and every
    // value is zero. Leaving here also keeps the branch-free reads below,
    // which take bins 1 and 2 of a row even for a miss, inside the data.
    if (n.nb < 2) return clear(v1, k1.rows * n.y1);
    const ray_geometry t1{s.ranges.y1, s.c, {1, s.nb}, s.c, bin_center, s.nb, s.ns, s.cs.data(), s.ss.data(),
                          fl(double(s.nb)), table_run::along_y};
    const int64_t groups = n.np * n.na;
    if (n.y1 == 1 && groups > 1) return first_pass_along_x(s, n, k1, sino, t1, v1);
    const double divisor = fl(double(s.ns));
    const bool parallel = worth_parallel(double(k1.rows) * n.y1 * n.ns);  // the work it really does
    const int64_t items = n.nb * n.np, chunk = std::max<int64_t>(1, n.np / 2);
    const int64_t threads = parallel ? threads_for(double(items)) : 1;
    // Each thread's strip: the cells of one x. One group forms its cells in registers.
    const int64_t strips = groups == 1 ? 0 : threads;
    thread_parts<int32_t> strip_index(n.ns * n.y1, strips);
    thread_parts<float> strip_weight(n.ns * n.y1, strips);
    // One group: each angle's constants and the offsets dy of y1, made once for every x.
    host::buffer<ray_angle> angles(size_t(groups == 1 ? n.ns : 0));
    host::buffer<float> dy(size_t(groups == 1 ? n.y1 : 0));
    for (size_t l = 0; l < angles.size(); ++l) angles[l] = ray_angle_of(t1, int32_t(l + 1));
    for (size_t i = 0; i < dy.size(); ++i) dy[i] = position_offset(t1.y.first + int64_t(i), t1.y_centre);
    // A work item is one x for one p: too few positions alone to share out
    // evenly (64 among 15 threads, some kept by fewer groups). A thread takes
    // half a position's items at a time and remakes its strip where x changes.
    host::pass_begins(1, items);
#pragma omp parallel if (parallel) num_threads(int(threads))
    {
        int64_t filled = 0;  // the x of the thread's strip
#pragma omp for schedule(dynamic, chunk)
        for (int64_t k = 0; k < items; ++k) {
            if (host::interrupt_pending()) continue;  // the rest is skipped, then the call ends
            const int64_t x = k / n.np + 1, p = k % n.np + 1;
            const position_span* spans = k1.span.data() + (p - 1) * n.na;
            if (std::any_of(spans, spans + n.na, [&](const position_span& r) { return r.holds(x); })) {
                if (groups == 1) rays_into_row(s, t1, angles.data(), dy.data(), x, n.y1, sino, v1 + k1.row(0, x) * n.y1, divisor);
                else first_pass_rows(s, n, k1, sino, t1, x, p, strip_index.own(), strip_weight.own(), filled, divisor, v1);
            }
            host::slice_done();
        }
    }
}

// Pass 2, p family: V2 from V1.
void second_pass(const lut_setup& s, const pass_shape& n, const kept_volumes& k, const float* v1, float* v2) {
    const kept_rows &k1 = k.first, &k2 = k.second;
    // Fewer than two bins: every value is zero, and the branch-free reads
    // of the second branch below stay inside V1.
    if (n.nb < 2) return clear(v2, k2.rows * n.y2 * n.y1);
    const double divisor = fl(double(s.np));
    const ray_geometry g2 = second_geometry(s, n, k.x2);
    const int64_t x_first = g2.x.first;
    ray_bin_table t2 = build_ray_bin_table(g2);
    const double values = double(k2.rows) * n.y2 * n.y1;  // V2, just obtained
    const bool parallel = worth_parallel(values * n.np, values);  // the work it really does
    const int64_t rows = k2.rows;
    if (n.runs_along_y1) {
        host::pass_begins(2, n.y2 * rows);
        // Slices run along y1: one cell (x, k) of the table serves all of them.
        form_rows_in_tiles(k2, n.na, n.y2, parallel, [&](int64_t k, int64_t r) {
            if (host::interrupt_pending()) return;  // the rest is skipped, then the call ends
            const int64_t a = k2.group_of[size_t(r)] + 1, x = k2.x_of[size_t(r)];
            float* out = v2 + ((k - 1) * rows + r) * n.y1;
            clear(out, n.y1);
            for (int64_t p = 1; p <= n.np; ++p) {
                const int32_t h = t2.index_run(k, p)[x - x_first];
                if (h < 1) continue;
                const float* bins = v1 + k1.row((p - 1) * n.na + (a - 1), h) * n.y1;
                add_slices<true>(out, n.y1, bins, bins + n.y1, t2.weight_run(k, p)[x - x_first], s.wp[p - 1]);
            }
            finish(out, n.y1, divisor);
            host::slice_done();
        });
    } else {
        // y1 is the centre alone: a cell (x, y2) of the table serves every a,
        // whose rows of V1 lie side by side (across_angles.h).
        form_second_across_angles(n, k2, parallel, v2, [&](float* tile, int64_t x, int64_t first, int64_t count) {
            for (int64_t p = 1; p <= n.np; ++p) {
                const int32_t* h = t2.index_run(x - x_first + 1, p) + (first - 1);
                const float* w = t2.weight_run(x - x_first + 1, p) + (first - 1);
                const float* plane = v1 + across_offset(n, p, 1);
                for (int64_t y = 0; y < count; ++y) {
                    if (h[y] < 1) continue;  // a miss adds +0, which leaves the sums as they are
                    const float* bins = plane + (h[y] - 1) * n.na;
                    add_slices<true>(tile + y * n.na, n.na, bins, bins + n.na, w[y], s.wp[p - 1]);
                }
            }
            finish(tile, count * n.na, divisor);
        });
    }
    free_nested3(t2.index);
    free_nested3(t2.weight);
}

// Pass 3, a family: image(i, m, k, j) from V2, a run of slices per table cell.
void third_pass(const lut_setup& s, const pass_shape& n, const kept_rows& k2, const float* v2, float* image) {
    // Fewer than two bins: every value is zero (the reads below are guarded by the table).
    if (n.nb < 2) return clear(image, n.image());
    ray_bin_table t3 = build_ray_bin_table(third_geometry(s));
    const double divisor = fl(double(s.na));
    gather_image_blocks(n, image, [&](float* out, int64_t run, int64_t o, int64_t m, int64_t i) {
        clear(out, run);
        for (int64_t a = 1; a <= n.na; ++a) {
            const int32_t h = t3.index_run(m, a)[i - 1];
            if (h < 1) continue;
            const float* bins = v2 + ((o - 1) * k2.rows + k2.row(a - 1, h)) * run;
            add_slices<false>(out, run, bins, bins + run, t3.weight_run(m, a)[i - 1], 1.0f);
        }
        finish(out, run, divisor);
    });
    free_nested3(t3.index);
    free_nested3(t3.weight);
}

// The three passes of one call, with the volumes they fill.
void run_passes(const lut_setup& s, const float* sino, float bin_center, float* image,
                const std::function<void(int step)>& step) {
    const pass_shape n = shape_over(shape_of(*s.preset, s.np, s.na, s.ns, s.nb), s.ranges.y1, s.ranges.y2);

    const kept_volumes k = volumes_kept(s, n);
    host::buffer<float> v1(size_t(k.first.rows * n.y1));  // [p][a][x][y1], the x kept; or [p][x][a]
    step(0);
    first_pass(s, n, k.first, sino, bin_center, v1.data());
    host::end_call_if_interrupted();
    step(1);

    host::buffer<float> v2(size_t(k.second.rows * n.y2 * n.y1));
    second_pass(s, n, k, v1.data(), v2.data());
    host::end_call_if_interrupted();
    v1.reset();
    step(2);

    third_pass(s, n, k.second, v2.data(), image);
    host::end_call_if_interrupted();
    // Released before the last text, so that the passes' clock holds all
    // of their work and nothing of ours lies between it and the return.
    v2.reset();
    step(3);
}
