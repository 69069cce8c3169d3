// Calling a built module in the embedded host from a test: the ten inputs
// as data, the module file by name, and helpers to read the result.
#pragma once

#include "embedded_host.h"
#include "module_table.h"

#include <cstring>
#include <string>
#include <vector>

namespace testing_support {

// Where the build put the embedded modules.
std::string module_file(const std::string& name);

// A loaded module, kept for the whole test run.
const embedded::module& load(const std::string& name);

// The nine scalars in the order of the usage message.
struct scalars {
    double np, na, ns, plri, azii, speci, nb, bin_center, type;
};

// The ten inputs: sino as a column of the given class, scalars as 1x1 of the given class.
std::vector<embedded::array_ptr> make_inputs(const std::vector<double>& sino, const scalars& s,
                                             mxClassID sino_class, mxClassID scalar_class);

// Calls `name` with the inputs (nlhs 1) and returns the result.
embedded::call_result call(const std::string& name, const std::vector<embedded::array_ptr>& inputs,
                           int nlhs = 1);

// The module's float type R: single for rayfold_lut32 and rayfold_direct32.
mxClassID module_class(const std::string& name);

// The output's values, widened to double, and its raw bits for exact checks.
std::vector<double> values(const mxArray* a);
std::vector<uint64_t> bits(const mxArray* a);

// A deterministic sinogram of n values in [0, 1).
std::vector<double> test_sinogram(size_t n, unsigned seed = 1);

}  // namespace testing_support
