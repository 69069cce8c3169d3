// The matched operator pairs of the modules: R, the forward projector, and
// B, the backprojector it is the transpose of (B = R^T W), run in memory on
// set-ups made once per solve. Single data pairs with rayfold_lut32's
// passes, double data with rayfold_direct64's.
#pragma once

#include "host/host_buffer.h"
#include "project/projector_rays.h"
#include "solvers.h"

namespace rayfold {

// Owns the set-up and the weights the pair refers to; keep it alive while
// the pair is used.
template <class T, class Rays>
struct module_operators {
    Rays rays;
    host::buffer<T> weights;
    operator_pair<T> pair() const;
};

module_operators<float, lut_rays> lut_operators(const lut_parameters& in);
module_operators<double, direct_rays> direct_operators(const direct_parameters<double>& in);

}  // namespace rayfold
