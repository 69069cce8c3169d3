// Sizes of memory as people write them: "2GiB", "512 MiB", "1.5GB", "800000".
#pragma once

#include <string>

namespace rayfold::cli {

// Bytes in `text`: a number with an optional unit B, KiB, MiB, GiB, TiB
// (powers of 1024) or kB, MB, GB, TB (powers of 1000). Throws usage_error
// naming `what` when it is not one, or is not positive.
double parse_byte_size(const std::string& text, const std::string& what);

// "1.50 GiB", "12.5 MiB", "2.0 KiB"
std::string format_bytes(double bytes);

}  // namespace rayfold::cli
