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
template <class R, int exponent, bool round_value, bool along_v = false, class S, class Divide>
inline void add_pixels(float* __restrict out, int64_t n, double u_first, double v_first, double cos_v, double sin_u,
                       double Z, int32_t N, const S* __restrict line, Divide divide) {
    for (int64_t i = 0; i < n; ++i) {
        // The offset converted from 32 bits (a run is shorter than a side):
        // AVX2 has no vector conversion of 64-bit integers, and the loop would not vectorise.
        const double di = double(int32_t(i));
        const double u = rounded_in_double_build<R>(along_v ? u_first : u_first + di);
        const double v = rounded_in_double_build<R>(along_v ? v_first + di : v_first);
        const bin_position b = locate_bin<R>(v * cos_v + u * sin_u, Z, N);
        double value = interpolate(b, double(line[b.ib - 1]), double(line[b.ib]));
        if constexpr (round_value) value = rounded_in_double_build<R>(value);
        value = weighted<exponent>(divide(value), std::fabs(cos_v));
        out[i] = fl(double(out[i]) + kept_or_zero(value, b.hit));
    }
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
    host::buffer<int32_t> bins(size_t(threads * width));
    host::buffer<int8_t> hits(size_t(threads * width));
    // Each i has its own groups, so threads never share a span. A ray's bin
    // depends on (i, l, q) alone: it is found once over the q positions any
    // j reads, and each j takes those of its own.
#pragma omp parallel for schedule(dynamic, 1) if (worth_parallel(double(n.np) * n.y2 * (width + n.na * width))) \
    num_threads(threads)
    for (int64_t i = 1; i <= n.np; ++i) {
        int32_t* bin = bins.data() + omp_get_thread_num() * width;
        int8_t* hit = hits.data() + omp_get_thread_num() * width;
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
    // A unit is a run of neighbouring elements of one group: a line (one n,
    // along m), or where m is one position, all the group's n, which lie
    // next to each other in work1.
    const bool along_n = n.y1 == 1;
    const int64_t units = along_n ? n.np * n.na : k1.rows;
    host::pass_begins(1, units);
    with_exponent(s.e1, [&](auto e) { with_division_by(double(s.Sf), [&](auto divide) {
        // The units differ in length where they are groups; taken as the threads come free.
#pragma omp parallel for schedule(dynamic, 8) if (parallel) num_threads(threads_for(double(units)))
        for (int64_t r = 0; r < units; ++r) {
            if (host::interrupt_pending()) continue;  // the rest is skipped, then the call ends
            const int64_t g = along_n ? r : k1.group_of[size_t(r)];
            const int64_t x = along_n ? k1.span[size_t(g)].first : k1.x_of[size_t(r)];
            const int64_t length = along_n ? k1.span[size_t(g)].length() : n.y1;
            const R* rows_of_g = sino + g * n.ns * n.nb;
            float* out = work1 + (along_n ? k1.offset[size_t(g)] : r * n.y1);
            clear(out, length);
            for (int64_t k = 1; k <= n.ns; ++k) {
                const double u = double(s.m.first) - c, v = double(x) - c;
                const R* line = rows_of_g + (k - 1) * n.nb;
                if (along_n)
                    add_pixels<R, decltype(e)::value, true, true>(out, length, u, v, s.cs[k - 1], s.ss[k - 1], Z, s.N,
                                                                  line, divide);
                else
                    add_pixels<R, decltype(e)::value, true>(out, length, u, v, s.cs[k - 1], s.ss[k - 1], Z, s.N, line,
                                                            divide);
            }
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
    host::pass_begins(2, n.runs_along_y1 ? n.y2 * rows : rows);
    with_exponent(s.e2, [&](auto e) { with_division_by(double(s.Pf), [&](auto divide) {
        if (n.runs_along_y1) {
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
            // y1 is the centre alone, so the lines of work1 (whole) run along its bin axis.
            // The rows go to the threads in runs of 16 as they come free.
#pragma omp parallel for schedule(dynamic, 16) if (parallel) num_threads(threads_for(double(rows)))
            for (int64_t r = 0; r < rows; ++r) {
                if (host::interrupt_pending()) continue;  // the rest is skipped, then the call ends
                const int64_t j = k2.group_of[size_t(r)] + 1, q = k2.x_of[size_t(r)];
                const double v = double(q) - c;
                float* out = work2 + r * n.y2;
                clear(out, n.y2);
                for (int64_t i = 1; i <= n.np; ++i)
                    add_pixels<R, decltype(e)::value, false>(out, n.y2, double(s.s.first) - c, v, s.cp[i - 1],
                                                             s.sp[i - 1], c, s.N, work1 + k1.row((i - 1) * n.na + (j - 1), 1), divide);
                host::slice_done();
            }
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
    step(3);
}
