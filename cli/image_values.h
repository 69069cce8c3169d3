// A module's output as numbers, and the axes it is laid out on.
#pragma once

#include "embedded_host.h"
#include "image_axes.h"

#include <cstddef>
#include <vector>

namespace rayfold::cli {

// The values of a single or double image, read where they lie: an image of
// gigabytes is analysed and drawn without a copy.
class image_view {
public:
    explicit image_view(const mxArray* image);
    image_view(const std::vector<double>& values) : wide_(values.data()), size_(values.size()) {}  // NOLINT: implicit

    double operator[](size_t i) const { return single_ ? double(single_[i]) : wide_[i]; }
    // Calls f with the data as they are stored (const float* or const double*),
    // so that a loop over all of them is made once for each width.
    template <class F>
    decltype(auto) visit(F&& f) const { return single_ ? f(single_) : f(wide_); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    const float* single_ = nullptr;
    const double* wide_ = nullptr;
    size_t size_ = 0;
};

// The smallest and largest value; 0 and 0 for an empty image.
struct value_range {
    double lo = 0, hi = 0;
};
value_range range_of(const image_view& image);

// The axes of the image a call with these type and nb values returns.
image_axes axes_of_call(double type, double nb);

}  // namespace rayfold::cli
