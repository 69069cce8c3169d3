#include "local_maxima.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace rayfold::cli {
namespace {

// The image's full axes and the neighbourhood of a position, worked out once.
struct neighbourhood {
    int d = 0, nb = 0;
    std::vector<long> strides;             // per full axis
    std::vector<std::vector<int>> steps;   // each neighbour's step (-1, 0, 1) per full axis
    std::vector<long> jumps;               // each neighbour's offset from the centre

    explicit neighbourhood(const image_axes& axes) : d(axes.dims()), nb(axes.nb) {
        long stride = 1;
        for (int k = 0; k < d; ++k, stride *= nb) strides.push_back(stride);
        int count = 1;
        for (int k = 0; k < d; ++k) count *= 3;
        for (int code = 0; code < count; ++code) {
            std::vector<int> step(static_cast<size_t>(d));
            long jump = 0;
            for (int k = 0, rest = code; k < d; ++k, rest /= 3) {
                step[size_t(k)] = rest % 3 - 1;
                jump += step[size_t(k)] * strides[size_t(k)];
            }
            if (jump != 0) steps.push_back(step), jumps.push_back(jump);
        }
    }

    // True when no neighbour inside the image holds a larger value; `at`
    // holds the position's zero-based coordinates on the full axes. Most
    // positions fail against a neighbour along an axis, which is tried first.
    template <class T>
    bool no_neighbour_larger(const T* image, size_t offset, const std::array<int, axis_count>& at) const {
        for (int k = 0; k < d; ++k) {
            const size_t stride = size_t(strides[size_t(k)]);
            if (at[size_t(k)] > 0 && image[offset - stride] > image[offset]) return false;
            if (at[size_t(k)] < nb - 1 && image[offset + stride] > image[offset]) return false;
        }
        for (size_t n = 0; n < jumps.size(); ++n) {
            bool inside = true;
            for (int k = 0; k < d && inside; ++k) {
                const int q = at[size_t(k)] + steps[n][size_t(k)];
                inside = q >= 0 && q < nb;
            }
            if (inside && image[size_t(long(offset) + jumps[n])] > image[offset]) return false;
        }
        return true;
    }
};

}  // namespace

std::vector<maximum> local_maxima(const image_view& image, const image_axes& axes, double fraction) {
    std::vector<maximum> found;
    if (image.empty()) return found;
    const neighbourhood around(axes);
    const double threshold = fraction * range_of(image).hi;
    image.visit([&](const auto* data) {
        std::array<int, axis_count> at{};  // the coordinates of i, counted on as i grows
        for (size_t i = 0; i < image.size(); ++i) {
            if (i > 0)
                for (int k = 0; k < around.d && ++at[size_t(k)] == axes.nb; ++k) at[size_t(k)] = 0;
            if (data[i] >= threshold && around.no_neighbour_larger(data, i, at))
                found.push_back({axes.at(i), double(data[i])});
        }
    });
    return found;
}

double distance(const position& a, const position& b) {
    double sum = 0;
    for (int k = 0; k < axis_count; ++k) sum += (a[k] - b[k]) * (a[k] - b[k]);
    return std::sqrt(sum);
}

const maximum* nearest(const std::vector<maximum>& maxima, const position& p) {
    const maximum* best = nullptr;
    for (const maximum& m : maxima)
        if (!best || distance(m.at, p) < distance(best->at, p)) best = &m;
    return best;
}

}  // namespace rayfold::cli
