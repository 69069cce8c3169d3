// rayfold_direct64_legacy: rayfold_direct64 with the output created by the
// older mxCreateFull.
#include "direct_gateway.h"

void by_ref::MEXFUNCTION(int& nlhs, mxArray** plhs, int& nrhs, mxArray** prhs) {
    rayfold::run_direct_gateway<double>(nlhs, plhs, nrhs, prhs, [](int64_t n) {
        return by_ref::mxCreateFull(mwSize(n), mwSize(1), 0);
    });
}
