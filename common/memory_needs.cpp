#include "memory_needs.h"

#include "call_error.h"

#include <unistd.h>

namespace rayfold {

void require_memory(double bytes) {
    const double gib = 1024.0 * 1024.0 * 1024.0;
    const double physical = double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGESIZE));
    if (!(bytes <= physical))
        throw call_error("These inputs need %.3g GiB for the image and the work buffers, "
                         "more than the %.3g GiB of memory this machine has.",
                         bytes / gib, physical / gib);
}

}  // namespace rayfold
