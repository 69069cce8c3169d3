// The modules built into the Python extension: each one's entry under the
// name this build gives it, and how its image's axes follow from the call.
#pragma once

#include <mex.h>

#include <cstddef>
#include <string>
#include <vector>

namespace python_host {

using inputs = std::vector<const mxArray*>;

struct python_module {
    const char* name;
    void (*run)(const inputs& in, int nlhs, mxArray** plhs);
    // An output's axis lengths, slowest first (NumPy's C order).
    std::vector<size_t> (*shape)(const inputs& in, const mxArray* output);
};

// The module of that name, or null.
const python_module* find_python_module(const std::string& name);

}  // namespace python_host
