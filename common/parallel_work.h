// Whether a loop nest is worth spreading over the cores: waking every thread
// costs more than a small call's whole work.
#pragma once

namespace rayfold {

inline bool worth_parallel(double inner_iterations) { return inner_iterations >= 262144.0; }

}  // namespace rayfold

// The clause that spreads the `depth` outer loops of a nest as one range of
// work: `#pragma omp parallel for RAYFOLD_COLLAPSE(3) ...`. Compilers that
// offer only OpenMP 2.0 (MSVC's /openmp) lack it and spread the outermost
// loop alone. Each element is still computed by one thread from its own
// angles in order, so the results are the same either way.
#if defined(_OPENMP) && _OPENMP >= 200805
#define RAYFOLD_COLLAPSE(depth) collapse(depth)
#else
#define RAYFOLD_COLLAPSE(depth)
#endif
