// Checks of the inputs' classes that both gateways run, one check per call.
#pragma once

#include "common/call_error.h"
#include "host_api.h"

namespace host {

// 1-based position of the first input for which ok(input) is false; 0 if none.
template <class Ok>
int first_input_failing(int count, const mxArray* const* inputs, Ok ok) {
    for (int k = 0; k < count; ++k)
        if (!ok(inputs[k])) return k + 1;
    return 0;
}

// Refuses complex and sparse inputs, and an empty array where a scalar is
// expected (input 1 is the data and may hold any number of elements).
void require_real_full_scalars(int count, const mxArray* const* inputs, const char* const* names);

}  // namespace host
