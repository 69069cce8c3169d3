// Loading a module file and finding its entry, in either binding.
#include "embedded_host.h"
#include "platform.h"

#include "../by_reference_entry.h"

#include <stdexcept>

namespace embedded {

// Tries the by-value name first, so a file that exports both entries is called through
// mexFunction; the name that matched decides by_reference_.
module::module(const std::string& path) {
    platform::keep_freed_memory();
    std::string error;
    handle_ = platform::load_library(path, error);
    if (!handle_) throw std::runtime_error("cannot load module: " + error);
    for (const char* name : {"mexFunction", RAYFOLD_BY_REF_EXPORTED_NAME}) {
        if ((entry_address_ = platform::find_symbol(handle_, name))) {
            by_reference_ = std::string(name) == RAYFOLD_BY_REF_EXPORTED_NAME;
            return;
        }
    }
    // A constructor that throws gets no destructor call, so the library is given back here before
    // the error leaves.
    platform::unload_library(handle_);
    throw std::runtime_error("module has no entry: " + path);
}

module::~module() { platform::unload_library(handle_); }

bool module_file_loaded(const std::string& path) { return platform::library_loaded(path); }

}  // namespace embedded
