// Which two projections may share one complex transform. Projections x and
// y packed as x + i y come back from a real, even response as the result of
// x in the real part and that of y in the imaginary part, but every rounding
// on the way is relative to the pair: the error bound of a transform, some
// multiple of epsilon log(n) |x| for x alone (|x|: the length of the
// projection, the square root of its sum of squares), holds with
// sqrt(|x|^2 + |y|^2) in place of |x|. Only projections whose lengths lie
// within a factor 2 of each other share a transform, so that bound grows by
// at most sqrt(5) = 2.24 (measured: a shared result differs from the result
// alone by at most 3 epsilon times its largest value). A NaN or an infinity
// in either, a length too small for the transforms to stay clear of
// underflow, or one large enough to overflow them sends both through the
// real transforms alone: then nothing of one reaches the other.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace rayfold {

// |p|^2 in double, in eight running sums (short chains of additions, which
// vector registers take side by side) always added up in the same order; not
// finite when a value is a NaN or an infinity, or too large to square. A
// float's square is exact in double.
template <class R>
double squared_length(const R* p, int nb) {
    double sum[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int i = 0;
    for (; i + 8 <= nb; i += 8)
        for (int l = 0; l < 8; ++l) sum[l] += double(p[i + l]) * double(p[i + l]);
    for (; i < nb; ++i) sum[0] += double(p[i]) * double(p[i]);
    return ((sum[0] + sum[1]) + (sum[2] + sum[3])) + ((sum[4] + sum[5]) + (sum[6] + sum[7]));
}

// Whether projections of nb bins whose squared lengths are a and b share a
// transform. With L the longer length, the forward transform's values (and
// the partial sums on the way) are sums of at most nb packed values times
// unit twiddles: at most sqrt(nb) |z| <= sqrt(2 nb) L in modulus. The
// response is at most (pi/2)^(D-1) / n < 4 / n, so the inverse's sums of n
// products stay below 4 sqrt(2 nb) L too. L at most R's largest value over
// 16 sqrt(nb) keeps that below half of it. The smallest length, sqrt(min /
// epsilon) of R, keeps the roundings of the transforms far above R's
// smallest normal number. Every comparison with a NaN is false: such pairs
// go alone.
template <class R>
bool share_transform(double a, double b, int nb) {
    const double smallest = double(std::numeric_limits<R>::min()) / double(std::numeric_limits<R>::epsilon());
    const double root = double(std::numeric_limits<R>::max()) / (16.0 * std::sqrt(double(nb)));
    // For double any finite sum of squares is small enough; an infinite one is not.
    const double largest = std::min(root * root, std::numeric_limits<double>::max());
    return a >= smallest && b >= smallest && a <= largest && b <= largest && a <= 4.0 * b && b <= 4.0 * a;
}

}  // namespace rayfold
