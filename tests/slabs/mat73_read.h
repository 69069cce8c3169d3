// Reading back the one array of a version 7.3 MAT file, as a test sees it:
// host dimensions, class, raw bytes, and whether the MAT header is there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace slab_tests {

struct mat73_array {
    std::vector<size_t> dims;  // first fastest
    std::string matlab_class;  // its MATLAB_class attribute
    std::vector<unsigned char> bytes;
};

mat73_array read_mat73(const std::string& path, const std::string& name = "image");

// The first bytes name the file a version 7.3 MAT file.
bool has_mat73_header(const std::string& path);

}  // namespace slab_tests
