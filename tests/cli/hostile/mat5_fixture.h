// Version-5 MAT files written byte by byte, so that a test can declare
// sizes the data does not hold: the ten module inputs of a small call, any
// of them replaced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cli_hostile {

// One uncompressed double variable: `dims` as declared, `values` as held
// (their count need not match), stored with `data_bytes` in its data tag
// (by default what the values take).
struct mat5_variable {
    std::string name;
    std::vector<int32_t> dims;
    std::vector<double> values;
    int64_t data_bytes = -1;
};

// The ten inputs of a type-5 call with nb 6, ns 4 and one p and a angle,
// each double; `replace` overrides variables of the same name.
std::vector<mat5_variable> module_variables(const std::vector<mat5_variable>& replace = {});

std::string mat5_file(const std::vector<mat5_variable>& variables);

}  // namespace cli_hostile
