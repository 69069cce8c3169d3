// How many copies of a returned array the host makes while the module's own
// is still held. Octave copies the output into a value of its own on return
// (measured: a call's peak is twice its output once the work buffers are
// gone); MATLAB is taken to do the same; our embedded host keeps the array
// it is handed.
#pragma once

#include "host_api.h"

namespace host {

#if defined(RAYFOLD_EMBEDDED_MEX_H)
inline constexpr int result_copies = 0;
#else
inline constexpr int result_copies = 1;
#endif

}  // namespace host
