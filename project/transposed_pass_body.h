// The forward projector's passes, one body for every vector width: the
// including file compiles it once for each (common/vector_width.h) inside a
// namespace of its own, after the headers it needs.
// No include guard: it is meant to be included more than once.

// For each angle, the bins its rays reach, from the hits of its strip.
template <class Rays>
void reached_bins(const Rays& rays, int pass, int32_t* index, float* weight, bin_span* spans) {
    const pass_cells n = rays.cells(pass);
    for (int64_t l = 0; l < n.angles; ++l) {
        rays.fill(pass, l, index, weight);
        bin_span s{INT64_MAX, 0};
        for (int64_t c = 0; c < n.n_x * n.n_y; ++c)
            if (index[c] >= 1) s.first = std::min<int64_t>(s.first, index[c]), s.last = std::max<int64_t>(s.last, index[c] + 1);
        spans[l] = s;
    }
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

// reach, when given, receives the bins each angle's rows can reach; only
// those are stored, the rest of each row is left as it was. read, when
// given, holds such spans for the source rows of each slice g (the x
// positions of the pass are the bins of the pass before): positions
// outside them are skipped, their values being zero.
template <class In, class Out, class Rays>
void transposed_pass(const Rays& rays, int pass, const pass_layout& L, const In* in, Out* out,
                     bin_span* reach = nullptr, const bin_span* read = nullptr) {
    const pass_cells n = rays.cells(pass);
    const int64_t cells = n.n_x * n.n_y, chunk = std::min(L.run, run_chunk), row = L.nbins * chunk;
    const int threads = worth_parallel(double(n.angles) * L.groups * cells * L.run) ? threads_for(double(n.angles) * L.groups) : 1;
    host::buffer<int32_t> strip_index(size_t(threads * cells));
    host::buffer<float> strip_weight(size_t(threads * cells));
    host::buffer<double> sums(size_t(threads * row));
    if (reach) reached_bins(rays, pass, strip_index.data(), strip_weight.data(), reach);
    // With long runs a thread takes a slice's angles one after another, so
    // that the slice stays in its cache; remaking the strip for each angle
    // costs little beside the run's work. With short ones it takes a strip's
    // slices one after another instead, making each strip once.
    const bool slices_outer = L.run >= 8;
    // The strips hold only the x positions some slice reads: none when no
    // ray of the pass before reached the detector (a range from 1 to 0).
    bin_span columns{1, n.n_x};
    if (read) {
        columns = {INT64_MAX, 0};
        for (int64_t g = 0; g < L.groups; ++g)
            columns = {std::min(columns.first, read[g].first), std::max(columns.last, read[g].last)};
        if (columns.first > columns.last) columns = {1, 0};
    }
    const int64_t ix_first = std::max<int64_t>(columns.first, 1) - 1, ix_end = std::min(columns.last, n.n_x);
#pragma omp parallel num_threads(threads) if (threads > 1)
    {
        const int64_t t = omp_get_thread_num();
        int32_t* index = strip_index.data() + t * cells;
        float* weight = strip_weight.data() + t * cells;
        double* acc = sums.data() + t * row;
        int64_t filled = -1;  // the angle this thread's strip holds
        bin_span touched{};   // the bins its rays reach: the sums elsewhere stay zero
#pragma omp for schedule(static)
        for (int64_t k = 0; k < n.angles * L.groups; ++k) {
            const int64_t l = slices_outer ? k % n.angles : k / L.groups, g = slices_outer ? k / n.angles : k % L.groups;
            if (host::interrupt_pending()) continue;  // the rest is skipped, then the call ends
            if (l != filled) {
                rays.fill(pass, l, index, weight, ix_first, ix_end);
                filled = l;
                touched = {INT64_MAX, 0};
                for (int64_t c = ix_first * n.n_y; c < ix_end * n.n_y; ++c)
                    if (index[c] >= 1) touched = {std::min<int64_t>(touched.first, index[c]), std::max<int64_t>(touched.last, index[c] + 1)};
            }
            Out* dst = out + g * L.out_g + l * L.out_l;
            const bin_span stored = reach ? reach[l] : bin_span{1, L.nbins};
            const bin_span positions = read ? read[g] : bin_span{1, n.n_x};
            for (int64_t first = 0; first < L.run; first += chunk) {
                const int64_t count = std::min(chunk, L.run - first);
                if (touched.first <= touched.last)
                    std::fill(acc + (touched.first - 1) * count, acc + touched.last * count, 0.0);
                const In* src = in + g * L.in_g + first;
                for (int64_t ix = std::max<int64_t>(positions.first, 1) - 1; ix < std::min(positions.last, n.n_x); ++ix)
                    spread_columns(acc, count, index + ix * n.n_y, weight + ix * n.n_y, n.n_y, src + ix * L.in_x, L.in_y);
                for (int64_t b = stored.first - 1; b < stored.last; ++b)
                    if (b + 1 >= touched.first && b + 1 <= touched.last)
                        for (int64_t r = 0; r < count; ++r) dst[b * L.out_b + first + r] = stored_as<Out>(acc[b * count + r]);
                    else
                        for (int64_t r = 0; r < count; ++r) dst[b * L.out_b + first + r] = Out(0);
            }
        }
    }
}

// The image in [o][x3][y3][run] order, so that pass 3's run is contiguous.
template <class T>
void slices_last(const pass_shape& e, const T* image, T* out) {
    const int64_t run = e.runs_along_y1 ? e.y1 : e.y2, other = e.runs_along_y1 ? e.y2 : e.y1;
    const int64_t plane = e.y3 * e.x3;
    const int64_t run_stride = e.runs_along_y1 ? plane * e.y2 : plane, other_stride = e.runs_along_y1 ? plane : plane * e.y2;
    const int threads = worth_parallel(double(e.image())) ? threads_for(double(other) * e.x3) : 1;
#pragma omp parallel for RAYFOLD_COLLAPSE(2) schedule(static) num_threads(threads) if (threads > 1)
    for (int64_t o = 0; o < other; ++o)
        for (int64_t m = 0; m < e.x3; ++m)
            for (int64_t i = 0; i < e.y3; ++i) {
                const T* src = image + i + m * e.y3 + o * other_stride;
                T* dst = out + ((o * e.x3 + m) * e.y3 + i) * run;
                for (int64_t r = 0; r < run; ++r) dst[r] = src[r * run_stride];
            }
}

template <class T, class Rays>
void project_passes(const Rays& rays, const T* image, T* sino) {
    const pass_shape e = rays.extents();
    const int64_t run = e.runs_along_y1 ? e.y1 : e.y2, other = e.runs_along_y1 ? e.y2 : e.y1;

    host::buffer<T> copy(size_t(e.image()));
    slices_last(e, image, copy.data());
    host::buffer<float> u2(size_t(e.second_volume()));
    // Pass 3: slices o, positions (x3, y3), rows U2(a, ., o, run).
    const pass_layout third = e.runs_along_y1
        ? pass_layout{other, run, e.nb, e.x3 * e.y3 * run, e.y3 * run, run, run, e.nb * e.y2 * run, e.y2 * run}
        : pass_layout{other, run, e.nb, e.x3 * e.y3 * run, e.y3 * run, run, e.na * e.nb * e.y2, e.nb * e.y2, e.y2};
    // Where the image's rays reach the x2 axis at each a angle: pass 2 reads
    // nothing else of U2 (in the 2-D type 7, a single position, two bins).
    host::buffer<bin_span> reached(size_t(e.na));
    transposed_pass(rays, 3, third, copy.data(), u2.data(), reached.data());
    host::end_call_if_interrupted();
    copy.reset();

    // Pass 2: slices a (a run along y1 when it is full), positions (x2, y2).
    host::buffer<float> u1(size_t(e.first_volume()));
    const int64_t run2 = e.runs_along_y1 ? e.y1 : 1;
    const pass_layout second{e.na, run2, e.nb, e.nb * e.y2 * run2, e.y2 * run2, run2, e.nb * e.y1, e.na * e.nb * e.y1, e.y1};
    transposed_pass(rays, 2, second, u2.data(), u1.data(), nullptr, reached.data());
    host::end_call_if_interrupted();
    u2.reset();

    // Pass 1: slices (p, a), positions (x1, y1), rows sino(., s, a, p).
    const pass_layout first{e.np * e.na, 1, e.nb, e.nb * e.y1, e.y1, 1, e.nb * e.ns, e.nb, 1};
    transposed_pass(rays, 1, first, u1.data(), sino);
    host::end_call_if_interrupted();
}
