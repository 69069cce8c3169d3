// How much memory a call may obtain, asked of the system when the call
// starts: one function per system behind these names.
#pragma once

namespace rayfold {

// The machine's physical memory in bytes.
double physical_memory();

// Bytes the system could give this process now without swapping or killing
// anything: on Linux MemAvailable of /proc/meminfo, on Windows the available
// physical memory of GlobalMemoryStatusEx, elsewhere on POSIX the free
// physical pages, on a system that tells none of them the physical memory.
// Lowered to RAYFOLD_MEMORY_LIMIT (GiB) when that is a positive number.
double available_memory_bytes();

}  // namespace rayfold
