// Stand-in until the cores take slab ranges: each slab is cut from a
// whole call of the module.
#include "slab_modules.h"

#include "common/call_error.h"
#include "module_files.h"
#include "module_run.h"

#include <cstring>

namespace rayfold::cli {
namespace {

embedded::call_result whole_image(const std::string& module, const mxArray* const* inputs) {
    const embedded::module& m = load_module(module_folder(""), module);
    embedded::call_result r = m.call(1, std::vector<const mxArray*>(inputs, inputs + 10));
    if (r.failed) throw call_error("%s", r.message.c_str());
    return r;
}

}  // namespace

slab_plan plan_slabs(const std::string& module, const mxArray* const* inputs) {
    const embedded::call_result r = whole_image(module, inputs);
    const mxArray* image = r.outputs[0].get();
    slab_plan p;
    p.dims.assign(mxGetDimensions(image), mxGetDimensions(image) + mxGetNumberOfDimensions(image));
    p.image_class = mxGetClassID(image);
    p.positions = int64_t(mxGetScalar(inputs[7]));
    p.elements_per_position = int64_t(mxGetNumberOfElements(image)) / p.positions;
    p.bytes_per_position = double(p.elements_per_position) * double(p.element_bytes());
    return p;
}

void compute_slab(const std::string& module, const mxArray* const* inputs, slab_range range, void* out) {
    const slab_plan p = plan_slabs(module, inputs);
    const size_t bytes = size_t(p.elements_per_position) * p.element_bytes();
    const embedded::call_result r = whole_image(module, inputs);
    std::memcpy(out, static_cast<const char*>(mxGetData(r.outputs[0].get())) + size_t(range.first - 1) * bytes,
                size_t(range.width()) * bytes);
}

}  // namespace rayfold::cli
