// A module's output as numbers, and the axes it is laid out on.
#pragma once

#include "embedded_host.h"
#include "image_axes.h"

#include <vector>

namespace rayfold::cli {

// The values of a single or double array, widened to double.
std::vector<double> image_values(const mxArray* image);

// The axes of the image a call with these type and nb values returns.
image_axes axes_of_call(double type, double nb);

}  // namespace rayfold::cli
