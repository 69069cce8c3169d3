// One module call from the command line: load the module file, show
// progress while it runs, and hand back what the host recorded.
#pragma once

#include "embedded_host.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace rayfold::cli {

// Loads `name` from `folder`; throws std::runtime_error naming the file when it cannot.
const embedded::module& load_module(const std::string& folder, const std::string& name);

// Calls the module with `outputs` outputs, showing on `out` its text as it
// prints it and the progress of its passes; nothing when quiet.
embedded::call_result run_module(const embedded::module& module, const std::string& name,
                                 const std::vector<const mxArray*>& inputs, bool quiet, int outputs = 1,
                                 std::FILE* out = stdout);

// The same for the solver module, whose text has one line per iteration
// ("iteration K ..."): the bar counts its `iterations` instead of the passes.
embedded::call_result run_solver(const embedded::module& module, const std::string& name,
                                 const std::vector<const mxArray*>& inputs, long long iterations, bool quiet,
                                 std::FILE* out = stdout);

// Runs body() with Ctrl-C raising the host's interrupt flag, as during run_module.
void with_ctrl_c_interrupt(const std::function<void()>& body);

}  // namespace rayfold::cli
