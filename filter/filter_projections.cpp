#include "filter_projections.h"

#include "common/parallel_work.h"
#include "fftw_plans.h"

#include <omp.h>

#include <algorithm>
#include <vector>

namespace rayfold {
namespace {

// The threads a call is worth: each gets at least `share` padded values to
// transform (some 0.1 ms of work), since waking every core for a short call
// costs more than its whole work. Never more threads than processors or
// projections: an absurd setting would otherwise make the runtime fail to
// create them.
int filter_threads(size_t projections, int n) {
    const double values = double(projections) * n, share = 131072.0;
    if (!worth_parallel(values)) return 1;
    return std::min(threads_for(double(projections)), std::max(1, int(values / share)));
}

// One thread's padded projection and its spectrum.
template <class R>
struct thread_arrays {
    fftw_array<R, R> real;
    fftw_array<typename fftw_api<R>::complex, R> spectrum;
    explicit thread_arrays(int n) : real(size_t(n)), spectrum(size_t(n / 2 + 1)) {}
};

}  // namespace

std::mutex& fftw_planner_lock() {
    static std::mutex lock;
    return lock;
}

double filter_work_bytes(int nb, size_t bytes_per_value) {
    const double n = padded_length(nb);
    return 8.0 * (n / 2 + 1) + double(pass_threads()) * bytes_per_value * (n + 2 * (n / 2 + 1));
}

template <class R>
void filter_projections(const R* sino, R* g, size_t projections, int nb, const filter_request& request) {
    using api = fftw_api<R>;
    if (projections == 0) return;
    const int n = padded_length(nb);
    const host::buffer<double> response = filter_response(n, request);
    const int threads = filter_threads(projections, n);
    std::vector<thread_arrays<R>> arrays;
    arrays.reserve(size_t(threads));
    for (int t = 0; t < threads; ++t) arrays.emplace_back(n);
    const fftw_plan_pair<R> plans(n, arrays[0].real.get(), arrays[0].spectrum.get());

#pragma omp parallel for num_threads(threads) schedule(dynamic, 32)
    for (long long j = 0; j < (long long)projections; ++j) {
        R* real = arrays[size_t(omp_get_thread_num())].real.get();
        typename api::complex* spectrum = arrays[size_t(omp_get_thread_num())].spectrum.get();
        const R* p = sino + size_t(j) * size_t(nb);
        std::copy(p, p + nb, real);
        std::fill(real + nb, real + n, R(0));
        api::execute_r2c(plans.forward(), real, spectrum);
        for (int k = 0; k <= n / 2; ++k) {
            spectrum[k][0] = R(double(spectrum[k][0]) * response[size_t(k)]);
            spectrum[k][1] = R(double(spectrum[k][1]) * response[size_t(k)]);
        }
        api::execute_c2r(plans.inverse(), spectrum, real);
        std::copy(real, real + nb, g + size_t(j) * size_t(nb));
    }
}

template void filter_projections<float>(const float*, float*, size_t, int, const filter_request&);
template void filter_projections<double>(const double*, double*, size_t, int, const filter_request&);

}  // namespace rayfold
