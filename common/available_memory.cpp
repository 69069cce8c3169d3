#include "available_memory.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#include "windows_api.h"
#else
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
// up; the free pages alone would refuse calls that fit.
double system_available() {
    if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        double kib = -1;
        while (kib < 0 && std::fgets(line, sizeof line, f)) std::sscanf(line, "MemAvailable: %lf kB", &kib);
        std::fclose(f);
        if (kib >= 0) return kib * 1024.0;
    }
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
