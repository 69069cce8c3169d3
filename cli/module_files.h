// Where the module files are and which modules there are.
#pragma once

#include <string>

namespace rayfold::cli {

bool is_module_name(const std::string& name);

// The folder holding the built module files: `option` when given (the
// --modules option), else the build's module folder found relative to this
// executable.
std::string module_folder(const std::string& option);

std::string module_file(const std::string& folder, const std::string& name);

}  // namespace rayfold::cli
