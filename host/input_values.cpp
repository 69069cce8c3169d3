/*
 * Gives a module its numeric inputs as float or double. The input_values constructor either points
 * at the array's own data or allocates a buffer and has convert_input fill it; convert_input picks
 * the source type from the class ID and leaves the loop to convert_all. first_value_as takes the
 * same conversion path for one element, without a buffer.
 */
#include "input_values.h"

#include "common/narrowing.h"

#include <cstdint>
#include <type_traits>

namespace host {
namespace {

template <class T> T convert(double x);
template <> float convert<float>(double x) { return rayfold::fl(x); }
template <> double convert<double>(double x) { return x; }

// Integers go straight to T so that 64-bit values round once, to nearest.
template <class T, class S>
void convert_all(const void* source, size_t n, T* out) {
    const S* s = static_cast<const S*>(source);
    for (size_t i = 0; i < n; ++i) {
        // For T = float, the int64 value 2^60 + 2^36 + 1 becomes 2^60 + 2^37; by way of double it
        // would lose the 1, become a tie and round to 2^60.
        if constexpr (std::is_floating_point_v<S>) out[i] = convert<T>(static_cast<double>(s[i]));
        else out[i] = static_cast<T>(s[i]);
    }
}

template <class T>
void convert_input(const mxArray* a, size_t n, T* out) {
    const void* d = mxGetData(a);
    switch (mxGetClassID(a)) {
    case mxDOUBLE_CLASS: convert_all<T, double>(d, n, out); break;
    case mxSINGLE_CLASS: convert_all<T, float>(d, n, out); break;
    case mxINT8_CLASS: convert_all<T, int8_t>(d, n, out); break;
    case mxUINT8_CLASS: convert_all<T, uint8_t>(d, n, out); break;
    case mxINT16_CLASS: convert_all<T, int16_t>(d, n, out); break;
    case mxUINT16_CLASS: convert_all<T, uint16_t>(d, n, out); break;
    case mxINT32_CLASS: convert_all<T, int32_t>(d, n, out); break;
    case mxUINT32_CLASS: convert_all<T, uint32_t>(d, n, out); break;
    case mxINT64_CLASS: convert_all<T, int64_t>(d, n, out); break;
    case mxUINT64_CLASS: convert_all<T, uint64_t>(d, n, out); break;
    default: for (size_t i = 0; i < n; ++i) out[i] = T(0); break;  // gateways admit numeric classes only
    }
}

}  // namespace

template <class T>
input_values<T>::input_values(const mxArray* array) : size_(mxGetNumberOfElements(array)) {
    // An empty input allocates nothing and leaves data() null, so callers must go by size().
    if (size_ == 0) return;
    if (mxGetClassID(array) == class_of<T>()) {
        // Borrowed, not copied: the array must outlive this object.
        data_ = static_cast<const T*>(mxGetData(array));
        return;
    }
    copy_ = buffer<T>(size_);
    convert_input(array, size_, copy_.data());
    data_ = copy_.data();
}

template <class T>
T first_value_as(const mxArray* array) {
    T value = T(0);
    // An empty input yields 0 instead of a read past its data.
    if (mxGetNumberOfElements(array) > 0) convert_input(array, 1, &value);
    return value;
}

// The template bodies are visible only here, so these instantiations are what other files link
// against.
template class input_values<float>;
template class input_values<double>;
template float first_value_as<float>(const mxArray*);
template double first_value_as<double>(const mxArray*);

}  // namespace host
