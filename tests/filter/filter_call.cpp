/*
 * Builds rayfold_filter's positional inputs from a sinogram and scalars, ending the list early
 * when optional ones are left out, then makes the call.
 */
#include "filter_call.h"

namespace testing_support {

embedded::call_result filter_call(const std::vector<double>& sino, mxClassID sino_class, double nb, double type,
                                  const std::string& filter, double scaling) {
    std::vector<embedded::array_ptr> in = make_inputs(sino, {nb, type, 0, 0, 0, 0, 0, 0, 0}, sino_class,
                                                      mxDOUBLE_CLASS);
    in.resize(3);  // sino and the first two scalars: nb, type
    if (!filter.empty()) in.push_back(embedded::make_string(filter));
    // Scaling needs a filter before it: with filter "" and scaling 0.5 the call still gets three
    // inputs.
    if (!filter.empty() && scaling != 0) in.push_back(embedded::make_double(scaling));
    return call("rayfold_filter", in);
}

}  // namespace testing_support
