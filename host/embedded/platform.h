// What the embedded host needs from the operating system: loading a module
// file and finding its entry, fresh pages, and address space reserved without
// access. The Python host asks it for large pages too.
#pragma once

#include <cstddef>
#include <string>

namespace embedded {
namespace platform {

// A module file loaded for good or null, with the system's reason in `error`.
void* load_library(const std::string& path, std::string& error);
void* find_symbol(void* library, const char* name);
void unload_library(void* library);
bool library_loaded(const std::string& path);  // without loading it

// Blocks from this size on ask for large pages.
inline constexpr size_t large_block_bytes = size_t(4) << 20;
// Asks for the block's fresh pages in large pages where the system offers
// them on request (Linux's transparent huge pages) and the block is of
// large_block_bytes or more: its first writer then faults in a large page
// at a time, not every 4 KiB, which on a virtual machine costs several
// times a pass's own writing. Nothing elsewhere, or for a smaller block.
void advise_large_pages(void* start, size_t bytes);

// Zero pages straight from the system, or null: none is touched until its
// first writer faults it in (large pages advised for it first), whatever the
// process's heap holds from earlier calls.
void* fresh_pages(size_t bytes);
void release_pages(void* start, size_t bytes);

// Keeps the blocks a call frees for the next call (up to some tens of MiB),
// as the heap of a long-running host holds them: glibc would otherwise
// give the top of its heap back after every call, and the next call faults
// those pages in again, from every thread at once (a millisecond of a 2-D
// projection of 5 ms at 15 threads). Nothing where the C library is not glibc.
void keep_freed_memory();

// Address space that faults when touched, or null.
void* reserve_address_space(size_t bytes);
void release_address_space(void* start, size_t bytes);

}  // namespace platform
}  // namespace embedded
