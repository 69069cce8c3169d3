#include "slab_modules.h"

#include "common/call_error.h"
#include "direct/direct_slabs.h"
#include "host/gateway_runner.h"
#include "lut/lut_slabs.h"
#include "module_table.h"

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

// Which core serves a module: the lookup-table one behind the lower binding,
// the direct one in the module's class behind the upper.
enum class slab_core { lut, direct_double, direct_single };

slab_core core_of(const std::string& module) {
    const embedded::module_facts* facts = embedded::find_module(module);
    if (!facts) throw std::invalid_argument("no module named " + module);
    if (facts->entry == embedded::binding::lower) return slab_core::lut;
    return facts->data_class == mxDOUBLE_CLASS ? slab_core::direct_double : slab_core::direct_single;
}

}  // namespace

slab_plan plan_slabs(const std::string& module, const mxArray* const* inputs) {
    slab_plan plan;
    as_module_call([&] {
        const slab_core core = core_of(module);
        if (core == slab_core::lut) plan = plan_lut_slabs(inputs);
        else if (core == slab_core::direct_double) plan = plan_direct_slabs<double>(writable(inputs));
        else plan = plan_direct_slabs<float>(writable(inputs));
    });
    return plan;
}

void compute_slab(const std::string& module, const mxArray* const* inputs, slab_range range, void* out) {
    as_module_call([&] {
        const slab_core core = core_of(module);
        if (core == slab_core::lut) compute_lut_slab(inputs, range, static_cast<float*>(out));
        else if (core == slab_core::direct_double)
            compute_direct_slab<double>(writable(inputs), range, static_cast<double*>(out));
        else compute_direct_slab<float>(writable(inputs), range, static_cast<float*>(out));
    });
}

}  // namespace rayfold::cli
