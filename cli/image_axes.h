// The image axes of a scan type: y3, x3, y2, y1 (the storage order, fastest
// first), each either full (1..nb) or collapsed to the centre position mid.
// Only full axes are dimensions of the image the modules return.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace rayfold::cli {

enum axis { y3, x3, y2, y1 };
inline constexpr int axis_count = 4;

const char* axis_name(int a);

// A 1-based image position on all four axes, indexed by axis.
using position = std::array<double, axis_count>;

struct image_axes {
    int nb = 0;
    int mid = 0;                       // floor((nb + 1) / 2), where a collapsed axis sits
    std::array<bool, axis_count> full{};

    std::vector<int> full_axes() const;  // the image's dimensions, fastest first
    int dims() const { return int(full_axes().size()); }
    size_t element_count() const;
    size_t offset(const position& p) const;  // p holds whole positions; collapsed axes ignored
    position at(size_t offset) const;        // collapsed axes at mid
    std::string shape_text() const;          // "32x32x32"
};

// The axes of a type with a scan preset; throws std::invalid_argument otherwise.
image_axes axes_for_type(int type, int nb);

}  // namespace rayfold::cli
