// Fuzzes the gateways on the projector's ten inputs through the embedded
// host: rayfold_project, and rayfold_iterate with its six options after
// them. The bytes decode as the backprojectors' target decodes them, with
// the data mostly as long as the counts ask (nb^D image values for the
// projector, nb*ns*na*np data values for the solvers) and mostly single or
// double. Whatever the inputs, the call must end in outputs of the class
// and size its counts promise, or in an error, with nothing left behind.
#include "common/narrowing.h"
#include "embedded_host.h"
#include "fuzz_contract.h"
#include "fuzz_inputs.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace fuzz;

constexpr size_t max_data_elements = 2048;
const bool solving = std::strcmp(RAYFOLD_FUZZ_MODULE, "rayfold_iterate") == 0;

// D of the type's image, for the types the modules know; 2 for the rest,
// which the gateway refuses whatever the image holds.
int dimensions(double type) {
    if (type == 14) return 3;
    return type >= 1 && type < 8 ? int(std::floor((13 - type) / 3)) : 2;
}

// Iterations are read as a count up to 1e9; more than a few that the
// gateway would run only slow the fuzzer down, so such a value is made
// one it refuses.
embedded::array_ptr iterations(byte_reader& in) {
    static const double picks[] = {0, 1, 2, 3, -1, 0.5, NAN, INFINITY, 2e9};
    embedded::array_ptr a = input(in, mxDOUBLE_CLASS, 1, picks[in.byte() % 9]);
    if (mxIsNumeric(a.get()) && mxGetNumberOfElements(a.get()) > 0) {
        const double k = mxGetScalar(a.get());
        if (k > 3 && k <= 1e9) return embedded::make_double(2e9);
    }
    return a;
}

// The six options: method, iterations, tolerance, nonnegative, initial
// image (mostly empty or of nb^D values) and verbose.
void add_options(byte_reader& in, std::vector<embedded::array_ptr>& inputs, mxClassID own, double image) {
    const double method = in.byte() < 224 ? 1 + in.byte() % 2 : value(in);
    inputs.push_back(input(in, mxDOUBLE_CLASS, 1, method));
    inputs.push_back(iterations(in));
    inputs.push_back(input(in, mxDOUBLE_CLASS, 1, in.byte() < 192 ? 0.0 : value(in)));
    inputs.push_back(input(in, mxDOUBLE_CLASS, 1, in.byte() % 2));
    const uint8_t start = in.byte();
    const size_t n = start < 128 ? 0 : start < 224 ? data_length(in, image, max_data_elements) : start % 8;
    inputs.push_back(n == 0 ? embedded::make_numeric(mxDOUBLE_CLASS, {0, 0}) : input(in, own, n, value(in)));
    inputs.push_back(input(in, mxDOUBLE_CLASS, 1, in.byte() % 2));
}

void expect_output(const embedded::call_result& r, size_t k, mxClassID id, double elements) {
    const mxArray* a = k < r.outputs.size() ? r.outputs[k].get() : nullptr;
    if (!a) broken("an output missing", r);
    if (mxGetClassID(a) != id) broken("an output of another class", r);
    if (double(mxGetNumberOfElements(a)) != elements) broken("an output of another size", r);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::prepare(RAYFOLD_FUZZ_MODULE);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    byte_reader in(data, size);
    const int inputs_wanted = solving ? 16 : 10;
    const uint8_t counts = in.byte(), outputs = in.byte();
    const int nrhs = counts < 240 ? inputs_wanted : counts % 18;
    const int nlhs = outputs < 240 ? 1 + (!solving && outputs % 2) : outputs % 4;
    const mxClassID own = in.byte() % 2 ? mxSINGLE_CLASS : mxDOUBLE_CLASS;

    const scalar_draw s = draw_scalars(in);
    const double image = std::pow(s.x[7], dimensions(s.x[9])), samples = s.x[1] * s.x[2] * s.x[3] * s.x[7];
    std::vector<embedded::array_ptr> inputs =
        ten_inputs(in, own, data_length(in, solving ? samples : image, max_data_elements), s);
    if (solving) add_options(in, inputs, own, image);
    const std::vector<const mxArray*> raw = first_inputs(inputs, nrhs);
    long live = 0;
    const embedded::call_result r = checked_call(RAYFOLD_FUZZ_MODULE, nlhs, raw, live);
    if (r.failed) return 0;
    if (nrhs != inputs_wanted || nlhs < 1 || nlhs > (solving ? 1 : 2))
        broken("outputs for a wrong number of inputs or outputs", r);
    // Computed in single for single data, in double for every other class.
    const mxClassID id = mxGetClassID(raw[0]) == mxSINGLE_CLASS ? mxSINGLE_CLASS : mxDOUBLE_CLASS;
    // The scalars as the gateway reads them: rounded to single for single data.
    auto scalar = [&](int k) {
        const double v = mxGetScalar(raw[k]);
        return id == mxSINGLE_CLASS ? double(rayfold::fl(v)) : v;
    };
    const double np = scalar(1), na = scalar(2), ns = scalar(3), nb = scalar(7), d = dimensions(std::floor(scalar(9)));
    if (solving) expect_output(r, 0, id, std::pow(nb, d));
    else expect_output(r, 0, id, nb * ns * na * np);
    if (nlhs == 2) expect_output(r, 1, id, ns * na * np);
    if (embedded::live_arrays() != live + nlhs) broken("arrays besides the outputs left behind", r);
    return 0;
}
