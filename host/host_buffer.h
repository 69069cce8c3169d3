// A work buffer of a module call, obtained from the host's allocator so that
// the host can account for it, and released by its owner on every path out
// of the call. Elements start unspecified: every user writes before reading.
#pragma once

#include "host_api.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace host {

template <class T>
class buffer {
public:
    buffer() = default;
    explicit buffer(size_t count) : count_(count) {
        if (count == 0) return;
        if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        data_ = static_cast<T*>(mxMalloc(count * sizeof(T)));
        if (!data_) throw std::bad_alloc();
    }
    ~buffer() { reset(); }
    buffer(buffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), count_(std::exchange(other.count_, 0)) {}
    buffer& operator=(buffer&& other) noexcept {
        if (this != &other) {
            reset();
            data_ = std::exchange(other.data_, nullptr);
            count_ = std::exchange(other.count_, 0);
        }
        return *this;
    }
    buffer(const buffer&) = delete;
    buffer& operator=(const buffer&) = delete;

    void reset() {
        if (data_) mxFree(data_);
        data_ = nullptr;
        count_ = 0;
    }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    size_t size() const { return count_; }

private:
    T* data_ = nullptr;
    size_t count_ = 0;
};

}  // namespace host
