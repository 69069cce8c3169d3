#include "available_memory.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include "windows_api.h"
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace rayfold {
namespace {

constexpr double gib = 1024.0 * 1024.0 * 1024.0;

// Bytes the system says it can give now; negative when it does not say.
#if defined(_WIN32)
// The physical memory not in use; Windows counts its standby cache, which
// it gives up on demand, as available.
double system_available() {
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? double(status.ullAvailPhys) : -1.0;
}
#else
// MemAvailable counts the page cache and other caches the kernel would give
// up; the free pages alone would refuse calls that fit. The file stays open
// for the process's life: a read from its start makes the kernel write the
// figures anew, and opening it again for every call cost as much as that
// read (some 50 us each when a long pass has left the caches cold).
double meminfo_available() {
    static const int fd = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    char text[4096];
    const ssize_t n = fd >= 0 ? pread(fd, text, sizeof text - 1, 0) : -1;
    if (n <= 0) return -1.0;
    text[n] = '\0';
    const char* line = std::strstr(text, "MemAvailable:");
    double kib = -1;
    return line && std::sscanf(line, "MemAvailable: %lf kB", &kib) == 1 && kib >= 0 ? kib * 1024.0 : -1.0;
}

double system_available() {
    const double meminfo = meminfo_available();
    if (meminfo >= 0) return meminfo;
#if defined(_SC_AVPHYS_PAGES)
    const long pages = sysconf(_SC_AVPHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    if (pages > 0 && page > 0) return double(pages) * double(page);
#endif
    return -1.0;
}
#endif

// A cap the user sets for the calls of one process, in GiB; infinite unless set.
double user_limit() {
    const char* text = std::getenv("RAYFOLD_MEMORY_LIMIT");
    char* end = nullptr;
    const double v = text ? std::strtod(text, &end) : 0.0;
    return text && end != text && *end == '\0' && v > 0 ? v * gib : HUGE_VAL;
}

}  // namespace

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

double available_memory_bytes() {
    const double system = system_available();
    return std::fmin(system >= 0 ? system : physical_memory(), user_limit());
}

}  // namespace rayfold
