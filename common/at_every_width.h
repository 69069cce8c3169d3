// Compiles the body named by RAYFOLD_WIDTH_BODY (a file name in quotes) once
// for every vector width of common/vector_width.h, in the namespaces
// at_baseline, at_avx2 and at_avx512 of the including namespace. The
// including file includes the headers the body needs first.
// No include guard: it is meant to be included once per body.
namespace at_baseline {
namespace {
#include RAYFOLD_WIDTH_BODY
}  // namespace
}  // namespace at_baseline
#if RAYFOLD_WIDTH_DISPATCH
#pragma GCC push_options
#pragma GCC target("avx2")
namespace at_avx2 {
namespace {
#include RAYFOLD_WIDTH_BODY
}  // namespace
}  // namespace at_avx2
#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl,avx512bw,avx512dq,avx512cd")
namespace at_avx512 {
namespace {
#include RAYFOLD_WIDTH_BODY
}  // namespace
}  // namespace at_avx512
#pragma GCC pop_options
#endif
#undef RAYFOLD_WIDTH_BODY
