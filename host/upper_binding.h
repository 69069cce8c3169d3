// The upper-case binding of the extension interface: every argument passed
// by reference and every text followed by its length, as by-reference
// (Fortran-style) modules call the host. Hosts of today no longer offer some
// of these operations (mxCreateFull, mxCopyPtrToReal4/8,
// mxClassIDFromClassName); they are supplied here on top of the host's own
// operations, so a module reads the same on every host.
#pragma once

#include "host_api.h"

// Some hosts' headers map older names onto newer calls with macros; this
// binding defines its own functions of those names.
#undef mxCreateFull

namespace by_ref {

void mexErrMsgTxt(const char* text, const int& length);
void mexPrintf(const char* text, const int& length);
int mexCallMATLAB(const int& nlhs, mxArray** plhs, const int& nrhs, mxArray** prhs,
                  const char* name, const int& name_length);

int mxIsNumeric(const mxArray* const& array);
mwSize mxGetM(const mxArray* const& array);
mwSize mxGetN(const mxArray* const& array);
void* mxGetPr(const mxArray* const& array);  // start of the real data, of any class
void mxCopyPtrToReal8(void* const& source, double* destination, const mwSize& count);
void mxCopyPtrToReal4(void* const& source, float* destination, const mwSize& count);

mxClassID mxClassIDFromClassName(const char* name, const int& length);
mxArray* mxCreateFull(const mwSize& m, const mwSize& n, const int& complexity);
mxArray* mxCreateDoubleMatrix(const mwSize& m, const mwSize& n, const int& complexity);
mxArray* mxCreateNumericArray(const mwSize& ndim, const mwSize* dims, const mxClassID& id,
                              const int& complexity);

// The entry a by-reference module defines. host/upper_entry.cpp exports it
// under the name the platform's by-reference convention gives it.
void MEXFUNCTION(int& nlhs, mxArray** plhs, int& nrhs, mxArray** prhs);

}  // namespace by_ref
