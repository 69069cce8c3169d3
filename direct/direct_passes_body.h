// The direct passes, one body for every vector width: the including file
// compiles it once for each (common/vector_width.h) inside a namespace of
// its own, after the headers it needs.
// No include guard: it is meant to be included more than once.

template <int exponent>
inline double weighted(double value, double abs_cos) {
    if constexpr (exponent >= 1) value *= abs_cos;
    if constexpr (exponent >= 2) value *= abs_cos;
    return value;
}

// Calls body with the preset's exponent (0, 1 or 2) as a compile-time constant.
template <class Body>
inline void with_exponent(int e, Body&& body) {
    if (e == 0) body(std::integral_constant<int, 0>());
    else if (e == 1) body(std::integral_constant<int, 1>());
    else body(std::integral_constant<int, 2>());
}

template <class T>
inline void clear(T* out, int64_t n) { std::fill(out, out + n, T(0)); }

// One angle of pass 1 or of pass 2 for a run of neighbouring pixels along
// the u axis (or, along_v, along the v axis), each with its own lookup on
// the line. A pixel whose ray misses adds +0, which leaves its element as it
// is (an element that starts at +0 is never -0).
//
// The pixel at offset i (from 0) of a run from (u_first, v_first), and its bin.
// The offset is of 32 bits (a run is shorter than a side): AVX2 has no
// vector conversion of 64-bit integers, and the loops would not vectorise.
template <class R, bool along_v>
inline bin_position pixel_bin(int32_t i, double u_first, double v_first, double cos_v, double sin_u, double Z, int32_t N) {
    const double di = double(i);
    const double u = rounded_in_double_build<R>(along_v ? u_first : u_first + di);
    const double v = rounded_in_double_build<R>(along_v ? v_first + di : v_first);
    return locate_bin<R>(v * cos_v + u * sin_u, Z, N);
}

// The term of one pixel whose ray falls at b between bins left and right
// (+0 for a miss). The callers load the bins in their loops: read through
// the line here, the single build's first pass of type 1 did not vectorise.
template <class R, int exponent, bool round_value, class Divide>
inline double pixel_term(const bin_position& b, double left, double right, double abs_cos, Divide divide) {
    double value = interpolate(b, left, right);
    if constexpr (round_value) value = rounded_in_double_build<R>(value);
    return kept_or_zero(weighted<exponent>(divide(value), abs_cos), b.hit);
}

// The pixels at offsets from .. from + n - 1 of the run; out[0] is the first's.
template <class R, int exponent, bool round_value, bool along_v = false, class S, class Divide>
inline void add_pixels(float* __restrict out, int64_t n, int32_t from, double u_first, double v_first, double cos_v,
                       double sin_u, double Z, int32_t N, const S* __restrict line, Divide divide) {
    for (int64_t i = 0; i < n; ++i) {
        const bin_position b = pixel_bin<R, along_v>(from + int32_t(i), u_first, v_first, cos_v, sin_u, Z, N);
        out[i] = fl(double(out[i]) + pixel_term<R, exponent, round_value>(b, double(line[b.ib - 1]), double(line[b.ib]),
                                                                         std::fabs(cos_v), divide));
    }
}

// A thread's block of sums for pass 1, and the stride of the threads'
// blocks in one buffer, which keeps a cache line between neighbours.
inline constexpr int64_t run_block = 256, run_block_stride = run_block + 16;

// A run of count pixels from (u_first, v_first) over the angles of cos_v
// and sin_u, the line of angle k at lines + k * stride, into out. The sums
// build up in the thread's block and go into out once: the runs that
// neighbouring units of pass 1 form on other threads share a line at each
// end, which sums in place would pass back and forth once per angle. (A
// block on the stack made GCC leave the single build's loop scalar.)
template <class R, int exponent, bool along_v, class C, class S, class Divide>
inline void pixels_into_run(float* out, int64_t count, float* __restrict sums, double u_first, double v_first,
                            const C* cos_v, const C* sin_u, int64_t angles, double Z, int32_t N, const S* lines,
                            int64_t stride, Divide divide) {
    for (int64_t first = 0; first < count; first += run_block) {
        const int64_t m = std::min(run_block, count - first);
        clear(sums, m);
        for (int64_t k = 0; k < angles; ++k)
            add_pixels<R, exponent, true, along_v>(sums, m, int32_t(first), u_first, v_first, double(cos_v[k]),
                                                   double(sin_u[k]), Z, N, lines + k * stride, divide);
        std::copy(sums, sums + m, out + first);
    }
}

// The bins of up to a tile's positions of a run (lut/across_angles.h),
// found once for the lines that share them.
struct pixel_bins {
    int32_t ib[across_tile_positions];
    double w[across_tile_positions];
    int8_t hit[across_tile_positions];

