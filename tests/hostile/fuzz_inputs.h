// How the fuzz targets of the ten-input gateways turn bytes into inputs:
// values near every boundary the gateways draw, and arrays of any class,
// shape or kind holding them.
#pragma once

#include "embedded_host.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fuzz {

class byte_reader {
public:
    byte_reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
    double raw_double() {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = bits << 8 | byte();
        double x;
        std::memcpy(&x, &bits, sizeof x);
        return x;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

// Values near every boundary the gateways draw, or any 64-bit pattern.
inline double value(byte_reader& in) {
    static const double picks[] = {
        0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 13, 14, 15, 16, -1, -2, -0.0, 0.5, 1.5, 2.5, 3.5, 6.5, 7.5, 14.5,
        1e-9, 0x1p-30, 0x1p24, 0x1p24 + 1, 0x1p30, 0x1p31 - 1, 0x1p31, 0x1p32, 0x1p53, 1e9, 1e30, -1e30,
        3.4028234663852886e38, 1e300, NAN, INFINITY, -INFINITY, 0.1, 0.2, 0.3, 9741, 9742, 4000, 65536};
    const uint8_t b = in.byte();
    if (b == 255) return in.raw_double();
    return picks[b % (sizeof picks / sizeof picks[0])];
}

inline const mxClassID numeric_classes[] = {mxDOUBLE_CLASS, mxSINGLE_CLASS, mxINT8_CLASS,  mxUINT8_CLASS,
                                            mxINT16_CLASS,  mxUINT16_CLASS, mxINT32_CLASS,  mxUINT32_CLASS,
                                            mxINT64_CLASS,  mxUINT64_CLASS};

// x stored in the array's class; integers saturate as the host's conversions do.
inline void store(mxArray* a, size_t i, double x) {
    auto whole = [x](double lo, double hi) { return std::isnan(x) ? 0.0 : std::fmin(std::fmax(std::round(x), lo), hi); };
    void* d = mxGetData(a);
    switch (mxGetClassID(a)) {
    case mxDOUBLE_CLASS: static_cast<double*>(d)[i] = x; break;
    case mxSINGLE_CLASS: static_cast<float*>(d)[i] = std::fabs(x) > 3.4028234663852886e38 && !std::isinf(x)
                                                         ? std::copysign(INFINITY, x) : float(x); break;
    case mxINT8_CLASS: static_cast<int8_t*>(d)[i] = int8_t(whole(-128, 127)); break;
    case mxUINT8_CLASS: case mxLOGICAL_CLASS: static_cast<uint8_t*>(d)[i] = uint8_t(whole(0, 255)); break;
    case mxINT16_CLASS: static_cast<int16_t*>(d)[i] = int16_t(whole(-32768, 32767)); break;
    case mxUINT16_CLASS: case mxCHAR_CLASS: static_cast<uint16_t*>(d)[i] = uint16_t(whole(0, 65535)); break;
    case mxINT32_CLASS: static_cast<int32_t*>(d)[i] = int32_t(whole(-2147483648.0, 2147483647.0)); break;
    case mxUINT32_CLASS: static_cast<uint32_t*>(d)[i] = uint32_t(whole(0, 4294967295.0)); break;
    case mxINT64_CLASS: static_cast<int64_t*>(d)[i] = int64_t(whole(-0x1p63, 0x1p63 - 1024)); break;
    case mxUINT64_CLASS: static_cast<uint64_t*>(d)[i] = uint64_t(whole(0, 0x1p64 - 2048)); break;
    default: break;
    }
}

// Dimensions for n elements: a column, a row, 2 x n/2 or 1 x 1 x n.
inline std::vector<size_t> shape(uint8_t b, size_t n) {
    switch (b % 4) {
    case 1: return {1, n};
    case 2: return n % 2 ? std::vector<size_t>{1, n} : std::vector<size_t>{2, n / 2};
    case 3: return {1, 1, n};
    default: return {n, 1};
    }
}

// One input of n elements (fewer when the kind holds none), its first value x.
inline embedded::array_ptr input(byte_reader& in, mxClassID own, size_t n, double x) {
    const uint8_t kind = in.byte();
    const std::vector<size_t> dims = shape(in.byte(), n);
    mxClassID id = own;
    bool complex = false;
    if (kind >= 128) {
        switch (kind % 9) {
        case 0: id = numeric_classes[in.byte() % 10]; break;
        case 1: id = mxLOGICAL_CLASS; break;
        case 2: id = mxCHAR_CLASS; break;
        case 3: return embedded::make_other(mxCELL_CLASS);
        case 4: return embedded::make_other(mxSTRUCT_CLASS);
        case 5: return embedded::make_other(mxFUNCTION_CLASS);
        case 6: complex = true; break;
        case 7: return embedded::make_sparse(n, 1);
        default: return embedded::make_numeric(own, {0, 0});
        }
    }
    auto a = embedded::make_numeric(id, dims, complex);
    for (size_t i = 0; i < n; ++i) store(a.get(), i, i == 0 ? x : value(in));
    return a;
}

// The nine scalars of a ten-input call, drawn before input 1 so that it
// can be as long as they ask: x[k] is input k+1's first value, n[k] its
// element count (k from 1).
struct scalar_draw {
    double x[10] = {};
    size_t n[10] = {};
};

inline scalar_draw draw_scalars(byte_reader& in) {
    constexpr size_t max_scalar_elements = 4;
    scalar_draw s;
    for (int k = 1; k < 10; ++k) {
        s.x[k] = value(in);
        s.n[k] = 1 + (in.byte() < 224 ? 0 : in.byte() % max_scalar_elements);
    }
    return s;
}

// Mostly `wanted` when it is a whole count up to `cap`, else any length below cap / 8.
inline size_t data_length(byte_reader& in, double wanted, size_t cap) {
    const uint8_t length = in.byte();
    return length < 192 && wanted >= 0 && wanted <= double(cap) && wanted == std::floor(wanted) ? size_t(wanted)
                                                                                                 : length % (cap / 8);
}

// Input 1 of `elements` values, then the nine scalars, each in `own`'s
// class unless its bytes choose another kind.
inline std::vector<embedded::array_ptr> ten_inputs(byte_reader& in, mxClassID own, size_t elements,
                                                   const scalar_draw& s) {
    std::vector<embedded::array_ptr> inputs;
    inputs.push_back(input(in, own, elements, value(in)));
    for (int k = 1; k < 10; ++k) inputs.push_back(input(in, own, s.n[k], s.x[k]));
    return inputs;
}

// The first `count` inputs, or all of them and doubles 1 after.
inline std::vector<const mxArray*> first_inputs(std::vector<embedded::array_ptr>& inputs, int count) {
    if (size_t(count) < inputs.size()) inputs.resize(size_t(count));
    while (int(inputs.size()) < count) inputs.push_back(embedded::make_double(1));
    std::vector<const mxArray*> raw;
    for (const auto& a : inputs) raw.push_back(a.get());
    return raw;
}

}  // namespace fuzz
