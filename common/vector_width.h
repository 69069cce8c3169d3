// Which vector unit the passes use, chosen when a call starts. The passes'
// source is compiled once for the baseline of the target (SSE2 on x86-64)
// and, with GCC on x86-64, once more for AVX2 and for AVX-512;
// the call takes the widest its processor has. The widths give the same
// bits: each element's operations and their order are those of the source,
// with no contraction into fused multiply-adds (the build forbids it).
// RAYFOLD_VECTOR_WIDTH (baseline, avx2 or avx512) caps the choice, so
// that the tests can compare the widths on one machine.
#pragma once

#include <cstdlib>
#include <cstring>

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(_WIN32)
// (GCC only: Clang has no target pragma. Windows is left out: its compilers
// do not keep the stack aligned for the wider registers.)
#define RAYFOLD_WIDTH_DISPATCH 1
#else
#define RAYFOLD_WIDTH_DISPATCH 0
#endif

namespace rayfold {

enum class vector_width { baseline, avx2, avx512 };

// The widest width the processor has, capped by RAYFOLD_VECTOR_WIDTH.
inline vector_width pass_vector_width() {
#if RAYFOLD_WIDTH_DISPATCH
    vector_width best = vector_width::baseline;
    if (__builtin_cpu_supports("avx2")) best = vector_width::avx2;
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
        __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512cd"))
        best = vector_width::avx512;
    const char* cap = std::getenv("RAYFOLD_VECTOR_WIDTH");
    if (cap && !std::strcmp(cap, "baseline")) return vector_width::baseline;
    if (cap && !std::strcmp(cap, "avx2") && best == vector_width::avx512) return vector_width::avx2;
    return best;
#else
    return vector_width::baseline;
#endif
}

}  // namespace rayfold

// Returns `call` (a function of the bodies of common/at_every_width.h, with
// its arguments) at the width chosen for this call.
#if RAYFOLD_WIDTH_DISPATCH
#define RAYFOLD_AT_CHOSEN_WIDTH(call)                                         \
    switch (::rayfold::pass_vector_width()) {                                 \
    case ::rayfold::vector_width::avx512: return at_avx512::call;             \
    case ::rayfold::vector_width::avx2: return at_avx2::call;                 \
    default: return at_baseline::call;                                        \
    }
#else
#define RAYFOLD_AT_CHOSEN_WIDTH(call) return at_baseline::call
#endif
