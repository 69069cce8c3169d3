// The lookup-table backprojector: three table-driven passes, one per angle
// family, from the sinogram to the image.
#pragma once

namespace rayfold {

// sino holds nb*ns*na*np values (bin fastest, p angle slowest); image has
// room for the n_y3*n_x3*n_y2*n_y1 values of the type's preset, y3 fastest.
// The nine scalars are as the gateway read them; the type must have a preset.
void backproject_three_pass(const float* sino, float np, float na, float ns, float plri, float azii,
                            float speci, float nb, float bin_center, float type, float* image);

}  // namespace rayfold
