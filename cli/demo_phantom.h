// The phantom the demo and "rayfold phantom" use unless told otherwise:
// three well-separated blobs and the angle counts that suit the type.
#pragma once

#include "phantom.h"

namespace rayfold::cli {

// Counts of angles asked for; 0 leaves the default.
struct angle_request {
    int per_family = 0;  // each family the type does not pin to a fixed start
    int np = 0, na = 0, ns = 0;
};

// A family whose start the type fixes (pi/2 or 0) needs one angle: its axis
// is collapsed. The others get the requested count, by default 8, or 32 for
// a 2-D type, whose one free family is all the data there is. Offsets 0,
// bin_center (nb + 1) / 2.
scan demo_scan(int type, int nb, const angle_request& request);

// Three blobs at whole positions on the full axes, 0.45 * nb / 2 or less
// from the centre, so that every projection lies on the detector; collapsed
// axes at mid. Width nb / 24 (at least 1), projection peak 1.
std::vector<blob> demo_blobs(const image_axes& axes);

}  // namespace rayfold::cli
