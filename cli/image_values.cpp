#include "image_values.h"

#include <cmath>

namespace rayfold::cli {

std::vector<double> image_values(const mxArray* image) {
    std::vector<double> v(mxGetNumberOfElements(image));
    const bool single = mxGetClassID(image) == mxSINGLE_CLASS;
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = single ? double(embedded::data<float>(image)[i]) : embedded::data<double>(image)[i];
    return v;
}

image_axes axes_of_call(double type, double nb) { return axes_for_type(int(std::floor(type)), int(std::floor(nb))); }

}  // namespace rayfold::cli
