#include "local_maxima.h"

#include <algorithm>
#include <cmath>

namespace rayfold::cli {
namespace {

// True when no neighbour of the element at `offset` holds a larger value.
bool no_neighbour_larger(const std::vector<double>& image, const image_axes& axes, size_t offset) {
    const std::vector<int> full = axes.full_axes();
    const position p = axes.at(offset);
    const int d = int(full.size());
    int steps = 1;
    for (int k = 0; k < d; ++k) steps *= 3;
    for (int code = 0; code < steps; ++code) {
        position q = p;
        bool inside = true;
        for (int k = 0, rest = code; k < d; ++k, rest /= 3) {
            q[full[k]] += rest % 3 - 1;
            inside = inside && q[full[k]] >= 1 && q[full[k]] <= axes.nb;
        }
        if (inside && image[axes.offset(q)] > image[offset]) return false;
    }
    return true;
}

}  // namespace

std::vector<maximum> local_maxima(const std::vector<double>& image, const image_axes& axes, double fraction) {
    std::vector<maximum> found;
    if (image.empty()) return found;
    const double threshold = fraction * *std::max_element(image.begin(), image.end());
    for (size_t i = 0; i < image.size(); ++i)
        if (image[i] >= threshold && no_neighbour_larger(image, axes, i)) found.push_back({axes.at(i), image[i]});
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
