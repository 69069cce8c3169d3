// Floors for the Octave benchmark that make the host calls of a
// rayfold_lut32 call other than its passes and our own work: it takes the
// module's ten inputs, reads them with the calls the module's checks make,
// creates the module's single image (side nb, as many dimensions as the
// type has) with the module's call, in the module's order, and returns it.
// HOST_CALLS, set when it is built, says how much more it does:
//   1  host_floor_inputs  only that
//   2  host_floor_line    and shows the parameter line through disp
//   3  host_floor_texts   and prints the four progress texts, each flushed
//   4  host_floor_written and, between the first text and the second, writes
//                         every value of its image, the later texts' clock
//                         showing how long that took (in seconds, to the
//                         microsecond): the host's share of a call whose
//                         image is written, as a module's is, is the call
//                         less that clock
// bench/octave_bench.m builds the four with mkoctfile, with lut/scan_preset.cpp.
//   image = host_floor_texts(sino, np, na, ns, plri, azii, speci, nb, bin_center, type)
#include <mex.h>
#include <octave/octave-config.h>
#include <octave/pager.h>

#include "lut/scan_preset.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#ifndef HOST_CALLS
#define HOST_CALLS 3
#endif

namespace {

// The calls of the module's checks: class, complexity, sparsity and size of
// each input, each scalar's value, the data's extent and class and its data.
void read_inputs(int nrhs, const mxArray* prhs[], double v[10]) {
    bool usable = nrhs == 10;
    for (int k = 0; usable && k < nrhs; ++k) usable = mxIsNumeric(prhs[k]);
    for (int k = 0; usable && k < nrhs; ++k) usable = !mxIsComplex(prhs[k]);
    for (int k = 0; usable && k < nrhs; ++k) usable = !mxIsSparse(prhs[k]);
    for (int k = 1; usable && k < nrhs; ++k) usable = mxGetNumberOfElements(prhs[k]) > 0;
    if (!usable) mexErrMsgTxt("usage: image = host_floor_...(sino, np, na, ns, plri, azii, speci, nb, bin_center, type)");
    for (int k = 1; k < 10; ++k) v[k] = mxGetScalar(prhs[k]);
    v[0] = double(mxGetM(prhs[0])) * double(mxGetN(prhs[0]));
    if (mxGetClassID(prhs[0]) != mxSINGLE_CLASS || !mxGetData(prhs[0])) mexErrMsgTxt("sino must be single");
}

void show_line(const double v[10]) {
    char line[512];
    std::snprintf(line, sizeof line, "%f %f %f %f %f %f %f %f %f\n", v[1], v[2], v[3], v[4], v[5], v[6], v[7],
                  v[8], v[9]);
    mxArray* text = mxCreateString(line);
    mexCallMATLAB(0, nullptr, 1, &text, "disp");
}

// The texts, the first before `work` and the others after it with the
// seconds it took.
template <class Work>
void print_texts(Work&& work) {
    const char* const texts[4] = {"Entering first loop\n", " second loop, clock=%f\n", " third loop, clock= %f\n",
                                  " DONE. clock=%f\n"};
    double seconds = 0;
    for (int k = 0; k < 4; ++k) {
        if (k == 1) {
            const auto start = std::chrono::steady_clock::now();
            work();
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        mexPrintf(texts[k], seconds);
        octave::flush_stdout();
    }
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    double v[10];
    read_inputs(nrhs, prhs, v);
    if (nlhs != 1) mexErrMsgTxt("One output required. [image]");
    const rayfold::scan_preset* preset = rayfold::find_scan_preset(int(std::floor(v[9])));
    if (!preset) mexErrMsgTxt("unknown type");
    const mwSize side = mwSize(std::floor(v[7])), lengths[4] = {side, side, side, side};
    plhs[0] = mxCreateNumericArray(mwSize(preset->dims()), lengths, mxSINGLE_CLASS, mxREAL);
    if (HOST_CALLS >= 2) show_line(v);
    float* image = static_cast<float*>(mxGetData(plhs[0]));
    if (HOST_CALLS >= 3)
        print_texts([&] { if (HOST_CALLS >= 4) std::fill(image, image + mxGetNumberOfElements(plhs[0]), 1.0f); });
}
