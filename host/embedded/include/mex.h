/* The extension interface as the embedded host offers it: the array and
   host operations our modules call, with the names and argument lists
   that extension modules are written against. Written for this project;
   the embedded host (host/embedded/embedded_*.cpp) implements every entry. */
#ifndef RAYFOLD_EMBEDDED_MEX_H
#define RAYFOLD_EMBEDDED_MEX_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef size_t mwSize;
typedef size_t mwIndex;
typedef struct mxArray_tag mxArray;

typedef enum {
    mxUNKNOWN_CLASS = 0,
    mxCELL_CLASS,
    mxSTRUCT_CLASS,
    mxLOGICAL_CLASS,
    mxCHAR_CLASS,
    mxVOID_CLASS,
    mxDOUBLE_CLASS,
    mxSINGLE_CLASS,
    mxINT8_CLASS,
    mxUINT8_CLASS,
    mxINT16_CLASS,
    mxUINT16_CLASS,
    mxINT32_CLASS,
    mxUINT32_CLASS,
    mxINT64_CLASS,
    mxUINT64_CLASS,
    mxFUNCTION_CLASS
} mxClassID;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

#if defined(__GNUC__) && !defined(_WIN32)
#define RAYFOLD_HOST_API __attribute__((visibility("default")))
#else
#define RAYFOLD_HOST_API
#endif

/* The one entry of a module built on the lower-case binding. */
void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

RAYFOLD_HOST_API int mexPrintf(const char* format, ...);
RAYFOLD_HOST_API void mexErrMsgTxt(const char* message);
RAYFOLD_HOST_API int mexCallMATLAB(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[],
                                   const char* name);

RAYFOLD_HOST_API void* mxMalloc(size_t bytes);
RAYFOLD_HOST_API void mxFree(void* block);

RAYFOLD_HOST_API mxArray* mxCreateNumericArray(mwSize ndim, const mwSize* dims, mxClassID id,
                                               mxComplexity complexity);
/* Values left to the caller to write: here every bit is set, a NaN in every float. */
RAYFOLD_HOST_API mxArray* mxCreateUninitNumericArray(mwSize ndim, const mwSize* dims, mxClassID id,
                                                     mxComplexity complexity);
RAYFOLD_HOST_API mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity);
RAYFOLD_HOST_API mxArray* mxCreateString(const char* text);
RAYFOLD_HOST_API void mxDestroyArray(mxArray* array);

RAYFOLD_HOST_API bool mxIsNumeric(const mxArray* array);
RAYFOLD_HOST_API bool mxIsComplex(const mxArray* array);
RAYFOLD_HOST_API bool mxIsSparse(const mxArray* array);
RAYFOLD_HOST_API mxClassID mxGetClassID(const mxArray* array);
RAYFOLD_HOST_API bool mxIsChar(const mxArray* array);
RAYFOLD_HOST_API int mxGetString(const mxArray* array, char* text, mwSize room);
RAYFOLD_HOST_API double mxGetScalar(const mxArray* array);
RAYFOLD_HOST_API size_t mxGetM(const mxArray* array);
RAYFOLD_HOST_API size_t mxGetN(const mxArray* array);
RAYFOLD_HOST_API size_t mxGetNumberOfElements(const mxArray* array);
RAYFOLD_HOST_API mwSize mxGetNumberOfDimensions(const mxArray* array);
RAYFOLD_HOST_API const mwSize* mxGetDimensions(const mxArray* array);
RAYFOLD_HOST_API double* mxGetPr(const mxArray* array);
RAYFOLD_HOST_API void* mxGetData(const mxArray* array);

#ifdef __cplusplus
}
#endif

#endif
