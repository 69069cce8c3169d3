// Stand-in until the cores take slab ranges: each slab is cut from one
// whole call of the module, kept for the following slabs.
#include "slab_modules.h"

#include "common/call_error.h"
#include "module_files.h"
#include "module_run.h"

#include <cstring>
#include <map>

namespace rayfold::cli {
namespace {

const mxArray* whole_image(const std::string& module, const mxArray* const* inputs) {
    static std::map<std::pair<std::string, const mxArray* const*>, embedded::call_result> done;
    auto key = std::make_pair(module, inputs);
    auto found = done.find(key);
    if (found == done.end()) {
        const embedded::module& m = load_module(module_folder(""), module);
        embedded::call_result r = m.call(1, std::vector<const mxArray*>(inputs, inputs + 10));
        if (r.failed) throw call_error("%s", r.message.c_str());
        found = done.emplace(key, std::move(r)).first;
    }
    return found->second.outputs[0].get();
}

}  // namespace

slab_plan plan_slabs(const std::string& module, const mxArray* const* inputs) {
    const mxArray* image = whole_image(module, inputs);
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
    std::memcpy(out, static_cast<const char*>(mxGetData(whole_image(module, inputs))) + size_t(range.first - 1) * bytes,
                size_t(range.width()) * bytes);
}

}  // namespace rayfold::cli
