// The frequency response that turns a projection into what the unfiltered
// backprojection inverts. With bins as unit length and w in cycles per bin,
// a type of D image dimensions needs pi^(D-1) * |w|^(D-1): the passes
// average each angle family over half a turn and weight it by |cos|^e, the
// measure of the sphere of directions, which leaves the ramp's power and
// that constant to the filter.
#pragma once

#include "filter_window.h"
#include "host/host_buffer.h"

namespace rayfold {

struct filter_request {
    int dims;               // D, 2 to 4
    filter_window window;   // not none: that is no filtering at all
    double scaling;         // frequency scaling, in (0, 1]
};

// The transform length for projections of nb bins: the smallest even
// length of at least 2 * nb whose only prime factors are 2, 3, 5 and 7, so
// that the zero padding makes the circular convolution a linear one and
// FFTW runs at its fast radices.
int padded_length(int nb);

// n real factors, one for each frequency k / n of a transform of length n
// (k = 0..n-1), the inverse transform's 1 / n included. The response is
// even: factor n - k is factor k, so the real transforms read the first
// n / 2 + 1 and the complex ones all n.
host::buffer<double> filter_response(int n, const filter_request& request);

}  // namespace rayfold
