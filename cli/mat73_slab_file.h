// A MAT file of version 7.3 (HDF5 behind a 512-byte header) holding one
// numeric array, written a slab at a time, so that the array never has to
// be in memory whole. The file is only a MAT file once finish() has written
// its header: a run that stops early leaves no file that loads.
#pragma once

#include "embedded_host.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rayfold::cli {

class mat73_slab_file {
public:
    // Creates `path` for variable `name` of class `id` (double or single) with
    // the host dimensions `dims` (first fastest).
    mat73_slab_file(const std::string& path, const std::string& name, mxClassID id, const std::vector<size_t>& dims);
    ~mat73_slab_file();
    mat73_slab_file(const mat73_slab_file&) = delete;
    mat73_slab_file& operator=(const mat73_slab_file&) = delete;

    // Writes `count` elements at element offset `first` (host order), from
    // `data`. The range must cover whole positions of the slowest dimension
    // longer than 1, as a slab does.
    void write(uint64_t first, uint64_t count, const void* data);

    // Closes the HDF5 structure, then writes the MAT header.
    void finish();

private:
    std::string path_;
    std::vector<unsigned long long> extents_;  // HDF5 order: slowest first
    long long file_ = -1, dataset_ = -1, type_ = -1;
};

}  // namespace rayfold::cli
