// Reading an input's numbers in the element type a module computes with.
// When the input already has that class its data are borrowed; otherwise
// each value is converted as the host's own single() or double() would,
// into a copy owned here and released with this object. The copy is a work
// buffer of the call like any other: obtained from the host's allocator,
// so that the host accounts for it and its failure ends the call cleanly.
#pragma once

#include "host_api.h"
#include "host_buffer.h"

#include <cstddef>

namespace host {

template <class T>
mxClassID class_of();
template <> inline mxClassID class_of<float>() { return mxSINGLE_CLASS; }
template <> inline mxClassID class_of<double>() { return mxDOUBLE_CLASS; }

template <class T>
class input_values {
public:
    explicit input_values(const mxArray* array);
    input_values(const input_values&) = delete;
    input_values& operator=(const input_values&) = delete;
    const T* data() const { return data_; }
    size_t size() const { return size_; }

private:
    buffer<T> copy_;
    const T* data_ = nullptr;
    size_t size_ = 0;
};

// The first element of a numeric input as T, converted like input_values.
template <class T>
T first_value_as(const mxArray* array);

}  // namespace host
