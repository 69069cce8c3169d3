#include "memory_needs.h"

#include "call_error.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace rayfold {

double physical_memory() {
#if defined(_WIN32)
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return 0.0;
    return double(status.ullTotalPhys);
#else
    return double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGESIZE));
#endif
}

void require_memory(double bytes) {
    const double gib = 1024.0 * 1024.0 * 1024.0;
    const double physical = physical_memory();
    if (!(bytes <= physical))
        throw call_error("These inputs need %.3g GiB for the image and the work buffers, "
                         "more than the %.3g GiB of memory this machine has.",
                         bytes / gib, physical / gib);
}

}  // namespace rayfold
