// The direct passes divide every term by its family's angle count. Where
// the count is a power of two, 2^k, its reciprocal 2^-k is exact, and x *
// 2^-k is the same double as x / 2^k for every x (both are x * 2^-k rounded
// once; a NaN, an infinity or a zero comes out the same too): the product
// is several times cheaper than the quotient in vector registers.
#pragma once

#include <cmath>

namespace rayfold {

struct by_division {
    double divisor;
    double operator()(double x) const { return x / divisor; }
};

struct by_exact_reciprocal {
    double reciprocal;
    double operator()(double x) const { return x * reciprocal; }
};

// Whether d is 2^k with 2^-k a normal double.
inline bool exact_reciprocal(double d) {
    int exponent = 0;
    return d > 0 && std::frexp(d, &exponent) == 0.5 && exponent <= 1022;
}

// Calls body with the cheapest exact division by d.
template <class Body>
inline void with_division_by(double d, Body&& body) {
    if (exact_reciprocal(d)) body(by_exact_reciprocal{1.0 / d});
    else body(by_division{d});
}

}  // namespace rayfold
