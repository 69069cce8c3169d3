// Loading a module file and finding its entry, in either binding.
#include "embedded_host.h"

#include <dlfcn.h>

#include <stdexcept>

namespace embedded {

module::module(const std::string& path) {
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw std::runtime_error(std::string("cannot load module: ") + dlerror());
    for (const char* name : {"mexFunction", "mexfunction_"}) {
        if ((entry_address_ = dlsym(handle_, name))) {
            by_reference_ = std::string(name) == "mexfunction_";
            return;
        }
    }
    dlclose(handle_);
    throw std::runtime_error("module has no entry: " + path);
}

module::~module() { dlclose(handle_); }

}  // namespace embedded
