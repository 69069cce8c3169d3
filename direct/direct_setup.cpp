/*
 * Turns a call's scalars into the counts, image ranges, divisors and angle tables that the direct
 * passes read. The counts come first, because table lengths, ranges and steps all derive from
 * them. The arithmetic runs in double and is rounded only at chosen points, some of them for one
 * build alone, so moving a rounding changes the tables.
 */
#include "direct_setup.h"

#include "common/narrowing.h"
#include "direct_rounding.h"

#include <cmath>

namespace rayfold {
namespace {

double start_angle(start_kind kind, double h, double offset_start) {
    switch (kind) {
    case start_kind::half_pi: return h;
    case start_kind::zero: return 0.0;
    default: return offset_start;
    }
}

// The p and s families tabulate the cosine and sine of h minus each angle.
template <class R>
void fill_turned(int32_t n, double start, double step, double h, host::buffer<float>& cosines,
                 host::buffer<float>& sines) {
    for (int32_t i = 1; i <= n; ++i) {
        // With start equal to h the first angle cancels exactly, giving cosine 1 and sine 0.
        const double angle = rounded_in_double_build<R>(start - double(i - 1) * step);
        cosines[i - 1] = fl(std::cos(h - angle));
        sines[i - 1] = fl(std::sin(h - angle));
    }
}

}  // namespace

template <class R>
direct_setup<R> set_up_direct(const direct_parameters<R>& in) {
    direct_setup<R> s{};
    s.Ns = trunc_i32(in.ns);
    s.Na = trunc_i32(in.na);
    s.Np = trunc_i32(in.np);
    // A negative count gives an empty table, and the filling loops then do not run.
    s.cs = host::buffer<float>(s.Ns > 0 ? s.Ns : 0);
    s.ss = host::buffer<float>(s.Ns > 0 ? s.Ns : 0);
    s.ca = host::buffer<float>(s.Na > 0 ? s.Na : 0);
    s.sa = host::buffer<float>(s.Na > 0 ? s.Na : 0);
    s.cp = host::buffer<float>(s.Np > 0 ? s.Np : 0);
    s.sp = host::buffer<float>(s.Np > 0 ? s.Np : 0);

    s.N = trunc_i32(in.nb);
    s.T = trunc_i32(in.type);
    // For N = 4 the centre is 2.5 and mid is 2; for N = 5 both are 3.
    s.c = stored_as<R>((double(s.N) + 1.0) * 0.5);
    s.mid = trunc_i32(s.c);
    const scan_preset& p = *find_scan_preset(s.T);
    const image_ranges r = ranges_of(p, s.N, s.mid);
    s.m = r.y1;
    s.s = r.y2;
    s.b = r.x3;
    s.a = r.y3;
    s.e1 = p.e1;
    s.e2 = p.e2;

    const double pi = 4.0 * std::atan(1.0);
    const double h = fl(pi / 2.0);
    s.Pf = fl(double(s.Np));
    s.Af = fl(double(s.Na));
    s.Sf = fl(double(s.Ns));
    const double step_theta = fl(pi / double(s.Pf));
    // Unlike the other two steps, this one stays in double.
    const double step_phi = pi / double(s.Af);
    const double step_psi = fl(pi / double(s.Sf));

    const double theta0 = start_angle(p.start_p, h, h - double(in.plri));
    const double phi0 = start_angle(p.start_a, h, h - double(in.azii));
    // Only this start is rounded to R, which matters in the single build.
    const double psi0 = start_angle(p.start_s, h, stored_as<R>(h - double(in.speci)));

    fill_turned<R>(s.Np, theta0, step_theta, h, s.cp, s.sp);
    // This family tabulates the angle itself, not h minus it.
    for (int32_t j = 1; j <= s.Na; ++j) {
        const double angle = rounded_in_double_build<R>(phi0 - double(j - 1) * step_phi);
        s.ca[j - 1] = fl(std::cos(angle));
        s.sa[j - 1] = fl(std::sin(angle));
    }
    fill_turned<R>(s.Ns, psi0, step_psi, h, s.cs, s.ss);
    return s;
}

template direct_setup<float> set_up_direct(const direct_parameters<float>&);
template direct_setup<double> set_up_direct(const direct_parameters<double>&);

}  // namespace rayfold
