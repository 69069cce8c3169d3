// The exported entry of a by-reference module (its name and convention:
// by_reference_entry.h).
#include "by_reference_entry.h"
#include "upper_binding.h"

#if defined(_WIN32)
#define RAYFOLD_EXPORT __declspec(dllexport)
#else
#define RAYFOLD_EXPORT __attribute__((visibility("default")))
#endif

extern "C" RAYFOLD_EXPORT void RAYFOLD_BY_REF_CALLING RAYFOLD_BY_REF_ENTRY(int& nlhs, mxArray** plhs,
                                                                          int& nrhs, mxArray** prhs) {
    by_ref::MEXFUNCTION(nlhs, plhs, nrhs, prhs);
}
