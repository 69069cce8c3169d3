// The programs under test and the files the slab tests share: a phantom's
// inputs, and the image of one whole call to compare with.
#pragma once

#include "program_run.h"

#include <string>
#include <vector>

namespace slab_tests {

inline const std::string rayfold_program = RAYFOLD_PROGRAM;

// `rayfold phantom` into folder/in.mat; `angles` in each family the type leaves free.
std::string make_phantom(const std::string& folder, int type, int nb, int angles, const std::string& sino_class);

// `rayfold run` without --memory: one whole call, written as version 7.3.
// `extra`: further options of both, such as --filter.
std::string whole_call(const std::string& folder, const std::string& module, const std::string& in,
                       const std::vector<std::string>& extra = {});

}  // namespace slab_tests
