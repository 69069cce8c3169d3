// rayfold_direct32: the direct backprojector on single data; the output is
// a single column whose class the host names.
#include "direct_gateway.h"

void by_ref::MEXFUNCTION(int& nlhs, mxArray** plhs, int& nrhs, mxArray** prhs) {
    rayfold::run_direct_gateway<float>(nlhs, plhs, nrhs, prhs, [](int64_t n) {
        const mxClassID single = by_ref::mxClassIDFromClassName("single", 6);
        const mwSize dims[2] = {mwSize(n), mwSize(1)};
        return by_ref::mxCreateNumericArray(mwSize(2), dims, single, 0);
    });
}
