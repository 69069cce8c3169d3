// rayfold_filter called from the command line, before a module runs:
// g = rayfold_filter(sino, nb, type, window), sino taken first in the class
// the module computes in (single or double) when it is stored in the other
// one, as rayfold_reconstruct does in Octave.
#pragma once

#include "embedded_host.h"

#include <string>

namespace rayfold::cli {

// Throws std::runtime_error with the filter's message when it refuses.
embedded::array_ptr filter_sinogram(const std::string& module_folder, const mxArray* sino, const mxArray* nb,
                                    const mxArray* type, const std::string& window, mxClassID module_class);

}  // namespace rayfold::cli
