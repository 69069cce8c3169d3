// A work buffer with a part of its own for each thread of a loop, the parts
// a cache line apart (thread_stride): the pattern every pass's per-thread
// cells, sums and scratch follow.
#pragma once

#include "common/parallel_work.h"
#include "host/host_buffer.h"

#include <omp.h>

#include <cstddef>
#include <cstdint>

namespace rayfold {

template <class T>
class thread_parts {
public:
    thread_parts(int64_t each, int64_t threads)
        : stride_(thread_stride<T>(each, threads)), data_(size_t(threads * stride_)) {}
    // The calling thread's part.
    T* own() { return of(omp_get_thread_num()); }
    T* of(int64_t thread) { return data_.data() + thread * stride_; }

private:
    int64_t stride_;
    host::buffer<T> data_;
};

}  // namespace rayfold
