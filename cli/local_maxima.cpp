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

    // True when no neighbour inside the image holds a larger value.
    bool no_neighbour_larger(const std::vector<double>& image, size_t offset) const {
        std::array<int, axis_count> at{};
        for (int k = 0; k < d; ++k) at[size_t(k)] = int((offset / size_t(strides[size_t(k)])) % size_t(nb));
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

std::vector<maximum> local_maxima(const std::vector<double>& image, const image_axes& axes, double fraction) {
    std::vector<maximum> found;
    if (image.empty()) return found;
    const neighbourhood around(axes);
    const double threshold = fraction * *std::max_element(image.begin(), image.end());
    for (size_t i = 0; i < image.size(); ++i)
        if (image[i] >= threshold && around.no_neighbour_larger(image, i)) found.push_back({axes.at(i), image[i]});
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
