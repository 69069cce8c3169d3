// Whether a loop nest is worth spreading over the cores, and over how many.
#pragma once

#include <omp.h>

#include <algorithm>
#include <cstdint>

namespace rayfold {

// Waking every thread costs more than a small call's whole work.
inline bool worth_parallel(double inner_iterations) { return inner_iterations >= 262144.0; }

// The same for a loop that also stores `values` into memory it has just
// obtained, or scattered over the image: each first write to a page costs
// a fault and a cleared page (on the virtual machines we measure on, some
// 5 us a page, some 16 updates' time for each value), which the threads then
// share too.
inline bool worth_parallel(double inner_iterations, double values) {
    return worth_parallel(inner_iterations + 16.0 * values);
}

// The threads a pass may use: the setting (OMP_NUM_THREADS), but no more
// than the processors this process may run on. An absurd setting would
// otherwise make the runtime fail to create its threads, or crash.
inline int pass_threads() { return std::max(1, std::min(omp_get_max_threads(), omp_get_num_procs())); }

// The threads of a loop of `items` independent iterations: one for a single
// item, else every thread of the passes, even where some find no item. A
// team of another size makes the runtime let the rest of its threads go,
// and the next team of all of them waits for their return: a 2-D
// backprojection at 15 threads right after a filter call on two took 1.8 ms
// at best and 4 to 16 ms on average, against 1.1 ms after one on 15.
inline int threads_for(double items) { return items < 2 ? 1 : pass_threads(); }

// Where each of `threads` threads writes a part of one buffer, the parts
// lie this many elements apart: a part's own, and where there are several,
// a cache line more, so that no two threads write the same line whatever
// the buffer's alignment (the host's allocator promises 16 bytes). Where
// the ends of neighbouring threads' cells and sums shared lines, the
// projector's 2-D first pass took a tenth longer at 15 threads.
inline constexpr int64_t line_bytes = 64;
template <class T>
inline int64_t thread_stride(int64_t each, int64_t threads) {
    return threads > 1 ? each + line_bytes / int64_t(sizeof(T)) : each;
}
// The bytes a thread's part of `bytes` takes so (for the memory rules).
inline double thread_part_bytes(double bytes, int64_t threads) { return threads > 1 ? bytes + line_bytes : bytes; }

// The items a thread takes at a time from a loop of `items` of about equal
// cost shared out as they come free: up to `most` (each take costs the
// threads a shared counter), but small enough that every thread gets some
// eight takes. A few chunks among many threads leave some with none: 16
// chunks of 8 lines among 15 threads make the loop take two chunks' time,
// 7.5 times the share of one thread.
inline int64_t chunk_for(double items, int threads, int64_t most) {
    return std::clamp<int64_t>(int64_t(items / (8.0 * std::max(threads, 1))), 1, most);
}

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
