#include "direct_backproject.h"

#include "common/narrowing.h"
#include "bin_lookup.h"
#include "direct_rounding.h"
#include "direct_setup.h"
#include "host/upper_binding.h"

#include <cmath>
#include <cstdint>

namespace rayfold {
namespace {

inline double weighted(double value, float c, int exponent) {
    for (int e = 0; e < exponent; ++e) value *= std::fabs(double(c));
    return value;
}

}  // namespace

template <class R>
void direct_backproject(const R* sino, const R& np, const R& na, const R& ns, const R& plri,
                        const R& azii, const R& speci, const R& nb, const R& bin_center, const R& type,
                        R* image) {
    const direct_setup<R> s = set_up_direct<R>({np, na, ns, plri, azii, speci, nb, bin_center, type});
    const int32_t N = s.N;
    const int64_t Np = s.Np > 0 ? s.Np : 0, Na = s.Na > 0 ? s.Na : 0, Ns = s.Ns > 0 ? s.Ns : 0;
    const int64_t Nl = N > 0 ? N : 0;
    const int64_t K = s.m.extent(), L = s.s.extent(), X = s.a.extent(), Y = s.b.extent();
    const double c = s.c;

    host::buffer<float> work1(size_t(Np * Na * K * Nl));  // (Np, Na, K, N)
    by_ref::mexPrintf("Entering first loop", 19);
    by_ref::mexCallMATLAB(0, nullptr, 0, nullptr, "new_line", 8);

    {  // Pass 1, ns angles: work1(i, j, m, n) from the rows sino(., k, j, i).
        const double Z = bin_center;
#pragma omp parallel for collapse(3) schedule(static)
        for (int64_t i = 1; i <= Np; ++i)
            for (int64_t j = 1; j <= Na; ++j)
                for (int32_t m = s.m.lo; m <= s.m.hi; ++m) {
                    const double u = rounded_in_double_build<R>(double(m) - c);
                    const R* rows = sino + ((j - 1) + (i - 1) * Na) * Ns * Nl;
                    float* out = work1.data() + (i - 1) + (j - 1) * Np + int64_t(m - s.m.lo) * Np * Na;
                    for (int64_t n = 1; n <= Nl; ++n) {
                        const double v = rounded_in_double_build<R>(double(n) - c);
                        float& target = out[(n - 1) * Np * Na * K];
                        target = 0.0f;
                        for (int64_t k = 1; k <= Ns; ++k) {
                            const double t = v * double(s.cs[k - 1]) + u * double(s.ss[k - 1]);
                            double value;
                            if (!interpolate<R>(t, Z, N, rows + (k - 1) * Nl, 1, value)) continue;
                            value = rounded_in_double_build<R>(value) / double(s.Sf);
                            target = fl(double(target) + weighted(value, s.cs[k - 1], s.e1));
                        }
                    }
                }
    }

    host::buffer<float> work2(size_t(Na * Nl * L * K));  // (Na, N, L, K)
    by_ref::mexPrintf(", second loop", 13);

    {  // Pass 2, np angles: work2(j, q, s, r) from the lines work1(i, j, r, .).
        const int64_t bin_step = Np * Na * K;
#pragma omp parallel for collapse(3) schedule(static)
        for (int64_t j = 1; j <= Na; ++j)
            for (int64_t r = 1; r <= K; ++r)
                for (int32_t sp = s.s.lo; sp <= s.s.hi; ++sp) {
                    const double u = rounded_in_double_build<R>(double(sp) - c);
                    float* out = work2.data() + (j - 1) + (int64_t(sp - s.s.lo) + (r - 1) * L) * Na * Nl;
                    for (int64_t q = 1; q <= Nl; ++q) {
                        const double v = rounded_in_double_build<R>(double(q) - c);
                        float& target = out[(q - 1) * Na];
                        target = 0.0f;
                        for (int64_t i = 1; i <= Np; ++i) {
                            const double t = v * double(s.cp[i - 1]) + u * double(s.sp[i - 1]);
                            const float* line = work1.data() + (i - 1) + (j - 1) * Np + (r - 1) * Np * Na;
                            double value;
                            if (!interpolate<R>(t, c, N, line, bin_step, value)) continue;
                            value = value / double(s.Pf);
                            target = fl(double(target) + weighted(value, s.cp[i - 1], s.e2));
                        }
                    }
                }
    }
    work1.reset();
    by_ref::mexPrintf(", third loop", 12);

    {  // Pass 3, na angles: image(a, b, l, r) from the lines work2(j, ., l, r).
#pragma omp parallel for collapse(3) schedule(static)
        for (int64_t r = 1; r <= K; ++r)
            for (int64_t l = 1; l <= L; ++l)
                for (int32_t a = s.a.lo; a <= s.a.hi; ++a) {
                    const double u = rounded_in_double_build<R>(double(a) - c);
                    const float* plane = work2.data() + ((l - 1) + (r - 1) * L) * Na * Nl;
                    R* out = image + int64_t(a - s.a.lo) + ((l - 1) + (r - 1) * L) * X * Y;
                    for (int32_t b = s.b.lo; b <= s.b.hi; ++b) {
                        const double v = rounded_in_double_build<R>(double(b) - c);
                        R& target = out[int64_t(b - s.b.lo) * X];
                        target = R(0);
                        for (int64_t j = 1; j <= Na; ++j) {
                            const double t = u * double(s.ca[j - 1]) + v * double(s.sa[j - 1]);
                            double value;
                            if (!interpolate<R>(t, c, N, plane + (j - 1), Na, value)) continue;
                            target = stored_as<R>(double(target) + value / double(s.Af));
                        }
                    }
                }
    }
    by_ref::mexPrintf(", DONE.", 7);
}

template void direct_backproject<float>(const float*, const float&, const float&, const float&,
                                        const float&, const float&, const float&, const float&,
                                        const float&, const float&, float*);
template void direct_backproject<double>(const double*, const double&, const double&, const double&,
                                         const double&, const double&, const double&, const double&,
                                         const double&, const double&, double*);

}  // namespace rayfold
