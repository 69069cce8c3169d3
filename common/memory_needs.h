// Refusing a call whose buffers could not fit before any of them is asked for.
#pragma once

namespace rayfold {

// The machine's physical memory in bytes.
double physical_memory();

// Throws a call_error when `bytes` (worked out in double, so nothing wraps)
// exceed the machine's physical memory.
void require_memory(double bytes);

}  // namespace rayfold
