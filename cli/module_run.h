// One module call from the command line: load the module file, show
// progress while it runs, and hand back what the host recorded.
#pragma once

#include "embedded_host.h"

#include <cstdio>
#include <string>
#include <vector>

namespace rayfold::cli {

// Loads `name` from `folder`; throws std::runtime_error naming the file when it cannot.
const embedded::module& load_module(const std::string& folder, const std::string& name);

// Calls the module with one output, showing progress on `out`.
embedded::call_result run_module(const embedded::module& module, const std::string& name,
                                 const std::vector<const mxArray*>& inputs, std::FILE* out = stdout);

// The module's text exactly as it was shown, then a newline if it did not end with one.
void print_transcript(const std::string& transcript, std::FILE* out = stdout);

}  // namespace rayfold::cli
