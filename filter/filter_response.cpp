#include "filter_response.h"

#include "fftw_plan_cache.h"

#include <cmath>

namespace rayfold {
namespace {

const double pi = 3.14159265358979323846;

bool smooth(long n) {
    for (long p : {2, 3, 5, 7})
        while (n % p == 0) n /= p;
    return n == 1;
}

// The ramp |w| limited to |w| <= 1/2 cycles per bin, sampled in space: its
// kernel is 1/4 at lag 0, -1/(pi^2 l^2) at odd lags l and 0 at even ones.
// Its transform on the padded grid is the ramp that the linear convolution
// of nb bins really applies, and it keeps the mean of the result right
// (the sampled |w| is 0 at w = 0, which leaves a constant offset in 2-D).
void band_limited_ramp(int n, double* response) {
    fftw_array<double, double> kernel{size_t(n)};
    fftw_array<fftw_complex, double> spectrum{size_t(n / 2 + 1)};
    for (int j = 0; j < n; ++j) {
        const long lag = j <= n / 2 ? j : n - j;
        kernel.get()[j] = lag == 0 ? 0.25 : lag % 2 ? -1.0 / (pi * pi * double(lag) * double(lag)) : 0.0;
    }
    const shared_plan<double> forward = cached_plan<double>(transform_kind::r2c, n, kernel.get(), spectrum.get());
    fftw_execute_dft_r2c(forward.get(), kernel.get(), spectrum.get());
    for (int k = 0; k <= n / 2; ++k) response[k] = spectrum.get()[k][0];  // the kernel is even: real
}

}  // namespace

int padded_length(int nb) {
    long half = nb;
    while (!smooth(half)) ++half;
    return int(2 * half);
}

host::buffer<double> filter_response(int n, const filter_request& request) {
    host::buffer<double> response{size_t(n)};
    // 2-D: the band-limited ramp. 3-D and 4-D: |w|^(D-1) sampled on the
    // padded grid, which is 0 at w = 0 as the true response is. The
    // band-limited kernels of |w|^2 and |w|^3 differ from it by less than 1 %
    // of the peak response, and only near the highest frequencies: on the
    // blob reconstructions of the tests the two give the same values and
    // RMS errors to four digits, so the simpler one stays.
    if (request.dims == 2) band_limited_ramp(n, response.data());
    else
        for (int k = 0; k <= n / 2; ++k) response[k] = std::pow(double(k) / n, request.dims - 1);
    const double scale = std::pow(pi, request.dims - 1) / n;
    for (int k = 0; k <= n / 2; ++k) {
        const double w = 2 * pi * k / n;  // radians per bin
        response[k] *= scale * (k == 0 ? 1.0 : window_factor(request.window, w, request.scaling));
    }
    for (int k = n / 2 + 1; k < n; ++k) response[k] = response[n - k];
    return response;
}

}  // namespace rayfold
