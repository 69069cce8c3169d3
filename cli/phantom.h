// The analytic sinogram of isotropic Gaussian blobs, in the geometry the
// modules backproject. For angles (s, a, p) a point at image position
// (y3, x3, y2, y1) falls at the bin coordinate
//   bin_center + cs*cp*sa*(x3 - c) + cs*cp*ca*(y3 - c) + cs*sp*(y2 - c) + ss*(y1 - c)
// with c = (nb + 1) / 2. That direction is a unit vector, so a blob of width
// sigma projects to a 1-D Gaussian of the same sigma. The sinogram value of
// a blob at bin b is amplitude * exp(-(b - coord)^2 / (2 sigma^2)): the
// amplitude is the peak of every projection, not the blob's own peak
// (no line-integral normalisation).
#pragma once

#include "image_axes.h"

#include <vector>

namespace rayfold::cli {

// The nine scalar inputs of a module call, with whole counts.
struct scan {
    int np = 1, na = 1, ns = 1;
    double plri = 0, azii = 0, speci = 0;
    int nb = 32;
    double bin_center = 16.5;
    int type = 1;
};

struct blob {
    position centre;  // y3, x3, y2, y1; collapsed axes belong at mid
    double sigma = 1;
    double amplitude = 1;
};

// What a blob's amplitude means.
enum class blob_units {
    projection_peak,  // the peak of every projection
    physical,         // the peak of the blob itself; projections are hyperplane integrals
};

// The peak of every projection of `g` in a scan of `dims` image axes.
double projection_peak(const blob& g, int dims, blob_units units);

// The object the blobs make, at image position p (on the type's full axes):
// the value a reconstruction that inverts the transform gives there.
double object_value(const std::vector<blob>& blobs, const position& p, const image_axes& axes, blob_units units);

// The angles of each family in radians, exact in double, as the type's
// scan preset starts them.
std::vector<double> p_angles(const scan& s);
std::vector<double> a_angles(const scan& s);
std::vector<double> s_angles(const scan& s);

// nb*ns*na*np values, bin fastest, then s, a and p.
std::vector<double> blob_sinogram(const scan& s, const std::vector<blob>& blobs,
                                  blob_units units = blob_units::projection_peak);

}  // namespace rayfold::cli
