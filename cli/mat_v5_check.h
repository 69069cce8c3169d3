// What a version-5 MAT file declares against what it holds, checked before
// any of it is read: a variable whose data holds fewer bytes than its
// dimensions and class ask for, or whose dimensions cannot be read, would
// otherwise be read into a buffer of its declared size, part of it never
// written, or allocate gigabytes for a file of a few hundred bytes.
#pragma once

#include <string>

namespace rayfold::cli {

// Throws input_error naming the variable and the sizes when a variable of
// the file at `path` (version 5, compressed or not) declares more than it
// holds. Files of other versions are left to their own library.
void check_v5_sizes(const std::string& path);

}  // namespace rayfold::cli
