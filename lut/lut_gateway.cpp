// The entry of rayfold_lut32: checks the ten inputs, creates the image and
// runs the backprojector. Every check runs before the image exists.
#include "backproject_three_pass.h"
#include "common/inputs.h"
#include "common/memory_needs.h"
#include "host/gateway_runner.h"
#include "host/host_api.h"
#include "host/input_values.h"
#include "host/result_copies.h"
#include "lut_checks.h"

#include <cmath>

namespace {

void lut_gateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    using namespace rayfold;
    const lut_call c = check_lut_call(nlhs, nrhs, prhs);
    const int dims = c.preset->dims();
    const double side = std::floor(double(c.in.nb));
    require_memory(peak_bytes(lut_bytes_needed(c), 4.0 * std::pow(side, dims), host::result_copies));

    const host::input_values<float> sino(prhs[in_sino]);
    mwSize lengths[4];
    for (int i = 0; i < dims; ++i) lengths[i] = mwSize(side);  // trunc(nb): nb is at least 1
    host::output_guard output(mxCreateNumericArray(mwSize(dims), lengths, mxSINGLE_CLASS, mxREAL));
    backproject_three_pass(sino.data(), c.in.np, c.in.na, c.in.ns, c.in.plri, c.in.azii, c.in.speci, c.in.nb,
                           c.in.bin_center, c.in.type, static_cast<float*>(mxGetData(output.get())));
    plhs[0] = output.release();
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    host::run_gateway([&] { lut_gateway(nlhs, plhs, nrhs, prhs); },
                      [](const char* message) { mexErrMsgTxt(message); });
}
