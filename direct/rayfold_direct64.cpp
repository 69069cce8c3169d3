// rayfold_direct64: the direct backprojector on double data; the output is
// created with mxCreateDoubleMatrix.
#include "direct_gateway.h"

void by_ref::MEXFUNCTION(int& nlhs, mxArray** plhs, int& nrhs, mxArray** prhs) {
    rayfold::run_direct_gateway<double>(nlhs, plhs, nrhs, prhs, [](int64_t n) {
        return by_ref::mxCreateDoubleMatrix(mwSize(n), mwSize(1), 0);
    });
}
