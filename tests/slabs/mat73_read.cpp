/*
 * Copies one dataset of an HDF5 file into memory with its extents, raw bytes and class name, and
 * separately checks the MAT header at the start of a file.
 */
#include "mat73_read.h"

#include <hdf5.h>

#include <fstream>
#include <stdexcept>

namespace slab_tests {

mat73_array read_mat73(const std::string& path, const std::string& name) {
    mat73_array a;
    const hid_t file = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
    if (file < 0) throw std::runtime_error("cannot open " + path);
    const hid_t dataset = H5Dopen2(file, name.c_str(), H5P_DEFAULT);
    const hid_t space = H5Dget_space(dataset);
    std::vector<hsize_t> extents(size_t(H5Sget_simple_extent_ndims(space)));
    H5Sget_simple_extent_dims(space, extents.data(), nullptr);
    // HDF5 lists the slowest extent first, so stored extents {4, 3, 2} become dims {2, 3, 4}.
    a.dims.assign(extents.rbegin(), extents.rend());
    const hid_t type = H5Dget_type(dataset);
    hsize_t count = 1;
    for (hsize_t e : extents) count *= e;
    a.bytes.resize(size_t(count) * H5Tget_size(type));
    // Reading with the dataset's own type asks for no conversion, so the bytes arrive as stored.
    H5Dread(dataset, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, a.bytes.data());
    if (H5Aexists(dataset, "MATLAB_class") > 0) {
        const hid_t attribute = H5Aopen(dataset, "MATLAB_class", H5P_DEFAULT);
        const hid_t text = H5Aget_type(attribute);
        std::string value(H5Tget_size(text), '\0');
        H5Aread(attribute, text, value.data());
        // Going through c_str cuts the text at its first null, which drops any padding.
        a.matlab_class = value.c_str();
        H5Tclose(text);
        H5Aclose(attribute);
    }
    H5Tclose(type);
    H5Sclose(space);
    H5Dclose(dataset);
    H5Fclose(file);
    return a;
}

bool has_mat73_header(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Zero filling makes a file shorter than 128 bytes fail the test of the last two bytes.
    char start[128] = {};
    in.read(start, sizeof start);
    return std::string(start, 19) == "MATLAB 7.3 MAT-file" && start[126] == 'I' && start[127] == 'M';
}

}  // namespace slab_tests
