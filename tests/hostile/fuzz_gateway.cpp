// Fuzzes one module's gateway through the embedded host. The bytes decode
// into the numbers of inputs and outputs and into each input's class, shape
// and values; most decoded calls are consistent (sino as long as the counts
// ask), so the fuzzer gets past the first checks. Element counts are capped
// and the host is small, so every run is quick. Whatever the inputs, the
// call must end in an image of the module's class or in an error, with
// nothing left behind; anything else aborts.
#include "embedded_host.h"
#include "fuzz_contract.h"
#include "module_table.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t max_sino_elements = 2048;
constexpr size_t max_scalar_elements = 4;
constexpr size_t host_bytes = size_t(8) << 20;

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
double value(byte_reader& in) {
    static const double picks[] = {
        0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 13, 14, 15, 16, -1, -2, -0.0, 0.5, 1.5, 2.5, 3.5, 6.5, 7.5, 14.5,
        1e-9, 0x1p-30, 0x1p24, 0x1p24 + 1, 0x1p30, 0x1p31 - 1, 0x1p31, 0x1p32, 0x1p53, 1e9, 1e30, -1e30,
        3.4028234663852886e38, 1e300, NAN, INFINITY, -INFINITY, 0.1, 0.2, 0.3, 9741, 9742, 4000, 65536};
    const uint8_t b = in.byte();
    if (b == 255) return in.raw_double();
    return picks[b % (sizeof picks / sizeof picks[0])];
}

const mxClassID numeric[] = {mxDOUBLE_CLASS, mxSINGLE_CLASS, mxINT8_CLASS,  mxUINT8_CLASS,  mxINT16_CLASS,
                             mxUINT16_CLASS, mxINT32_CLASS,  mxUINT32_CLASS, mxINT64_CLASS, mxUINT64_CLASS};

// x stored in the array's class; integers saturate as the host's conversions do.
void store(mxArray* a, size_t i, double x) {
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
std::vector<size_t> shape(uint8_t b, size_t n) {
    switch (b % 4) {
    case 1: return {1, n};
    case 2: return n % 2 ? std::vector<size_t>{1, n} : std::vector<size_t>{2, n / 2};
    case 3: return {1, 1, n};
    default: return {n, 1};
    }
}

// One input of n elements (fewer when the kind holds none), its first value x.
embedded::array_ptr input(byte_reader& in, mxClassID own, size_t n, double x) {
    const uint8_t kind = in.byte();
    const std::vector<size_t> dims = shape(in.byte(), n);
    mxClassID id = own;
    bool complex = false;
    if (kind >= 128) {
        switch (kind % 9) {
        case 0: id = numeric[in.byte() % 10]; break;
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

mxClassID own_class() {
    return embedded::find_module(RAYFOLD_FUZZ_MODULE)->data_class;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::loaded(RAYFOLD_FUZZ_MODULE);
    embedded::limit_allocation_bytes(host_bytes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    byte_reader in(data, size);
    const mxClassID own = own_class();
    const uint8_t counts = in.byte();
    const int nrhs = counts < 240 ? 10 : counts % 12;
    const uint8_t outputs = in.byte();
    const int nlhs = outputs < 240 ? 1 : outputs % 3;

    // The nine scalars first, so that sino can be as long as they ask.
    double x[10] = {};
    size_t n[10] = {};
    for (int k = 1; k < 10; ++k) {
        x[k] = value(in);
        n[k] = 1 + (in.byte() < 224 ? 0 : in.byte() % max_scalar_elements);
    }
    const double product = x[1] * x[2] * x[3] * x[7];
    const uint8_t length = in.byte();
    n[0] = length < 192 && product >= 0 && product <= double(max_sino_elements) && product == std::floor(product)
               ? size_t(product)
               : length % (max_sino_elements / 8);

    std::vector<embedded::array_ptr> inputs;
    inputs.push_back(input(in, own, n[0], value(in)));
    for (int k = 1; k < 10; ++k) inputs.push_back(input(in, own, n[k], x[k]));
    inputs.resize(size_t(nrhs) <= inputs.size() ? size_t(nrhs) : inputs.size());
    while (int(inputs.size()) < nrhs) inputs.push_back(embedded::make_double(1));

    std::vector<const mxArray*> raw;
    for (const auto& a : inputs) raw.push_back(a.get());
    long live = 0;
    const embedded::call_result r = fuzz::checked_call(RAYFOLD_FUZZ_MODULE, nlhs, raw, live);
    if (r.failed) return 0;
    if (nrhs != 10 || nlhs != 1) fuzz::broken("an image for a wrong number of inputs or outputs", r);
    if (r.outputs.size() != 1 || !r.outputs[0]) fuzz::broken("no image", r);
    if (mxGetClassID(r.outputs[0].get()) != own) fuzz::broken("an image of another class", r);
    if (embedded::live_arrays() != live + 1) fuzz::broken("arrays besides the image left behind", r);
    return 0;
}
