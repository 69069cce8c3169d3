// The exported entry of a by-reference module, and the one place that
// decides its name: the platform's by-reference (Fortran-style) convention,
// gfortran's lower case with a trailing underscore on Linux and macOS, and
// upper case on Windows (decorated by stdcall as _MEXFUNCTION@16 on 32-bit).
#include "upper_binding.h"

#if defined(_WIN32)
#define RAYFOLD_EXPORT __declspec(dllexport)
#define RAYFOLD_BY_REF_ENTRY MEXFUNCTION
#if defined(_WIN64)
#define RAYFOLD_CALLING
#else
#define RAYFOLD_CALLING __stdcall
#endif
#else
#define RAYFOLD_EXPORT __attribute__((visibility("default")))
#define RAYFOLD_BY_REF_ENTRY mexfunction_
#define RAYFOLD_CALLING
#endif

extern "C" RAYFOLD_EXPORT void RAYFOLD_CALLING RAYFOLD_BY_REF_ENTRY(int& nlhs, mxArray** plhs,
                                                                   int& nrhs, mxArray** prhs) {
    by_ref::MEXFUNCTION(nlhs, plhs, nrhs, prhs);
}
