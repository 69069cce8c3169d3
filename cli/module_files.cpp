#include "module_files.h"

#include <algorithm>
#include <filesystem>

namespace rayfold::cli {

const std::vector<std::string>& module_names() {
    static const std::vector<std::string> names = {"rayfold_lut32", "rayfold_direct64", "rayfold_direct64_legacy",
                                                   "rayfold_direct32"};
    return names;
}

bool is_module_name(const std::string& name) {
    const auto& names = module_names();
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string module_folder(const std::string& option) {
    if (!option.empty()) return option;
    // The build puts the executable and the module folder at this relative distance.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    return (exe.parent_path() / RAYFOLD_MODULES_RELATIVE).lexically_normal().string();
}

std::string module_file(const std::string& folder, const std::string& name) {
    return (std::filesystem::path(folder) / (name + ".so")).string();
}

}  // namespace rayfold::cli
