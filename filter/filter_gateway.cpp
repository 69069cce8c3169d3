// The entry of rayfold_filter: g = rayfold_filter(sino, nb, type[, filter
// [, frequency_scaling]]) filters every projection of sino so that a
// backprojection module turns g into the object itself. Every check runs
// before g exists.
#include "common/call_error.h"
#include "common/memory_needs.h"
#include "common/narrowing.h"
#include "filter_projections.h"
#include "host/gateway_runner.h"
#include "host/host_api.h"
#include "host/input_checks.h"
#include "host/input_values.h"
#include "host/result_copies.h"
#include "lut/scan_preset.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using rayfold::call_error;

constexpr const char* names[] = {"sino", "nb", "type", "filter", "frequency_scaling"};
enum { in_sino, in_nb, in_type, in_filter, in_scaling };

// Longer than any window name, so that a long text is shown cut, and refused.
constexpr size_t name_room = 40;

// The largest nb whose padded transform length FFTW's int can hold.
constexpr double largest_nb = 268435456.0;

void require_numeric(const mxArray* a, int k) {
    if (!mxIsNumeric(a)) throw call_error("Input %d (%s) must be a numeric array.", k + 1, names[k]);
}

// A whole projection length that cuts sino into whole projections.
int projection_length(const mxArray* nb_input, double elements) {
    const double nb = mxGetScalar(nb_input);
    if (!(nb >= 1.0 && nb <= largest_nb && nb == std::floor(nb)))
        throw call_error("Input 2 (nb) must be a whole number from 1 to %.0f; it is %g.", largest_nb, nb);
    if (std::fmod(elements, nb) != 0.0)
        throw call_error("Input 2 (nb) must divide the %.0f elements of input 1 (sino) into whole projections; "
                         "it is %g.", elements, nb);
    return int(nb);
}

// D as rayfold_lut32 takes it from type (the direct modules agree wherever
// either accepts the type).
int dimension_count(const mxArray* type_input) {
    const float type = rayfold::fl(mxGetScalar(type_input));
    const rayfold::scan_preset* preset = nullptr;
    if (std::isfinite(type))
        preset = rayfold::preset_for_type(std::floor(double(type)), rayfold::lut_dimension_count(type));
    if (!preset)
        throw call_error("Input 3 (type) must be one of the scan types 1, 2, 3, 4, 5, 6, 7 or 14 (a fraction is "
                         "accepted only where it keeps the image shape of its whole part); it is %g.",
                         mxGetScalar(type_input));
    return preset->dims();
}

rayfold::filter_window window_named(const mxArray* a) {
    using namespace rayfold;
    char name[name_room + 1] = "";
    if (!mxIsChar(a) || mxGetM(a) > 1 || mxGetString(a, name, sizeof name) != 0) {
        if (mxIsChar(a) && mxGetM(a) <= 1) throw call_error("Input 4 (filter) must be %s; it is '%s...'.",
                                                          filter_window_names(), name);
        throw call_error("Input 4 (filter) must be a text: %s.", filter_window_names());
    }
    filter_window window;
    if (!find_filter_window(name, &window))
        throw call_error("Input 4 (filter) must be %s; it is '%s'.", filter_window_names(), name);
    return window;
}

double frequency_scaling(const mxArray* a) {
    const double d = mxGetScalar(a);
    if (!(d > 0.0 && d <= 1.0))
        throw call_error("Input 5 (frequency_scaling) must be a finite number in (0, 1]; it is %g.", d);
    return d;
}

template <class R>
void filter_into(const mxArray* sino_input, mxArray* output, int nb, rayfold::filter_window window,
                 const rayfold::filter_request& request) {
    const host::input_values<R> sino(sino_input);
    R* g = static_cast<R*>(mxGetData(output));
    if (window == rayfold::filter_window::none) rayfold::copy_projections(sino.data(), g, sino.size());
    else rayfold::filter_projections(sino.data(), g, sino.size() / size_t(nb), nb, request);
}

void filter_gateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    using namespace rayfold;
    if (nrhs < 3 || nrhs > 5) throw call_error("3 to 5 inputs required. [sino,nb,type, filter,frequency_scaling]");
    if (nlhs != 1) throw call_error("One output required. [g]");
    for (int k : {in_sino, in_nb, in_type, in_scaling})
        if (k < nrhs) require_numeric(prhs[k], k);
    host::require_real_full_scalars(3, prhs, names);
    if (nrhs == 5) {
        if (mxIsComplex(prhs[in_scaling])) throw call_error("Input 5 (frequency_scaling) must be real, not complex.");
        if (mxIsSparse(prhs[in_scaling]))
            throw call_error("Input 5 (frequency_scaling) must be a full array, not sparse.");
        if (mxGetNumberOfElements(prhs[in_scaling]) != 1)
            throw call_error("Input 5 (frequency_scaling) must be a scalar.");
    }

    const double elements = double(mxGetNumberOfElements(prhs[in_sino]));
    const int nb = projection_length(prhs[in_nb], elements);
    filter_request request{dimension_count(prhs[in_type]), filter_window::ram_lak, 1.0};
    filter_window window = filter_window::ram_lak;
    if (nrhs >= 4) window = request.window = window_named(prhs[in_filter]);
    if (nrhs == 5) request.scaling = frequency_scaling(prhs[in_scaling]);

    const bool single = mxGetClassID(prhs[in_sino]) == mxSINGLE_CLASS;
    const bool converted = !single && mxGetClassID(prhs[in_sino]) != mxDOUBLE_CLASS;
    const size_t bytes = single ? 4 : 8;
    require_memory(peak_bytes(double(bytes) * elements * (converted ? 2 : 1) +
                                  (window == filter_window::none ? 0.0 : filter_work_bytes(nb, bytes)),
                              double(bytes) * elements, host::result_copies));

    // Every value of the result is written below, so the host need not clear
    // it first (a pass over its memory on one thread). The lengths are
    // copied: MATLAB takes them as a pointer to non-const.
    const mwSize* lengths = mxGetDimensions(prhs[in_sino]);
    std::vector<mwSize> dims(lengths, lengths + mxGetNumberOfDimensions(prhs[in_sino]));
    host::output_guard output(mxCreateUninitNumericArray(mwSize(dims.size()), dims.data(),
                                                         single ? mxSINGLE_CLASS : mxDOUBLE_CLASS, mxREAL));
    if (single) filter_into<float>(prhs[in_sino], output.get(), nb, window, request);
    else filter_into<double>(prhs[in_sino], output.get(), nb, window, request);
    plhs[0] = output.release();
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    host::run_gateway([&] { filter_gateway(nlhs, plhs, nrhs, prhs); },
                      [](const char* message) { mexErrMsgTxt(message); });
}
