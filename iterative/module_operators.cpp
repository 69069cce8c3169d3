/*
 * Builds the float and double operator sets the solvers run on: a factory makes the rays and fills
 * the weights from them, and pair() then wraps projection and backprojection of those rays as two
 * callables. The ray type selects the backprojection passes.
 */
#include "module_operators.h"

#include "direct/direct_backproject.h"
#include "lut/backproject_three_pass.h"
#include "project/forward_project.h"

namespace rayfold {
namespace {

const auto no_text = [](int) {};

void backproject(const lut_rays& r, const float* data, float* image) {
    run_lut_passes(r.s, data, r.bin_center, image, no_text);
}

void backproject(const direct_rays& r, const double* data, double* image) {
    run_direct_passes<double>(r.s, data, r.bin_center, image, no_text);
}

template <class T, class Rays>
module_operators<T, Rays> operators_of(Rays&& rays) {
    // Read before rays is moved from; after the move only m.rays is valid.
    const pass_shape e = rays.extents();
    module_operators<T, Rays> m{std::move(rays), host::buffer<T>(size_t(e.ns * e.na * e.np))};
    data_weights(m.rays, m.weights.data());
    return m;
}

}  // namespace

template <class T, class Rays>
operator_pair<T> module_operators<T, Rays>::pair() const {
    const pass_shape e = rays.extents();
    // The callables keep this address, so moving the struct after pair() would leave them pointing
    // at the old rays.
    const Rays* r = &rays;
    return {e.image(), data_size(e), e.nb, weights.data(),
            [r](const T* image, T* data) { forward_project(*r, image, data); },
            [r](const T* data, T* image) { backproject(*r, data, image); }};
}

module_operators<float, lut_rays> lut_operators(const lut_parameters& in) {
    return operators_of<float>(make_lut_rays(in));
}

module_operators<double, direct_rays> direct_operators(const direct_parameters<double>& in) {
    return operators_of<double>(make_direct_rays(in));
}

template struct module_operators<float, lut_rays>;
template struct module_operators<double, direct_rays>;

}  // namespace rayfold
