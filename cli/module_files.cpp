#include "module_files.h"

#include "module_table.h"

#include "embedded_host.h"

#include <filesystem>

namespace rayfold::cli {

bool is_module_name(const std::string& name) { return embedded::find_module(name) != nullptr; }

std::string module_folder(const std::string& option) {
    if (!option.empty()) return option;
    // The build puts the executable and the module folder at this relative distance.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    return (exe.parent_path() / RAYFOLD_MODULES_RELATIVE).lexically_normal().string();
}

std::string module_file(const std::string& folder, const std::string& name) {
    return (std::filesystem::path(folder) / (name + embedded::module_suffix)).string();
}

}  // namespace rayfold::cli
