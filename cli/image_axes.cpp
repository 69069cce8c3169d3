/*
 * Converts between positions on four axes and offsets into an image that stores only the full
 * ones. Everything here walks the axes in enum order, which fixes the memory layout.
 */
#include "image_axes.h"

#include "lut/scan_preset.h"

#include <stdexcept>

namespace rayfold::cli {

const char* axis_name(int a) {
    static const char* names[axis_count] = {"y3", "x3", "y2", "y1"};
    return names[a];
}

std::vector<int> image_axes::full_axes() const {
    std::vector<int> axes;
    for (int a = 0; a < axis_count; ++a)
        if (full[a]) axes.push_back(a);
    return axes;
}

size_t image_axes::element_count() const {
    size_t n = 1;
    for (int i = 0; i < dims(); ++i) n *= size_t(nb);
    return n;
}

size_t image_axes::offset(const position& p) const {
    size_t offset = 0, stride = 1;
    for (int a : full_axes()) {
        // For nb 32 and positions 24, 16, 18 on three full axes: 23 + 15 * 32 + 17 * 1024 = 17911.
        offset += (size_t(p[a]) - 1) * stride;
        stride *= size_t(nb);
    }
    return offset;
}

// The inverse of offset: 17911 gives remainders 23, 15 and 17, hence 24, 16, 18.
position image_axes::at(size_t offset) const {
    position p;
    p.fill(mid);
    for (int a : full_axes()) {
        p[a] = double(offset % size_t(nb) + 1);
        offset /= size_t(nb);
    }
    return p;
}

std::string image_axes::shape_text() const {
    std::string text;
    for (int i = 0; i < dims(); ++i) text += (i ? "x" : "") + std::to_string(nb);
    return text;
}

image_axes axes_for_type(int type, int nb) {
    const scan_preset* preset = find_scan_preset(type);
    if (!preset) throw std::invalid_argument("type " + std::to_string(type) + " has no scan preset (use 1-7 or 14)");
    image_axes axes;
    axes.nb = nb;
    axes.mid = (nb + 1) / 2;
    // Must keep the order of enum axis, which indexes this array.
    axes.full = {preset->y3_full, preset->x3_full, preset->y2_full, preset->y1_full};
    return axes;
}

}  // namespace rayfold::cli