    template <class R, bool along_v>
    void find(int64_t n, int32_t from, double u_first, double v_first, double cos_v, double sin_u, double Z, int32_t N) {
        for (int64_t i = 0; i < n; ++i) {
            const bin_position b = pixel_bin<R, along_v>(from + int32_t(i), u_first, v_first, cos_v, sin_u, Z, N);
            ib[i] = b.ib;
            w[i] = b.w;
            hit[i] = int8_t(b.hit);
        }
    }
    bin_position operator[](int64_t i) const { return {ib[i], w[i], hit[i] != 0}; }
};

// add_pixels for n pixels whose bins were found.
template <class R, int exponent, bool round_value, class S, class Divide>
inline void add_found_pixels(float* __restrict out, int64_t n, const pixel_bins& bins, const S* __restrict line,
                             double abs_cos, Divide divide) {
    for (int64_t i = 0; i < n; ++i)
        out[i] = fl(double(out[i]) + pixel_term<R, exponent, round_value>(bins[i], double(line[bins.ib[i] - 1]),
                                                                         double(line[bins.ib[i]]), abs_cos, divide));
}

// The same for a run of slices that share one lookup: bins left[j] and right[j].
template <int exponent, class Divide>
inline void add_slices(float* __restrict out, int64_t n, const float* __restrict left,
                       const float* __restrict right, const bin_position& b, Divide divide, double abs_cos) {
    for (int64_t j = 0; j < n; ++j)
        out[j] = fl(double(out[j]) + weighted<exponent>(divide(interpolate(b, left[j], right[j])), abs_cos));
}

// Pass 3's elements are of R and take no weight.
template <class R, class Divide>
inline void add_to_image(R* __restrict out, int64_t n, const float* __restrict left, const float* __restrict right,
                         const bin_position& b, Divide divide) {
    for (int64_t j = 0; j < n; ++j) out[j] = stored_as<R>(double(out[j]) + divide(interpolate(b, left[j], right[j])));
}

// The q positions pass 3 reads, per angle j: its rays over (b, a).
template <class R>
kept_rows second_rows(const direct_setup<R>& s, const pass_shape& n) {
    const double c = s.c;
    // (32-bit positions: AVX2 has no vector conversion of 64-bit integers.)
    return rows_read(n.na, worth_parallel(double(n.na) * n.x3 * n.y3), threads_for(double(n.na)), [&](int64_t j, position_span& kept) {
        for (int32_t b = s.b.first; b <= s.b.last; ++b)
            for (int32_t a = s.a.first; a <= s.a.last; ++a) {
                const double u = rounded_in_double_build<R>(double(a) - c);
                const double v = rounded_in_double_build<R>(double(b) - c);
                const bin_position bin = locate_bin<R>(u * double(s.ca[size_t(j)]) + v * double(s.sa[size_t(j)]), c, s.N);
                kept.take(bin.ib, bin.hit);
            }
    });
}

// The n positions pass 2 reads, per (i, j): its rays at angle i over l and
// the q positions kept for j. Where its pixels run along l it reads lines
// of work1 by index, and they stay whole.
template <class R>
kept_rows first_rows(const direct_setup<R>& s, const pass_shape& n, const kept_rows& k2) {
    if (!n.runs_along_y1) return every_row(n.np * n.na, s.N);
    const double c = s.c;
    const position_span q_all = cover_all(k2.span.data(), n.na);
    const int64_t width = q_all.length();
    host::buffer<position_span> span(size_t(n.np * n.na));
    std::fill(span.data(), span.data() + span.size(), no_positions);
    const int threads = threads_for(double(n.np));
    thread_parts<int32_t> bins(width, threads);
    thread_parts<int8_t> hits(width, threads);
    // Each i has its own groups, so threads never share a span. A ray's bin
    // depends on (i, l, q) alone: it is found once over the q positions any
    // j reads, and each j takes those of its own.
#pragma omp parallel for schedule(dynamic, 1) if (worth_parallel(double(n.np) * n.y2 * (width + n.na * width))) \
    num_threads(threads)
    for (int64_t i = 1; i <= n.np; ++i) {
        // Many angles can make this long too; what is skipped, pass 1 skips as well.
        if (host::interrupt_pending()) continue;
        int32_t* bin = bins.own();
        int8_t* hit = hits.own();
        for (int32_t l = s.s.first; l <= s.s.last; ++l) {
            const double u = rounded_in_double_build<R>(double(l) - c);
            for (int32_t q = q_all.first; q <= q_all.last; ++q) {
                const double v = rounded_in_double_build<R>(double(q) - c);
                const bin_position b = locate_bin<R>(v * double(s.cp[size_t(i - 1)]) + u * double(s.sp[size_t(i - 1)]), c, s.N);
                bin[q - q_all.first] = b.ib;
                hit[q - q_all.first] = int8_t(b.hit);
            }
            for (int64_t j = 1; j <= n.na; ++j) {
                position_span kept = span[size_t((i - 1) * n.na + (j - 1))];  // a copy of its own: the loop vectorises
                const position_span& read = k2.span[size_t(j - 1)];
                for (int32_t q = read.first; q <= read.last; ++q) kept.take(bin[q - q_all.first], hit[q - q_all.first] != 0);
                span[size_t((i - 1) * n.na + (j - 1))] = kept;
            }
        }
    }
    return lay_out_rows(std::move(span), n.np * n.na);
}

