// The direct backprojector: three passes that compute each ray's bin and
// weight where they use it. One body for both float types R: double in
// rayfold_direct64 and rayfold_direct64_legacy, float in rayfold_direct32.
#pragma once

namespace rayfold {

// sino holds N*Ns*Na*Np values of R (bin fastest, np angle slowest); image
// has room for the X*Y*L*K values of the type's preset. The scalars are as
// the gateway read them; the type must have a preset.
template <class R>
void direct_backproject(const R* sino, const R& np, const R& na, const R& ns, const R& plri,
                        const R& azii, const R& speci, const R& nb, const R& bin_center, const R& type,
                        R* image);

}  // namespace rayfold
