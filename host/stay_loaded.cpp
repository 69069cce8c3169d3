// A module is never unloaded once loaded: the worker threads of its
// parallel passes outlive any one call, and unloading the code under them
// would bring the host down. ELF systems get this from the link
// (-z nodelete); a Windows DLL pins itself as it is loaded.
#if defined(_WIN32)
#include "common/windows_api.h"

namespace {

struct pinned_on_load {
    pinned_on_load() {
        HMODULE self = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                           reinterpret_cast<LPCWSTR>(this), &self);
    }
} const pinned;

}  // namespace
#endif
