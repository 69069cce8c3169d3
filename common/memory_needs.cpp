/*
 * Compares a call's estimated bytes with the memory available now and throws a call_error, worded
 * for the inputs, when they don't fit.
 */
#include "memory_needs.h"

#include "available_memory.h"
#include "call_error.h"

#include <algorithm>

namespace rayfold {
namespace {

constexpr double gib = 1024.0 * 1024.0 * 1024.0;

}  // namespace

// With 5 GiB for the call, 2 GiB of output and two host copies, this gives max(5, 2 * 3) = 6 GiB.
double peak_bytes(double call_bytes, double output_bytes, int host_copies) {
    return std::max(call_bytes, output_bytes * (1.0 + host_copies));
}

void require_memory(double bytes) {
    const double available = available_memory_bytes();
    // Negated so that a NaN estimate is refused too; one equal to the available memory passes.
    if (!(bytes <= available))
        throw call_error("These inputs need %.3g GiB for the image, the work buffers and the host's copy of the "
                         "result, more than the %.3g GiB of memory available now.",
                         bytes / gib, available / gib);
}

void require_memory_beside_zero_count(double bytes, int position, const char* name, double value) {
    const double available = available_memory_bytes();
    // The position is printed as given, so callers count it from 1.
    if (!(bytes <= available))
        throw call_error("Input %d (%s) is %g, below 1, so the image is all zeros; yet the other counts need "
                         "%.3g GiB of tables and buffers, more than the %.3g GiB of memory available now.",
                         position, name, value, bytes / gib, available / gib);
}

}  // namespace rayfold
