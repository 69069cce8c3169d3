#include "slab_modules.h"

#include "common/call_error.h"
#include "direct/direct_slabs.h"
#include "host/gateway_runner.h"
#include "lut/lut_slabs.h"

#include <stdexcept>

namespace rayfold::cli {
namespace {

// Runs body as a module call would: a failure to obtain memory becomes the
// module's own out-of-memory refusal, after every buffer is released.
template <class Body>
void as_module_call(Body&& body) {
    host::run_gateway(body, [](const char* message) { throw call_error("%s", message); });
}

mxArray* const* writable(const mxArray* const* inputs) { return const_cast<mxArray* const*>(inputs); }

}  // namespace

slab_plan plan_slabs(const std::string& module, const mxArray* const* inputs) {
    slab_plan plan;
    as_module_call([&] {
        if (module == "rayfold_lut32") plan = plan_lut_slabs(inputs);
        else if (module == "rayfold_direct64" || module == "rayfold_direct64_legacy")
            plan = plan_direct_slabs<double>(writable(inputs));
        else if (module == "rayfold_direct32") plan = plan_direct_slabs<float>(writable(inputs));
        else throw std::invalid_argument("no module named " + module);
    });
    return plan;
}

void compute_slab(const std::string& module, const mxArray* const* inputs, slab_range range, void* out) {
    as_module_call([&] {
        if (module == "rayfold_lut32") compute_lut_slab(inputs, range, static_cast<float*>(out));
        else if (module == "rayfold_direct64" || module == "rayfold_direct64_legacy")
            compute_direct_slab<double>(writable(inputs), range, static_cast<double*>(out));
        else if (module == "rayfold_direct32") compute_direct_slab<float>(writable(inputs), range, static_cast<float*>(out));
        else throw std::invalid_argument("no module named " + module);
    });
}

}  // namespace rayfold::cli
