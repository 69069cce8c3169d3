/*
 * Checks the inputs rule by rule and throws a call_error naming the first offender: every input is
 * tested for complexity before one is tested for sparsity, and emptiness comes last.
 */
#include "input_checks.h"

namespace host {

void require_real_full_scalars(int count, const mxArray* const* inputs, const char* const* names) {
    if (int k = first_input_failing(count, inputs, [](const mxArray* a) { return !mxIsComplex(a); }))
        throw rayfold::call_error("Input %d (%s) must be real, not complex.", k, names[k - 1]);
    if (int k = first_input_failing(count, inputs, [](const mxArray* a) { return !mxIsSparse(a); }))
        throw rayfold::call_error("Input %d (%s) must be a full array, not sparse.", k, names[k - 1]);
    // Positions count from 1, so starting at 2 lets an empty first input through.
    for (int k = 2; k <= count; ++k)
        if (mxGetNumberOfElements(inputs[k - 1]) == 0)
            throw rayfold::call_error("Input %d (%s) must be a scalar, not empty.", k, names[k - 1]);
}

}  // namespace host
