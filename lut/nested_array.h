// Nested one-based arrays: a[i1][i2]...[ik] with the last index varying
// fastest. Each array is backed by one host block; element (i1, ..., ik)
// lies at the row-major offset of the zero-based indices, so a row
// a[i1]...[ik-1] is contiguous. Release is by the owner (or the free_*
// routines, which release early).
#pragma once

#include "host/host_buffer.h"

#include <array>
#include <cstdint>

namespace rayfold {

template <class T, int Levels>
class nested_array {
public:
    nested_array() = default;
    explicit nested_array(const std::array<int64_t, Levels>& extents) : extents_(extents) {
        size_t n = 1;
        for (int64_t e : extents) n *= static_cast<size_t>(e > 0 ? e : 0);
        block_ = host::buffer<T>(n);
    }
    // Start of the innermost row named by the leading 1-based indices.
    template <class... I>
    T* row(I... leading) {
        static_assert(sizeof...(I) == Levels - 1, "one index per level but the last");
        const int64_t idx[] = {static_cast<int64_t>(leading)...};
        int64_t offset = 0;
        for (int l = 0; l < Levels - 1; ++l) offset = offset * extents_[l] + (idx[l] - 1);
        return block_.data() + offset * extents_[Levels - 1];
    }
    template <class... I>
    const T* row(I... leading) const { return const_cast<nested_array*>(this)->row(leading...); }
    void release() { block_.reset(); }

private:
    std::array<int64_t, Levels> extents_{};
    host::buffer<T> block_;
};

template <class T> using nested3 = nested_array<T, 3>;
template <class T> using nested4 = nested_array<T, 4>;

inline nested4<float> alloc_nested4_f32(int64_t e1, int64_t e2, int64_t e3, int64_t e4) {
    return nested4<float>({e1, e2, e3, e4});
}
inline nested3<int32_t> alloc_nested3_i32(int64_t e1, int64_t e2, int64_t e3) {
    return nested3<int32_t>({e1, e2, e3});
}
inline nested3<float> alloc_nested3_f32(int64_t e1, int64_t e2, int64_t e3) {
    return nested3<float>({e1, e2, e3});
}
template <class T> void free_nested4(nested4<T>& a) { a.release(); }
template <class T> void free_nested3(nested3<T>& a) { a.release(); }

}  // namespace rayfold
