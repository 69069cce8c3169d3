/*
 * Backprojects a sinogram in three passes of plain sums, each needing the one before it complete.
 * The angle tables come first; pass 1 then sums over the s angles into work1, pass 2 sums work1
 * over the p angles into work2, and pass 3 sums work2 over the a angles into the image. Where a
 * value is rounded to float and in what order terms are combined is part of the result, so an
 * algebraically equal rewrite can change bits.
 */
#include "reference.h"

#include "scan_types.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

namespace reference {
namespace {

float fl(double x) { return static_cast<float>(x); }

}  // namespace

template <class R>
std::vector<R> direct_backproject(const std::vector<R>& sino, const parameters<R>& in) {
    constexpr bool wide = std::is_same_v<R, double>;  // the 64-bit builds round more intermediates
    // Rounds through float in the double instantiation and does nothing in the float one: 0.1
    // becomes 0.10000000149 for R = double and stays 0.1 for R = float.
    auto narrow_if_wide = [](double x) { return wide ? double(fl(x)) : x; };

    const int Ns = int(in.ns), Na = int(in.na), Np = int(in.np), N = int(in.nb), T = int(in.type);
    const R c = R((N + 1) * 0.5);
    // The centre c is 3.5 for N = 6 and 3 for N = 5; both give mid = 3. An axis the type drops
    // runs over this one index, so its extent below is 1.
    const int mid = int(c);
    const scan_type& p = scan_type_of(T);
    auto lo = [&](const char* axis) { return p.keeps(axis) ? 1 : mid; };
    auto hi = [&](const char* axis) { return p.keeps(axis) ? N : mid; };
    const int m_lo = lo("y1"), m_hi = hi("y1"), s_lo = lo("y2"), s_hi = hi("y2");
    const int b_lo = lo("x3"), b_hi = hi("x3"), a_lo = lo("y3"), a_hi = hi("y3");
    const int K = m_hi - m_lo + 1, L = s_hi - s_lo + 1, X = a_hi - a_lo + 1, Y = b_hi - b_lo + 1;

    const double pi = 4.0 * std::atan(1.0);
    const float h = fl(pi / 2);
    const float Pf = fl(Np), Af = fl(Na), Sf = fl(Ns);
    const float dtheta = fl(pi / Pf), dpsi = fl(pi / Sf);
    const double dphi = pi / Af;
    const double theta0 = start_of<double>(p.p, h, double(h) - double(in.plri));
    const double phi0 = start_of<double>(p.a, h, double(h) - double(in.azii));
    const R psi0 = start_of<R>(p.s, R(h), R(double(h) - double(in.speci)));

    std::vector<float> cp(Np > 0 ? Np : 0), sp(cp.size()), ca(Na > 0 ? Na : 0), sa(ca.size()), cs(Ns > 0 ? Ns : 0),
        ss(cs.size());
    // With an offset input of 0 the start equals h, so the first entries are cos 0 = 1 and sin 0 =
    // 0; later angles step down from the start.
    for (int i = 1; i <= Np; ++i) {
        const double th = narrow_if_wide(theta0 - (i - 1) * double(dtheta));
        cp[i - 1] = fl(std::cos(double(h) - th));
        sp[i - 1] = fl(std::sin(double(h) - th));
    }
    // Unlike the other two families, this one takes the cosine of the angle itself and not of h
    // minus it.
    for (int j = 1; j <= Na; ++j) {
        const double ph = narrow_if_wide(phi0 - (j - 1) * dphi);
        ca[j - 1] = fl(std::cos(ph));
        sa[j - 1] = fl(std::sin(ph));
    }
    for (int k = 1; k <= Ns; ++k) {
        const double ps = narrow_if_wide(double(psi0) - (k - 1) * double(dpsi));
        cs[k - 1] = fl(std::cos(double(h) - ps));
        ss[k - 1] = fl(std::sin(double(h) - ps));
    }

    // Turns an offset t from the centre into a lower sample ib and the weight w of sample ib + 1.
    // With N = 6, Z = 3.5 and t = 1.25, pos is 4.75, so ib = 4 and w = 0.75. Callers read both
    // neighbours, hence ib must lie in 1..N-1.
    auto lookup = [&](double t, double Z, int& ib, double& w) {
        // The negated test refuses a NaN t as well as one at or beyond Z.
        if (!(std::fabs(t) < Z)) return false;
        const double pos = narrow_if_wide(Z + t);
        // Converting a double outside the range of int is undefined, so the range is checked
        // before the cast.
        if (!(pos >= -2147483648.0 && pos < 2147483648.0)) return false;
        ib = int(pos);
        if (ib < 1 || ib > N - 1) return false;
        w = pos - ib;
        return true;
    };

    const size_t np_ = Np > 0 ? Np : 0, na_ = Na > 0 ? Na : 0, ns_ = Ns > 0 ? Ns : 0, n_ = N > 0 ? N : 0;
    // Both work volumes hold float even when R is double, so partial sums lose precision here in
    // either build.
    std::vector<float> work1(np_ * na_ * K * n_);
    auto w1 = [&](int i, int j, int pp, int n) -> float& {
        return work1[(i - 1) + (j - 1) * np_ + (pp - 1) * np_ * na_ + size_t(n - 1) * np_ * na_ * K];
    };
    auto sn = [&](int ib, int k, int j, int i) {
        return sino[(ib - 1) + (k - 1) * n_ + (j - 1) * n_ * ns_ + size_t(i - 1) * n_ * ns_ * na_];
    };
    for (int i = 1; i <= Np; ++i)
        for (int j = 1; j <= Na; ++j)
            for (int m = m_lo; m <= m_hi; ++m) {
                const double u = narrow_if_wide(m - double(c));
                for (int n = 1; n <= N; ++n) {
                    const double v = narrow_if_wide(n - double(c));
                    float& e = w1(i, j, m - m_lo + 1, n);
                    e = 0;
                    for (int k = 1; k <= Ns; ++k) {
                        const double t = v * cs[k - 1] + u * ss[k - 1];
                        int ib;
                        double w;
                        if (!lookup(t, double(in.bin_center), ib, w)) continue;
                        double val = narrow_if_wide((1 - w) * double(sn(ib, k, j, i)) + w * double(sn(ib + 1, k, j, i)));
                        // Dividing each term before weighting it, and multiplying e1 times instead
                        // of calling pow, fixes where the rounding falls.
                        val = val / Sf;
                        for (int e1 = 0; e1 < p.e1; ++e1) val = val * std::fabs(double(cs[k - 1]));
                        e = fl(double(e) + val);
                    }
                }
            }

    std::vector<float> work2(na_ * n_ * L * K);
    auto w2 = [&](int j, int q, int pp, int r) -> float& {
        return work2[(j - 1) + (q - 1) * na_ + (pp - 1) * na_ * n_ + size_t(r - 1) * na_ * n_ * L];
    };
    for (int j = 1; j <= Na; ++j)
        for (int r = 1; r <= K; ++r)
            for (int s = s_lo; s <= s_hi; ++s) {
                const double u = narrow_if_wide(s - double(c));
                for (int q = 1; q <= N; ++q) {
                    const double v = narrow_if_wide(q - double(c));
                    float& e = w2(j, q, s - s_lo + 1, r);
                    e = 0;
                    for (int i = 1; i <= Np; ++i) {
                        const double t = v * cp[i - 1] + u * sp[i - 1];
                        int ib;
                        double w;
                        if (!lookup(t, double(c), ib, w)) continue;
                        // The interpolated value stays in double here, whereas pass 1 narrows it
                        // for R = double.
                        double val = (1 - w) * double(w1(i, j, r, ib)) + w * double(w1(i, j, r, ib + 1));
                        val = val / Pf;
                        for (int e2 = 0; e2 < p.e2; ++e2) val = val * std::fabs(double(cp[i - 1]));
                        e = fl(double(e) + val);
                    }
                }
            }

    std::vector<R> image(size_t(X) * Y * L * K);
    for (int r = 1; r <= K; ++r)
        for (int l = 1; l <= L; ++l)
            for (int a = a_lo; a <= a_hi; ++a) {
                const double u = narrow_if_wide(a - double(c));
                for (int b = b_lo; b <= b_hi; ++b) {
                    const double v = narrow_if_wide(b - double(c));
                    R& e = image[(a - a_lo) + size_t(b - b_lo) * X + size_t(l - 1) * X * Y + size_t(r - 1) * X * Y * L];
                    e = 0;
                    for (int j = 1; j <= Na; ++j) {
                        const double t = u * ca[j - 1] + v * sa[j - 1];
                        int ib;
                        double w;
                        if (!lookup(t, double(c), ib, w)) continue;
                        const double val = (1 - w) * double(w2(j, ib, l, r)) + w * double(w2(j, ib + 1, l, r));
                        // The sum is rounded to R at each step, so a double image keeps double
                        // sums.
                        e = R(double(e) + val / Af);
                    }
                }
            }
    return image;
}

template std::vector<float> direct_backproject(const std::vector<float>&, const parameters<float>&);
template std::vector<double> direct_backproject(const std::vector<double>&, const parameters<double>&);

}  // namespace reference
