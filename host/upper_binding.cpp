#include "upper_binding.h"

#include "call_display.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace by_ref {
namespace {

// A text of given length as the zero-ended text the host's own calls take.
// Short texts are copied on the stack: the error call must not leave a
// buffer of ours behind when it does not return.
template <size_t Capacity>
struct zero_ended {
    char text[Capacity];
    zero_ended(const char* source, int length) {
        const size_t n = std::min(static_cast<size_t>(length > 0 ? length : 0), Capacity - 1);
        std::memcpy(text, source, n);
        text[n] = '\0';
    }
};

}  // namespace

void mexErrMsgTxt(const char* text, const int& length) {
    const zero_ended<512> message(text, length);
    ::mexErrMsgTxt(message.text);
}

// Shown at once: the direct modules' texts end without a newline, and a
// host that waits for one would show them all when the call returns.
void mexPrintf(const char* text, const int& length) {
    ::mexPrintf("%.*s", length, text);
    host::show_text();
}

int mexCallMATLAB(const int& nlhs, mxArray** plhs, const int& nrhs, mxArray** prhs,
                  const char* name, const int& name_length) {
    const zero_ended<64> function(name, name_length);
    return ::mexCallMATLAB(nlhs, plhs, nrhs, prhs, function.text);
}

int mxIsNumeric(const mxArray* const& array) { return ::mxIsNumeric(array) ? 1 : 0; }
mwSize mxGetM(const mxArray* const& array) { return static_cast<mwSize>(::mxGetM(array)); }
mwSize mxGetN(const mxArray* const& array) { return static_cast<mwSize>(::mxGetN(array)); }
void* mxGetPr(const mxArray* const& array) { return ::mxGetData(array); }

void mxCopyPtrToReal8(void* const& source, double* destination, const mwSize& count) {
    std::memcpy(destination, source, static_cast<size_t>(count) * sizeof(double));
}

void mxCopyPtrToReal4(void* const& source, float* destination, const mwSize& count) {
    std::memcpy(destination, source, static_cast<size_t>(count) * sizeof(float));
}

mxClassID mxClassIDFromClassName(const char* name, const int& length) {
    static const struct { const char* name; mxClassID id; } classes[] = {
        {"double", mxDOUBLE_CLASS}, {"single", mxSINGLE_CLASS}, {"int8", mxINT8_CLASS},
        {"uint8", mxUINT8_CLASS},   {"int16", mxINT16_CLASS},   {"uint16", mxUINT16_CLASS},
        {"int32", mxINT32_CLASS},   {"uint32", mxUINT32_CLASS}, {"int64", mxINT64_CLASS},
        {"uint64", mxUINT64_CLASS}, {"char", mxCHAR_CLASS},     {"logical", mxLOGICAL_CLASS},
        {"cell", mxCELL_CLASS},     {"struct", mxSTRUCT_CLASS}, {"function_handle", mxFUNCTION_CLASS},
    };
    const std::string wanted(name, static_cast<size_t>(length > 0 ? length : 0));
    for (const auto& c : classes)
        if (wanted == c.name) return c.id;
    return mxUNKNOWN_CLASS;
}

mxArray* mxCreateFull(const mwSize& m, const mwSize& n, const int& complexity) {
    return ::mxCreateDoubleMatrix(m, n, complexity ? mxCOMPLEX : mxREAL);
}

mxArray* mxCreateDoubleMatrix(const mwSize& m, const mwSize& n, const int& complexity) {
    return ::mxCreateDoubleMatrix(m, n, complexity ? mxCOMPLEX : mxREAL);
}

mxArray* mxCreateNumericArray(const mwSize& ndim, const mwSize* dims, const mxClassID& id,
                              const int& complexity) {
    return ::mxCreateNumericArray(ndim, dims, id, complexity ? mxCOMPLEX : mxREAL);
}

}  // namespace by_ref
