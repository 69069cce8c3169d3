// What our own hosts (the embedded one and the Python one) build their
// arrays and printed texts from: the bytes of each class's element, the
// element count and byte count of a dimension list, and a printf text.
#pragma once

#include "host_api.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace host {

// 0 for the classes that hold no numbers (cell, struct, function handle).
inline size_t element_size(mxClassID id) {
    switch (id) {
    case mxDOUBLE_CLASS: case mxINT64_CLASS: case mxUINT64_CLASS: return 8;
    case mxSINGLE_CLASS: case mxINT32_CLASS: case mxUINT32_CLASS: return 4;
    case mxINT16_CLASS: case mxUINT16_CLASS: case mxCHAR_CLASS: return 2;
    case mxINT8_CLASS: case mxUINT8_CLASS: case mxLOGICAL_CLASS: return 1;
    default: return 0;
    }
}

inline size_t element_count(const std::vector<mwSize>& dims) {
    size_t n = 1;
    for (mwSize d : dims) n *= d;
    return n;
}

// The column count as the host's mxGetN gives it: all dimensions after the first.
inline size_t column_count(const std::vector<mwSize>& dims) {
    size_t n = 1;
    for (size_t i = 1; i < dims.size(); ++i) n *= dims[i];
    return n;
}

// The bytes of an array of these dimensions; false when they overflow.
inline bool byte_count(const std::vector<mwSize>& dims, size_t element_bytes, size_t& bytes) {
    bytes = element_bytes;
    for (mwSize d : dims)
        if (d == 0) { bytes = 0; return true; }
    for (mwSize d : dims) {
        if (bytes > SIZE_MAX / d) return false;
        bytes *= d;
    }
    return true;
}

// The text mexPrintf's arguments make; its length is what mexPrintf returns.
inline std::string formatted_text(const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    std::string text;
    if (length > 0) {
        text.assign(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, again);
        text.pop_back();
    }
    va_end(again);
    return text;
}

}  // namespace host
