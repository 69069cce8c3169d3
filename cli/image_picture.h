// A picture of a reconstructed image: the image itself when it is 2-D; for
// 3-D and 4-D a labelled montage of the central 2-D slice through every
// pair of axes (the other axes at mid). One grey scale for all panels, the
// image's smallest value black and its largest white, shown beside them
// with the range. A panel's rows follow the pair's faster axis, as Octave
// shows a matrix.
#pragma once

#include "image_axes.h"

#include <string>
#include <vector>

namespace rayfold::cli {

void write_image_png(const std::string& path, const std::vector<double>& values, const image_axes& axes,
                     const std::string& title);

}  // namespace rayfold::cli
