#include "mat73_slab_file.h"

#include <hdf5.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <type_traits>

static_assert(std::is_same_v<hid_t, int64_t>, "HDF5 handles are held as 64-bit integers");

namespace rayfold::cli {
namespace {

constexpr hsize_t header_bytes = 512;  // the user block that MAT readers look for before the HDF5 data

std::runtime_error failure(const std::string& what, const std::string& path) {
    return std::runtime_error("cannot " + what + " " + path + " (HDF5)");
}

// 116 bytes of text, 8 of subsystem offset, the version 0x0200 and the
// byte-order mark, in a block that is otherwise zero.
void write_header(const std::string& path) {
    char header[128];
    std::memset(header, ' ', sizeof header);
    char text[117];
    const std::time_t now = std::time(nullptr);
    char when[64];
    std::strftime(when, sizeof when, "%a %b %d %H:%M:%S %Y", std::localtime(&now));
    const int n = std::snprintf(text, sizeof text, "MATLAB 7.3 MAT-file, Platform: GLNXA64, Created on: %s HDF5 schema 1.00 .", when);
    std::memcpy(header, text, size_t(n < 116 ? n : 116));
    const uint16_t version = 0x0200;
    std::memcpy(header + 124, &version, 2);
    std::memcpy(header + 126, "IM", 2);
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    bool ok = f && std::fwrite(header, 1, sizeof header, f) == sizeof header;
    if (f) ok = (std::fflush(f) == 0) && ok;
    if (f) ok = (std::fclose(f) == 0) && ok;
    if (!ok) throw std::runtime_error("cannot write the MAT header of " + path);
}

void set_class_attribute(hid_t dataset, const char* name) {
    const hid_t text = H5Tcopy(H5T_C_S1);
    H5Tset_size(text, std::strlen(name));
    H5Tset_strpad(text, H5T_STR_NULLTERM);
    const hid_t space = H5Screate(H5S_SCALAR);
    const hid_t attribute = H5Acreate2(dataset, "MATLAB_class", text, space, H5P_DEFAULT, H5P_DEFAULT);
    const herr_t written = attribute < 0 ? -1 : H5Awrite(attribute, text, name);
    if (attribute >= 0) H5Aclose(attribute);
    H5Sclose(space);
    H5Tclose(text);
    if (written < 0) throw std::runtime_error("cannot mark the class of the MAT variable");
}

}  // namespace

mat73_slab_file::mat73_slab_file(const std::string& path, const std::string& name, mxClassID id,
                                 const std::vector<size_t>& dims)
    : path_(path), extents_(dims.rbegin(), dims.rend()) {
    if (id != mxDOUBLE_CLASS && id != mxSINGLE_CLASS) throw std::runtime_error("only double and single slabs are written");
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);  // failures are reported here, not printed by the library
    const hid_t create = H5Pcreate(H5P_FILE_CREATE);
    H5Pset_userblock(create, header_bytes);
    file_ = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, create, H5P_DEFAULT);
    H5Pclose(create);
    if (file_ < 0) throw failure("create", path);

    type_ = H5Tcopy(id == mxDOUBLE_CLASS ? H5T_NATIVE_DOUBLE : H5T_NATIVE_FLOAT);
    const hid_t space = H5Screate_simple(int(extents_.size()), extents_.data(), nullptr);
    const hid_t layout = H5Pcreate(H5P_DATASET_CREATE);
    H5Pset_fill_time(layout, H5D_FILL_TIME_NEVER);  // every element is written by a slab
    dataset_ = H5Dcreate2(file_, name.c_str(), type_, space, H5P_DEFAULT, layout, H5P_DEFAULT);
    H5Pclose(layout);
    H5Sclose(space);
    if (dataset_ < 0) {
        H5Tclose(type_);
        H5Fclose(file_);
        throw failure("create a variable in", path);
    }
    try {
        set_class_attribute(dataset_, id == mxDOUBLE_CLASS ? "double" : "single");
    } catch (...) {
        H5Dclose(dataset_);
        H5Tclose(type_);
        H5Fclose(file_);
        throw;
    }
}

mat73_slab_file::~mat73_slab_file() {
    if (dataset_ >= 0) H5Dclose(dataset_);
    if (type_ >= 0) H5Tclose(type_);
    if (file_ >= 0) H5Fclose(file_);
}

void mat73_slab_file::write(uint64_t first, uint64_t count, const void* data) {
    if (count == 0) return;
    // In HDF5 order the host's slowest dimension comes first. The slab runs
    // along the first extent longer than 1 and covers every later one whole.
    size_t axis = 0;
    while (axis + 1 < extents_.size() && extents_[axis] == 1) ++axis;
    hsize_t inner = 1;
    for (size_t k = axis + 1; k < extents_.size(); ++k) inner *= extents_[k];
    if (first % inner != 0 || count % inner != 0) throw std::logic_error("a slab must cover whole positions");
    std::vector<hsize_t> start(extents_.size(), 0), extent(extents_.begin(), extents_.end());
    for (size_t k = 0; k < axis; ++k) extent[k] = 1;
    start[axis] = first / inner;
    extent[axis] = count / inner;

    // The memory holds the slab in the shape of its selection, so that HDF5
    // copies it as one block rather than element by element.
    const hid_t file_space = H5Dget_space(dataset_);
    const hid_t memory_space = H5Screate_simple(int(extent.size()), extent.data(), nullptr);
    herr_t status = H5Sselect_hyperslab(file_space, H5S_SELECT_SET, start.data(), nullptr, extent.data(), nullptr);
    if (status >= 0) status = H5Dwrite(dataset_, type_, memory_space, file_space, H5P_DEFAULT, data);
    H5Sclose(memory_space);
    H5Sclose(file_space);
    if (status < 0) throw failure("write a slab to", path_);
}

void mat73_slab_file::finish() {
    herr_t status = H5Dclose(dataset_);
    dataset_ = -1;
    H5Tclose(type_);
    type_ = -1;
    status = H5Fclose(file_) < 0 ? -1 : status;
    file_ = -1;
    if (status < 0) throw failure("complete", path_);
    write_header(path_);
}

}  // namespace rayfold::cli
