/*
 * Wraps a host array's single or double data for reading, finds its smallest and largest value,
 * and turns a call's type and nb into image axes.
 */
#include "image_values.h"

#include <algorithm>
#include <cmath>

namespace rayfold::cli {

image_view::image_view(const mxArray* image) : size_(mxGetNumberOfElements(image)) {
    if (mxGetClassID(image) == mxSINGLE_CLASS) single_ = embedded::data<float>(image);
    else wide_ = embedded::data<double>(image);
}

value_range range_of(const image_view& image) {
    if (image.empty()) return {};
    return image.visit([&](const auto* data) {
        auto lo = data[0], hi = data[0];
        // The loop starts at 1 because data[0] seeds both ends.
        for (size_t i = 1; i < image.size(); ++i) {
            lo = std::min(lo, data[i]);
            hi = std::max(hi, data[i]);
        }
        return value_range{double(lo), double(hi)};
    });
}

// Fractions round down: nb 32.7 counts as 32.
image_axes axes_of_call(double type, double nb) { return axes_for_type(int(std::floor(type)), int(std::floor(nb))); }

}  // namespace rayfold::cli
