/*
 * Maps the text of --format to a MAT format by exact comparison, so "v5" or "AUTO" is refused like
 * any unknown word.
 */
#include "format_option.h"

namespace rayfold::cli {

mat_format format_option(const options& o) {
    const std::string f = o.text("format", "auto");
    if (f == "auto") return mat_format::automatic;
    if (f == "5") return mat_format::v5;
    if (f == "7.3") return mat_format::v73;
    throw usage_error("--format must be auto, 5 (what Octave writes with save -v7 or -v6) or 7.3, not '" + f + "'");
}

}  // namespace rayfold::cli
