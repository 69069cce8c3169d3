// Fuzzes one module's gateway through the embedded host. The bytes decode
// into the numbers of inputs and outputs and into each input's class, shape
// and values; most decoded calls are consistent (sino as long as the counts
// ask), so the fuzzer gets past the first checks. Element counts are capped
// and the host is small, so every run is quick. Whatever the inputs, the
// call must end in an image of the module's class or in an error, with
// nothing left behind; anything else aborts.
#include "embedded_host.h"
#include "fuzz_contract.h"
#include "fuzz_inputs.h"
#include "module_table.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace fuzz;

constexpr size_t max_sino_elements = 2048;

mxClassID own_class() {
    return embedded::find_module(RAYFOLD_FUZZ_MODULE)->data_class;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::prepare(RAYFOLD_FUZZ_MODULE);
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
    const scalar_draw s = draw_scalars(in);
    const size_t elements = data_length(in, s.x[1] * s.x[2] * s.x[3] * s.x[7], max_sino_elements);
    std::vector<embedded::array_ptr> inputs = ten_inputs(in, own, elements, s);
    const std::vector<const mxArray*> raw = first_inputs(inputs, nrhs);
    long live = 0;
    const embedded::call_result r = fuzz::checked_call(RAYFOLD_FUZZ_MODULE, nlhs, raw, live);
    if (r.failed) return 0;
    if (nrhs != 10 || nlhs != 1) fuzz::broken("an image for a wrong number of inputs or outputs", r);
    if (r.outputs.size() != 1 || !r.outputs[0]) fuzz::broken("no image", r);
    if (mxGetClassID(r.outputs[0].get()) != own) fuzz::broken("an image of another class", r);
    if (embedded::live_arrays() != live + 1) fuzz::broken("arrays besides the image left behind", r);
    return 0;
}
