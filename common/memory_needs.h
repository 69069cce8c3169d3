// Refusing a call whose buffers could not fit before any of them is asked for.
#pragma once

namespace rayfold {

// What a call and its host hold at the peak, in bytes worked out in double
// (so nothing wraps): the call's own buffers while it runs, the output among
// them, or, once it returns and its work buffers are gone, the output beside
// the host's copies of it.
double peak_bytes(double call_bytes, double output_bytes, int host_copies);

// Throws a call_error when `bytes` exceed the memory available now.
void require_memory(double bytes);

// The same for a call whose count at input `position` is below 1, so that
// its image is all zeros: the message names that count.
void require_memory_beside_zero_count(double bytes, int position, const char* name, double value);

}  // namespace rayfold
