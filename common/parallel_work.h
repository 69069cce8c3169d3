// Whether a loop nest is worth spreading over the cores: waking every thread
// costs more than a small call's whole work.
#pragma once

namespace rayfold {

inline bool worth_parallel(double inner_iterations) { return inner_iterations >= 262144.0; }

}  // namespace rayfold
