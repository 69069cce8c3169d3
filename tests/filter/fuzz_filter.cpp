// Fuzzes rayfold_filter's gateway through the embedded host. The bytes
// decode into the numbers of inputs and outputs, sino's class, shape and
// values (mostly a whole number of projections, so the fuzzer gets past the
// first checks), nb, type, the window's name and the frequency scaling.
// Whatever they are, the call must end in g, of sino's shape and the class
// the filter promises, or in an error, with nothing left behind.
#include "embedded_host.h"
#include "fuzz_contract.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr size_t max_elements = 4096;

struct bytes {
    const uint8_t* p;
    const uint8_t* end;
    uint8_t next() { return p < end ? *p++ : 0; }
};

// Values at the edges the gateway draws (whole or not, 0, negative, huge, not finite).
double pick(bytes& in) {
    static const double values[] = {0,    1,   2,    3,    4,   5,     6,     7,       8,   14,       15,
                                    16,   33,  64,   -1,   0.5, 1.5,   2.5,   7.5,     1e-9, 0x1p28,  0x1p28 + 1,
                                    1e30, NAN, INFINITY, -INFINITY, 0.25, 0.999, 1.0000001, -0.0, 12.0, 0x1p31};
    return values[in.next() % (sizeof values / sizeof values[0])];
}

const char* const names[] = {"Ram-Lak", "ram-lak", "SHEPP-LOGAN", "Cosine", "hamming", "Hann", "None", "none",
                             "", "Hanning", "Ram", "Ram-Lak ", "shepp-logan-shepp-logan-shepp-logan-shepp-logan"};

const mxClassID classes[] = {mxDOUBLE_CLASS, mxSINGLE_CLASS, mxINT16_CLASS, mxUINT8_CLASS, mxINT64_CLASS};

embedded::array_ptr sinogram(bytes& in, double nb) {
    const uint8_t b = in.next();
    size_t n = b % 64;
    if (b < 200 && nb >= 1 && nb <= 64 && nb == std::floor(nb)) n = size_t(nb) * (1 + in.next() % 40);
    n = std::min(n, max_elements);
    const uint8_t kind = in.next();
    if (kind >= 250)
        return kind % 2 ? embedded::make_sparse(n, 1) : embedded::make_numeric(mxDOUBLE_CLASS, {n, 1}, true);
    const std::vector<size_t> dims = kind % 3 == 0 ? std::vector<size_t>{n, 1}
                                   : kind % 3 == 1 ? std::vector<size_t>{1, n} : std::vector<size_t>{1, 1, n};
    const mxClassID id = classes[kind % 5];
    embedded::array_ptr a = embedded::make_numeric(id, dims);
    for (size_t i = 0; i < n; ++i) {
        const double x = in.next() < 250 ? double(in.next()) - 128 : pick(in);
        // A whole value that fits every integer class.
        const double whole = std::isfinite(x) ? std::fmin(std::fmax(std::trunc(x), 0.0), 255.0) : 0.0;
        if (id == mxDOUBLE_CLASS) embedded::data<double>(a.get())[i] = x;
        else if (id == mxSINGLE_CLASS) embedded::data<float>(a.get())[i] = float(x);
        else if (id == mxINT16_CLASS) embedded::data<int16_t>(a.get())[i] = int16_t(whole - 128);
        else if (id == mxUINT8_CLASS) embedded::data<uint8_t>(a.get())[i] = uint8_t(whole);
        else embedded::data<int64_t>(a.get())[i] = int64_t(whole) << 40;
    }
    return a;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::prepare("rayfold_filter");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bytes in{data, data + size};
    const uint8_t counts = in.next(), outputs = in.next();
    const int nrhs = counts < 240 ? 3 + counts % 3 : counts % 7;
    const int nlhs = outputs < 240 ? 1 : outputs % 3;
    const double nb = pick(in), type = pick(in);
    std::vector<embedded::array_ptr> inputs;
    inputs.push_back(sinogram(in, nb));
    inputs.push_back(embedded::make_double(nb));
    inputs.push_back(in.next() < 240 ? embedded::make_double(type) : embedded::make_string("5"));
    const uint8_t name = in.next();
    inputs.push_back(name < 240 ? embedded::make_string(names[name % (sizeof names / sizeof names[0])])
                                : embedded::make_double(1));
    inputs.push_back(in.next() < 240 ? embedded::make_double(pick(in)) : embedded::make_string("1"));
    while (int(inputs.size()) < nrhs) inputs.push_back(embedded::make_double(1));
    inputs.resize(size_t(nrhs));

    std::vector<const mxArray*> raw;
    for (const auto& a : inputs) raw.push_back(a.get());
    long live = 0;
    const embedded::call_result r = fuzz::checked_call("rayfold_filter", nlhs, raw, live);
    if (r.failed) return 0;
    if (nrhs < 3 || nrhs > 5 || nlhs != 1) fuzz::broken("g for a wrong number of inputs or outputs", r);
    if (r.outputs.size() != 1 || !r.outputs[0]) fuzz::broken("no g", r);
    const mxArray* g = r.outputs[0].get();
    const mxClassID expected = mxGetClassID(raw[0]) == mxSINGLE_CLASS ? mxSINGLE_CLASS : mxDOUBLE_CLASS;
    if (mxGetClassID(g) != expected) fuzz::broken("g of another class", r);
    if (mxGetNumberOfDimensions(g) != mxGetNumberOfDimensions(raw[0]) ||
        mxGetNumberOfElements(g) != mxGetNumberOfElements(raw[0]))
        fuzz::broken("g of another shape", r);
    if (embedded::live_arrays() != live + 1) fuzz::broken("arrays besides g left behind", r);
    return 0;
}
