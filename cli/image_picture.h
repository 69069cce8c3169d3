// A picture of a reconstructed image: the image itself when it is 2-D; for
// 3-D and 4-D a montage of 2-D slices along every pair of full axes. Given
// points (where blobs were placed), each row of panels cuts through one
// point, the other axes held at its position, and every point that lies in
// a panel is marked there with a ring; given none, one row of central
// slices (the other axes at mid). Each panel names its two axes and their
// ends, 1 and nb; its rows follow the pair's faster axis, as Octave shows a
// matrix. One grey scale for all panels, the smallest value black and the
// largest white, shown beside them with the range.
#pragma once

#include "image_axes.h"
#include "image_values.h"

#include <string>
#include <vector>

namespace rayfold::cli {

void write_image_png(const std::string& path, const image_view& values, const image_axes& axes,
                     const std::string& title, const std::vector<position>& through = {});

struct titled_image {
    image_view values;
    std::string title;
};

// Several images of the same axes side by side, each with its own grey scale.
void write_images_png(const std::string& path, const std::vector<titled_image>& images, const image_axes& axes,
                      const std::vector<position>& through = {});

}  // namespace rayfold::cli
