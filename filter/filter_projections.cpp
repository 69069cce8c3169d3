#include "filter_projections.h"

#include "common/first_touch.h"
#include "common/parallel_work.h"
#include "fftw_plan_cache.h"
#include "projection_pairs.h"

#include <omp.h>

#include <algorithm>
#include <vector>

namespace rayfold {
namespace {

// The threads a call is worth: one where it has less than two shares of
// `share` padded values to transform (a share is some 40 us of work in
// pairs of single projections, 60 in double), since waking the cores costs
// more than such a call's whole work; else every thread of the passes
// (threads_for), so that the module called next finds its team as it was.
int filter_threads(size_t projections, int n) {
    const double values = double(projections) * n, share = 16384.0;
    return values < 2 * share ? 1 : threads_for(double(projections));
}

template <class R>
using complex_of = typename fftw_api<R>::complex;

// One thread's padded projection and its spectrum; a padded pair, its
// spectrum and its result. The pair's transforms write elsewhere, so the
// padding of `packed` is cleared once, not for every pair. FFTW's allocator
// aligns every array alike, so plans made on one thread's arrays run on all.
template <class R>
struct thread_arrays {
    fftw_array<R, R> real;
    fftw_array<complex_of<R>, R> spectrum, packed, packed_spectrum, packed_result;
    explicit thread_arrays(int n)
        : real(size_t(n)), spectrum(size_t(n / 2 + 1)), packed(size_t(n)), packed_spectrum(size_t(n)),
          packed_result(size_t(n)) {
        std::fill(&packed.get()[0][0], &packed.get()[0][0] + 2 * size_t(n), R(0));
    }
};

// What every thread of a call shares: the lengths, the response (each
// factor twice, for the real and imaginary part of an interleaved complex
// value, so that one flat loop applies it) and the plans. The factors stay
// in double: a single spectrum is widened, multiplied and narrowed once, so
// the product is the exact one rounded, as every product outside the
// transforms themselves.
template <class R>
struct filter_plans {
    int nb, n;
    host::buffer<double> response;
    shared_plan<R> r2c, c2r, forward, backward;
    filter_plans(int nb_, int n_, const filter_request& request, const thread_arrays<R>& a)
        : nb(nb_), n(n_), response(size_t(2 * n)),
          r2c(cached_plan<R>(transform_kind::r2c, n, a.real.get(), a.spectrum.get())),
          c2r(cached_plan<R>(transform_kind::c2r, n, a.spectrum.get(), a.real.get())),
          forward(cached_plan<R>(transform_kind::forward, n, a.packed.get(), a.packed_spectrum.get())),
          backward(cached_plan<R>(transform_kind::backward, n, a.packed_spectrum.get(), a.packed_result.get())) {
        const host::buffer<double> factors = filter_response(n, request);
        for (size_t k = 0; k < size_t(n); ++k) response[2 * k] = response[2 * k + 1] = factors[k];
    }
};

// The first `count` complex values of a spectrum times their factors.
template <class R>
void apply_response(complex_of<R>* spectrum, int count, const double* response) {
    R* v = &spectrum[0][0];
    for (int k = 0; k < 2 * count; ++k) v[k] = R(double(v[k]) * response[k]);
}

// Asks for the values of the next pair while this one is transformed, so
// that its reads find them in cache rather than wait for memory; with
// `for_writing`, for the lines its results go to, so that their stores do
// not wait either.
template <bool for_writing, class R>
void prefetch(const R* values, size_t count) {
#if defined(__GNUC__)
    const char* bytes = reinterpret_cast<const char*>(values);
    for (size_t b = 0; b < count * sizeof(R); b += 64) __builtin_prefetch(bytes + b, for_writing ? 1 : 0);
#else
    (void)values, (void)count;
#endif
}

// One projection alone, through the real transforms.
template <class R>
void filter_alone(const R* p, R* g, const filter_plans<R>& f, const thread_arrays<R>& a) {
    R* real = a.real.get();
    std::copy(p, p + f.nb, real);
    std::fill(real + f.nb, real + f.n, R(0));
    fftw_api<R>::execute_r2c(f.r2c.get(), real, a.spectrum.get());
    apply_response<R>(a.spectrum.get(), f.n / 2 + 1, f.response.data());
    fftw_api<R>::execute_c2r(f.c2r.get(), a.spectrum.get(), real);
    std::copy(real, real + f.nb, g);
}

// Projections p and q as one complex sequence p + i q. The response is real
// and even, so it keeps the spectra of the real and imaginary parts each
// Hermitian: the inverse's real part is p's result and its imaginary part q's.
//
// Where a pair's time goes (single, 128 bins, a length of 256, one thread):
// the two transforms some 70 %, the response 18 % (each value widened,
// multiplied and narrowed), the two lengths 6 %, packing and unpacking 6 %.
// FFTW's real transforms cost twice this complex one per projection, in
// single and in double; its batched plans (howmany, contiguous or
// interleaved) and its measured plans run no faster than one pair at a time.
template <class R>
void filter_pair(const R* p, const R* q, R* g, R* h, const filter_plans<R>& f, const thread_arrays<R>& a) {
    R* z = &a.packed.get()[0][0];
    for (int i = 0; i < f.nb; ++i) z[2 * i] = p[i], z[2 * i + 1] = q[i];
    fftw_api<R>::execute_dft(f.forward.get(), a.packed.get(), a.packed_spectrum.get());
    apply_response<R>(a.packed_spectrum.get(), f.n, f.response.data());
    fftw_api<R>::execute_dft(f.backward.get(), a.packed_spectrum.get(), a.packed_result.get());
    const R* w = &a.packed_result.get()[0][0];
    for (int i = 0; i < f.nb; ++i) g[i] = w[2 * i], h[i] = w[2 * i + 1];
}

}  // namespace

// The response twice over and once while it is made; each thread's arrays.
double filter_work_bytes(int nb, size_t bytes_per_value) {
    const double n = padded_length(nb);
    return 8.0 * 3 * n + double(pass_threads()) * bytes_per_value * (n + 2 * (n / 2 + 1) + 6 * n);
}

// Projections 2j and 2j + 1 share a transform whenever projection_pairs.h
// lets them, whichever thread takes them: which pairs do depends on the data
// alone, never on the thread count.
template <class R>
void filter_projections(const R* sino, R* g, size_t projections, int nb, const filter_request& request) {
    if (projections == 0) return;
    const int n = padded_length(nb);
    const int threads = filter_threads(projections, n);
    std::vector<thread_arrays<R>> arrays;
    arrays.reserve(size_t(threads));
    for (int t = 0; t < threads; ++t) arrays.emplace_back(n);
    const filter_plans<R> plans(nb, n, request, arrays[0]);
    const long long pairs = (long long)((projections + 1) / 2);

#pragma omp parallel for num_threads(threads) schedule(dynamic, 16)
    for (long long j = 0; j < pairs; ++j) {
        const thread_arrays<R>& a = arrays[size_t(omp_get_thread_num())];
        const size_t k = 2 * size_t(j), next = k + 2;
        if (next < projections) {
            const size_t values = size_t(nb) * std::min<size_t>(2, projections - next);
            prefetch<false>(sino + next * nb, values);
            prefetch<true>(g + next * nb, values);
        }
        const R* p = sino + k * nb;
        R* out = g + k * nb;
        if (k + 1 == projections) {
            filter_alone(p, out, plans, a);
            continue;
        }
        const R* q = p + nb;
        if (share_transform<R>(squared_length(p, nb), squared_length(q, nb), nb)) {
            filter_pair(p, q, out, out + nb, plans, a);
        } else {
            filter_alone(p, out, plans, a);
            filter_alone(q, out + nb, plans, a);
        }
    }
}

template <class R>
void copy_projections(const R* sino, R* g, size_t values) {
    copy_by_pages(sino, g, int64_t(values), worth_parallel(0.0, double(values)) ? pass_threads() : 1);
}

template void copy_projections<float>(const float*, float*, size_t);
template void copy_projections<double>(const double*, double*, size_t);
template void filter_projections<float>(const float*, float*, size_t, int, const filter_request&);
template void filter_projections<double>(const double*, double*, size_t, int, const filter_request&);

}  // namespace rayfold
