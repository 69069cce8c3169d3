/*
 * Turns a sinogram into its filtered form by one call of the rayfold_filter module.
 * filter_sinogram first has in_class copy the data into the class of the module that will use it,
 * and passes the original on when no copy is made. A refused filter becomes a std::runtime_error;
 * otherwise the first output moves to the caller.
 */
#include "sinogram_filter.h"

#include "module_run.h"

#include <stdexcept>

namespace rayfold::cli {
namespace {

// sino in `target` when it is single or double and differs from it.
embedded::array_ptr in_class(const mxArray* sino, mxClassID target) {
    const mxClassID id = mxGetClassID(sino);
    // Null tells the caller to use sino itself; integer and other classes go to the filter
    // unconverted.
    if (id == target || (id != mxSINGLE_CLASS && id != mxDOUBLE_CLASS)) return nullptr;
    const std::vector<size_t> dims(mxGetDimensions(sino), mxGetDimensions(sino) + mxGetNumberOfDimensions(sino));
    embedded::array_ptr copy = embedded::make_numeric(target, dims);
    const size_t n = mxGetNumberOfElements(sino);
    for (size_t i = 0; i < n; ++i) {
        if (target == mxSINGLE_CLASS) embedded::data<float>(copy.get())[i] = float(embedded::data<double>(sino)[i]);
        else embedded::data<double>(copy.get())[i] = double(embedded::data<float>(sino)[i]);
    }
    return copy;
}

}  // namespace

embedded::array_ptr filter_sinogram(const std::string& module_folder, const mxArray* sino, const mxArray* nb,
                                    const mxArray* type, const std::string& window, mxClassID module_class) {
    // Named so that the copy outlives the call, which takes only borrowed pointers.
    const embedded::array_ptr converted = in_class(sino, module_class);
    const embedded::array_ptr name = embedded::make_string(window);
    const embedded::module& filter = load_module(module_folder, "rayfold_filter");
    embedded::call_result r = filter.call(1, {converted ? converted.get() : sino, nb, type, name.get()});
    if (r.failed) throw std::runtime_error("rayfold_filter failed: " + r.message);
    return std::move(r.outputs[0]);
}

}  // namespace rayfold::cli
