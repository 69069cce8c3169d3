// Fresh memory (an image the host has just made) costs a page fault and a
// cleared page at its first write. A pass whose
// threads each store across the whole array (a run of slices lies far
// apart in it) has every thread fault the same pages in turn, each waiting
// for the others' clearing. Written first here, whole blocks of pages to
// each thread, the faults are spread over the threads and the pass stores
// into pages that are there.
#pragma once

#include <omp.h>

#include <algorithm>
#include <cstdint>

namespace rayfold {

// The pages of data[0 .. count) in blocks of one large page (2 MiB, as
// aligned in memory), so that where the host asked for large pages each is
// faulted by one thread: block 0 is the part before the first boundary.
template <class T>
struct page_blocks {
    static constexpr int64_t page = 4096 / sizeof(T), block = (int64_t(2) << 20) / sizeof(T);
    T* data;
    int64_t count, lead, items;
    page_blocks(T* data_, int64_t count_)
        : data(data_), count(count_),
          lead(std::min(count_, int64_t((uintptr_t(-uintptr_t(data_)) % (uintptr_t(2) << 20)) / sizeof(T)))),
          items(count_ > 0 ? 1 + (count_ - lead + block - 1) / block : 0) {}
    // Where block b begins and ends.
    int64_t from(int64_t b) const { return b == 0 ? 0 : lead + (b - 1) * block; }
    int64_t to(int64_t b) const { return b == 0 ? lead : std::min(count, from(b) + block); }
    // Writes zero to one element of every page of block b.
    void operator()(int64_t b) const {
        const int64_t first = from(b), end = to(b);
        for (int64_t i = first; i < end; i += page) data[i] = T(0);
        if (end > first) data[end - 1] = T(0);
    }
};

// Writes zero to one element of every page of data[0 .. count), before a
// pass that writes every element, a block of whole large pages to each thread.
template <class T>
void touch_pages(T* data, int64_t count, int threads) {
    const page_blocks<T> blocks(data, count);
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
    for (int64_t b = 0; b < blocks.items; ++b) blocks(b);
}

// source[0 .. count) copied to fresh memory `data`, a block of whole large
// pages of it to each thread, so that each thread faults the pages it fills.
template <class T>
void copy_by_pages(const T* source, T* data, int64_t count, int threads) {
    const page_blocks<T> blocks(data, count);
    threads = int(std::min<int64_t>(threads, blocks.items));
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
    for (int64_t b = 0; b < blocks.items; ++b) std::copy(source + blocks.from(b), source + blocks.to(b), data + blocks.from(b));
}

}  // namespace rayfold
