// The host's floor for the Octave benchmark: creates, with the call the
// modules use, an array of the given class and dimensions and returns it,
// doing nothing else. bench/octave_bench.m builds it with mkoctfile.
//   a = host_floor(class_name, dims)   % class_name 'single' or 'double'
#include <mex.h>

#include <cstring>
#include <vector>

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs != 2 || nlhs != 1 || !mxIsChar(prhs[0]) || !mxIsDouble(prhs[1]))
        mexErrMsgTxt("usage: a = host_floor(class_name, dims)");
    char name[16] = {0};
    mxGetString(prhs[0], name, sizeof name);
    const mxClassID id = std::strcmp(name, "single") == 0 ? mxSINGLE_CLASS : mxDOUBLE_CLASS;
    const double* d = mxGetPr(prhs[1]);
    std::vector<mwSize> dims(d, d + mxGetNumberOfElements(prhs[1]));
    plhs[0] = mxCreateNumericArray(mwSize(dims.size()), dims.data(), id, mxREAL);
}
