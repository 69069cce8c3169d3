// Local maxima of a reconstructed image, and the maximum nearest a point:
// how the demo and the tests tell whether blobs came back where they were.
#pragma once

#include "image_axes.h"
#include "image_values.h"

#include <vector>

namespace rayfold::cli {

struct maximum {
    position at;
    double value;
};

// Positions that no neighbour (the 3^D - 1 around, inside the image)
// exceeds and whose value is at least `fraction` of the image's largest.
// Values are in storage order (image_axes::at).
std::vector<maximum> local_maxima(const image_view& image, const image_axes& axes, double fraction);

double distance(const position& a, const position& b);

// The maximum nearest p; null when there is none.
const maximum* nearest(const std::vector<maximum>& maxima, const position& p);

}  // namespace rayfold::cli
