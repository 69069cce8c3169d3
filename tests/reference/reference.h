// Plain loop nests that follow the backprojectors' definitions literally,
// one scalar at a time: the oracle for the fast modules and the baseline of
// the benchmark. They need no host, print nothing and check nothing: the
// inputs must be valid (a type with a preset, counts the gateway admits).
#pragma once

#include <vector>

namespace reference {

// The nine scalars as the gateway hands them to the core, in R.
template <class R>
struct parameters {
    R np, na, ns, plri, azii, speci, nb, bin_center, type;
};

// rayfold_lut32: the image in the lookup-table element order.
std::vector<float> lut_backproject(const std::vector<float>& sino, const parameters<float>& p);

// The direct modules: R = double for rayfold_direct64 (and _legacy), float for rayfold_direct32.
template <class R>
std::vector<R> direct_backproject(const std::vector<R>& sino, const parameters<R>& p);

}  // namespace reference
