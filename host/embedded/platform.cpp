/*
 * Implements the host's library loading and page handling twice, on the Windows API and on dlopen
 * and mmap, and the build's target picks one set. Libraries and blocks travel as plain void
 * pointers, and a block must go back through the release function paired with its maker, not
 * through free. The caller keeps each block's size, because munmap needs it while VirtualFree
 * ignores it.
 */
#include "platform.h"

#if defined(_WIN32)
#include "../../common/windows_api.h"
#else
#include <dlfcn.h>
#include <cstdint>
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace embedded {
namespace platform {

#if defined(_WIN32)

void* load_library(const std::string& path, std::string& error) {
    // The module's own folder is searched first for the files it depends on.
    HMODULE library = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library) error = path + " (Windows error " + std::to_string(GetLastError()) + ")";
    return reinterpret_cast<void*>(library);
}

void* find_symbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void unload_library(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

bool library_loaded(const std::string& path) {
    HMODULE library = nullptr;
    // The flag leaves the library's reference count alone, so there is no handle to give back.
    return GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, path.c_str(), &library) != 0;
}

void* reserve_address_space(size_t bytes) { return VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS); }

// MEM_RELEASE accepts only a size of 0 and the base address of the reservation, and frees all of
// it.
void release_address_space(void* start, size_t) { VirtualFree(start, 0, MEM_RELEASE); }

void advise_large_pages(void*, size_t) {}

void keep_freed_memory() {}

void* fresh_pages(size_t bytes) { return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE); }

void release_pages(void* start, size_t) { VirtualFree(start, 0, MEM_RELEASE); }

#else

void* load_library(const std::string& path, std::string& error) {
    // RTLD_NOW makes an unresolved function fail here rather than in the middle of a call;
    // RTLD_LOCAL keeps one module's symbols from resolving another's.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) error = dlerror();
    return library;
}

void* find_symbol(void* library, const char* name) { return dlsym(library, name); }

void unload_library(void* library) { dlclose(library); }

bool library_loaded(const std::string& path) {
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD still adds a reference when it finds the library, and without this dlclose the
    // file would stay loaded after its owner unloads it.
    if (library) dlclose(library);
    return library != nullptr;
}

void* reserve_address_space(size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void release_address_space(void* start, size_t bytes) { munmap(start, bytes); }

void advise_large_pages(void* start, size_t bytes) {
#if defined(MADV_HUGEPAGE)
    if (bytes < large_block_bytes) return;
    // The large pages that lie wholly inside the block.
    const uintptr_t large = uintptr_t(2) << 20;
    // Rounds the start up and the end down to 2 MiB: a block of 8 MiB starting at 3 MiB ends at 11
    // MiB, so 4 to 10 MiB is advised.
    const uintptr_t first = (uintptr_t(start) + large - 1) & ~(large - 1), end = (uintptr_t(start) + bytes) & ~(large - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

// The static initialiser runs once per process, so loading further modules does not repeat the
// settings.
void keep_freed_memory() {
#if defined(__GLIBC__)
    // Blocks under 32 MiB from the heap, which keeps up to 64 MiB free at
    // its top; a zeroed array of 4 MiB or more still takes fresh pages.
    static const bool kept = mallopt(M_MMAP_THRESHOLD, 32 << 20) && mallopt(M_TRIM_THRESHOLD, 64 << 20);
    (void)kept;
#endif
}

void* fresh_pages(size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, which is not null, so it is turned into the null that
    // callers test for.
    if (p == MAP_FAILED) return nullptr;
    advise_large_pages(p, bytes);
    return p;
}

void release_pages(void* start, size_t bytes) { munmap(start, bytes); }

#endif

}  // namespace platform
}  // namespace embedded
