// A module call computed a slab at a time, each slab written into the output
// file (MAT 7.3) as soon as it is done, so that the image never has to be in
// memory whole. Shared by "rayfold run --memory" and rayfold-mpi.
#pragma once

#include "common/slab_plan.h"
#include "embedded_host.h"
#include "slab_schedule.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace rayfold::cli {

// Bytes of one element of a numeric class.
double element_bytes(mxClassID id);

// Bytes of the inputs as held by the program.
double input_bytes(const std::vector<const mxArray*>& inputs);

// A buffer for one slab of the widest width, its memory taken only as it is written.
struct slab_buffer {
    slab_buffer(const slab_plan& plan, int64_t width)
        : bytes_per_position(size_t(plan.elements_per_position) * plan.element_bytes()),
          data(new char[bytes_per_position * size_t(width)]) {}
    size_t bytes(const slab_range& r) const { return bytes_per_position * size_t(r.width()); }
    size_t bytes_per_position;
    std::unique_ptr<char[]> data;
};

// Element offset of a slab in the whole image.
inline uint64_t slab_offset(const slab_plan& plan, const slab_range& r) {
    return uint64_t(r.first - 1) * uint64_t(plan.elements_per_position);
}

class mat73_slab_file;

// Zeros into the elements past the last slab, as a new host array has them.
void write_tail(mat73_slab_file& file, const slab_plan& plan);

// Runs the module slab by slab into `out_path`, written to a temporary file
// beside it and renamed when complete. Returns the module's text of every
// slab. A refusal by the module escapes as rayfold::call_error, anything else
// as std::exception; in both cases no file is left at `out_path`. Progress
// goes to `out` (none when null).
std::string run_in_slabs(const std::string& module, const std::vector<const mxArray*>& inputs,
                         const std::string& out_path, double budget, std::FILE* out = stdout);

}  // namespace rayfold::cli
