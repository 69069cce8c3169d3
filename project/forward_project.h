// The forward projector R: from an image to the projections it gives, in
// the geometry of one backprojector. Each backprojector is B = R^T W, the
// transpose of R after the diagonal data weight
//   W(s, a, p) = ws(s) * wp(p) / (ns * np * na),
// ws and wp the angle weights of its first two passes (|cos|^e1, |cos|^e2
// of its own tables); so <B y, x> = <W y, R x> for all x and y.
#pragma once

#include "projector_rays.h"

namespace rayfold {

// sino: nb*ns*na*np values, bin fastest, then s, a and p; image in the
// modules' element order. T is float with lut_rays, double with direct_rays.
template <class T, class Rays>
void forward_project(const Rays& rays, const T* image, T* sino);

// W(s, a, p) at s + a*ns + p*ns*na, ns*na*np values.
template <class T, class Rays>
void data_weights(const Rays& rays, T* weights);

// The largest number of bytes a forward projection holds at once beside
// its image and data (its work volumes, per-thread strips and sums).
double forward_project_work_bytes(const scan_extents<double>& e, int element_bytes, int threads);

}  // namespace rayfold