template <class R>
void first_pass(const direct_setup<R>& s, const pass_shape& n, const kept_rows& k1, const R* sino, double Z,
                float* work1) {
    // With fewer than two bins no ray has two bins to fall between, and every
    // element is zero. Leaving here also keeps the branch-free reads below,
    // which take bins 1 and 2 of a line even for a miss, inside the data.
    if (n.nb < 2) return clear(work1, k1.rows * n.y1);
    const double c = s.c;
    const bool parallel = worth_parallel(double(k1.rows) * n.y1 * n.ns);  // the work it really does
    host::buffer<float> sums(size_t(n.runs_along_y1 ? pass_threads() * run_block_stride : 0));
    with_exponent(s.e1, [&](auto e) { with_division_by(double(s.Sf), [&](auto divide) {
        // The run of group g from position x, count long, into out.
        auto form_run = [&](float* out, int64_t g, int64_t x, int64_t count, auto along_n) {
            pixels_into_run<R, decltype(e)::value, decltype(along_n)::value>(
                out, count, sums.data() + omp_get_thread_num() * run_block_stride, double(s.m.first) - c,
                double(x) - c, s.cs.data(), s.ss.data(), n.ns, Z, s.N, sino + g * n.ns * n.nb, n.nb, divide);
        };
        // y1 the centre alone: a pixel's bin at angle k is the same for every
        // group (lut/across_angles.h), found once for the groups of one i.
        if (!n.runs_along_y1)
            return form_first_across_angles(n, parallel, work1, [&](float* runs, int64_t i, int64_t first, int64_t count) {
                clear(runs, count * n.na);
                pixel_bins bins;
                for (int64_t k = 1; k <= n.ns; ++k) {
                    bins.find<R, true>(count, int32_t(first - 1), double(s.m.first) - c, 1.0 - c, s.cs[k - 1], s.ss[k - 1], Z, s.N);
                    for (int64_t j = 1; j <= n.na; ++j)
                        add_found_pixels<R, decltype(e)::value, true>(runs + (j - 1) * count, count, bins,
                                                                      sino + (((i - 1) * n.na + (j - 1)) * n.ns + (k - 1)) * n.nb,
                                                                      std::fabs(double(s.cs[k - 1])), divide);
                }
            });
        // A unit is a run of neighbouring elements of one group: a line (one n,
        // along m), or where m is one position, all the group's n, which lie
        // next to each other in work1.
        const bool along_n = n.y1 == 1;
        const int64_t units = along_n ? n.np * n.na : k1.rows;
        const int threads = threads_for(double(units));
        const int64_t chunk = chunk_for(double(units), threads, 8);
        host::pass_begins(1, units);
        // The units differ in length where they are groups; taken as the threads come free.
#pragma omp parallel for schedule(dynamic, chunk) if (parallel) num_threads(threads)
        for (int64_t r = 0; r < units; ++r) {
            if (host::interrupt_pending()) continue;  // the rest is skipped, then the call ends
            const int64_t g = along_n ? r : k1.group_of[size_t(r)];
            if (along_n)
                form_run(work1 + k1.offset[size_t(g)], g, k1.span[size_t(g)].first, k1.span[size_t(g)].length(),
                         std::true_type());
            else
                form_run(work1 + r * n.y1, g, k1.x_of[size_t(r)], n.y1, std::false_type());
            host::slice_done();
        }
    }); });
}

