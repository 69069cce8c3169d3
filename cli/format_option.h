// The --format option of the commands that write a MAT file of results.
#pragma once

#include "mat_file.h"
#include "options.h"

namespace rayfold::cli {

// auto (the default), 5 or 7.3; throws usage_error for anything else.
mat_format format_option(const options& o);

}  // namespace rayfold::cli
