// Calling rayfold_filter in the embedded host from a test.
#pragma once

#include "module_call.h"

#include <string>
#include <vector>

namespace testing_support {

// rayfold_filter(sino, nb, type[, filter[, scaling]]) on a column of the
// given class; filter "" leaves out the last two inputs, scaling 0 the last.
embedded::call_result filter_call(const std::vector<double>& sino, mxClassID sino_class, double nb, double type,
                                  const std::string& filter = "", double scaling = 0);

// The array's values widened to double (as values(), named for readability).
inline std::vector<double> filtered(const embedded::call_result& r) { return values(r.outputs[0].get()); }

}  // namespace testing_support