template <class R>
void second_pass(const direct_setup<R>& s, const pass_shape& n, const kept_rows& k1, const kept_rows& k2,
                 const float* work1, float* work2) {
    // Fewer than two bins: every element is zero, and the branch-free reads
    // of the second branch below stay inside work1.
    if (n.nb < 2) return clear(work2, k2.rows * n.y2 * n.y1);
    const double c = s.c;
    const double values = double(k2.rows) * n.y2 * n.y1;  // work2, just obtained
    const bool parallel = worth_parallel(values * n.np, values);  // the work it really does
    const int64_t rows = k2.rows;
    with_exponent(s.e2, [&](auto e) { with_division_by(double(s.Pf), [&](auto divide) {
        if (n.runs_along_y1) {
            host::pass_begins(2, n.y2 * rows);
            form_rows_in_tiles(k2, n.na, n.y2, parallel, [&](int64_t l, int64_t r) {
                if (host::interrupt_pending()) return;  // the rest is skipped, then the call ends
                const int64_t j = k2.group_of[size_t(r)] + 1, q = k2.x_of[size_t(r)];
                const double u = rounded_in_double_build<R>(double(s.s.first + l - 1) - c);
                const double v = rounded_in_double_build<R>(double(q) - c);
                float* out = work2 + ((l - 1) * rows + r) * n.y1;
                clear(out, n.y1);
                for (int64_t i = 1; i <= n.np; ++i) {
                    const bin_position b = locate_bin<R>(v * double(s.cp[i - 1]) + u * double(s.sp[i - 1]), c, s.N);
                    if (!b.hit) continue;
                    const float* left = work1 + k1.row((i - 1) * n.na + (j - 1), b.ib) * n.y1;
                    add_slices<decltype(e)::value>(out, n.y1, left, left + n.y1, b, divide, std::fabs(double(s.cp[i - 1])));
                }
                host::slice_done();
            });
        } else {
            // y1 is the centre alone (lut/across_angles.h): the bins of a
            // block of y2 at angle i are found once for every j.
            form_second_across_angles(n, k2, parallel, work2, [&](float* tile, int64_t q, int64_t first, int64_t count) {
                const double u_first = double(s.s.first) - c, v_first = double(q) - c;
                pixel_bins bins;
                for (int64_t i = 1; i <= n.np; ++i) {
                    const double cos_v = s.cp[i - 1], sin_u = s.sp[i - 1];
                    bins.find<R, false>(count, int32_t(first - 1), u_first, v_first, cos_v, sin_u, c, s.N);
                    const float* plane = work1 + across_offset(n, i, 1);
                    for (int64_t y = 0; y < count; ++y) {
                        if (!bins.hit[y]) continue;  // a miss adds +0, which leaves the sums as they are
                        const float* left = plane + (bins.ib[y] - 1) * n.na;
                        add_slices<decltype(e)::value>(tile + y * n.na, n.na, left, left + n.na, bins[y], divide,
                                                       std::fabs(cos_v));
                    }
                }
            });
        }
    }); });
}

template <class R>
void third_pass(const direct_setup<R>& s, const pass_shape& n, const kept_rows& k2, const float* work2, R* image) {
    // Fewer than two bins: every element is zero (the reads below are taken on a hit only).
    if (n.nb < 2) return clear(image, n.image());
    const double c = s.c;
    with_division_by(double(s.Af), [&](auto divide) {
        gather_image_blocks(n, image, [&](R* out, int64_t run, int64_t o, int64_t b, int64_t a) {
            const double u = rounded_in_double_build<R>(double(s.a.first + a - 1) - c);
            const double v = rounded_in_double_build<R>(double(s.b.first + b - 1) - c);
            clear(out, run);
            for (int64_t j = 1; j <= n.na; ++j) {
                const bin_position bin = locate_bin<R>(u * double(s.ca[j - 1]) + v * double(s.sa[j - 1]), c, s.N);
                if (!bin.hit) continue;
                const float* left = work2 + ((o - 1) * k2.rows + k2.row(j - 1, bin.ib)) * run;
                add_to_image<R>(out, run, left, left + run, bin, divide);
            }
        });
    });
}

// The three passes of one call, with the arrays they fill.
template <class R>
void run_passes(const direct_setup<R>& s, const R* sino, double bin_center, R* image,
                const std::function<void(int step)>& step) {
    auto count = [](int32_t v) { return int64_t(v > 0 ? v : 0); };
    const pass_shape n = shape_over(shape_of(*find_scan_preset(s.T), count(s.Np), count(s.Na), count(s.Ns), count(s.N)),
                                    s.m, s.s);

    kept_rows k2 = second_rows(s, n);
    k2.map_rows();  // pass 2 forms work2 row by row
    kept_rows k1 = first_rows(s, n, k2);
    if (n.y1 != 1) k1.map_rows();  // so does pass 1 unless y1 is one position
    host::buffer<float> work1(size_t(k1.rows * n.y1));
    step(0);
    first_pass(s, n, k1, sino, bin_center, work1.data());
    host::end_call_if_interrupted();

    host::buffer<float> work2(size_t(k2.rows * n.y2 * n.y1));
    step(1);
    second_pass(s, n, k1, k2, work1.data(), work2.data());
    host::end_call_if_interrupted();
    work1.reset();

    step(2);
    third_pass(s, n, k2, work2.data(), image);
    host::end_call_if_interrupted();
    work2.reset();  // before the last text, as the lookup-table module does
    step(3);
}
