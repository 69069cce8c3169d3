// The files a command reads and writes, checked before anything is read,
// computed or written, so that no file is lost to a clash of paths.
#pragma once

#include <string>
#include <vector>

namespace rayfold::cli {

struct named_path {
    std::string option;  // "--out", for messages
    std::string path;
};

// Throws a std::runtime_error naming the options when an output is an
// input or another output (the same file by device and inode, or the same
// path once resolved), when an output exists but is neither a regular file
// nor a symbolic link to one, or when an output's folder is not writable.
// Then removes the temporary files that killed runs left in those folders.
void check_paths(const std::vector<named_path>& inputs, const std::vector<named_path>& outputs);

}  // namespace rayfold::cli
