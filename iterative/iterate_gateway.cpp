// The entry of rayfold_iterate, the one core behind rayfold_sirt and
// rayfold_cgls (Octave) and "rayfold reconstruct" (command line): checks
// the sixteen inputs, creates the image and runs the solver on the matched
// pair of the data's width. Every check runs before anything is allocated.
#include "common/call_error.h"
#include "common/memory_needs.h"
#include "common/parallel_work.h"
#include "direct/direct_backproject.h"
#include "host/call_display.h"
#include "host/gateway_runner.h"
#include "host/host_api.h"
#include "host/input_values.h"
#include "host/result_copies.h"
#include "lut/backproject_three_pass.h"
#include "module_operators.h"
#include "project/forward_project.h"
#include "project/projector_inputs.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace rayfold;

const char* const names[] = {"sino",   "np",         "na",        "ns",          "plri",    "azii",
                             "speci",  "nb",         "bin_center", "type",       "method",  "iterations",
                             "tolerance", "nonnegative", "initial", "verbose"};
enum { in_method = 10, in_iterations, in_tolerance, in_nonnegative, in_initial, in_verbose, input_total };

enum method { sirt_method = 1, cgls_method = 2 };

double option_scalar(const mxArray* const* prhs, int k) {
    const mxArray* a = prhs[k];
    if (!mxIsNumeric(a) || mxIsComplex(a) || mxIsSparse(a) || mxGetNumberOfElements(a) != 1)
        throw call_error("Input %d (%s) must be a real numeric scalar.", k + 1, names[k]);
    return mxGetScalar(a);
}

struct solve_request {
    method how;
    solver_options options;
    bool verbose;
    const mxArray* initial;  // null: start from zeros
};

solve_request read_request(const mxArray* const* prhs, double image_elements) {
    solve_request r{};
    const double how = option_scalar(prhs, in_method);
    if (how != sirt_method && how != cgls_method)
        throw call_error("Input 11 (method) must be 1 (SIRT) or 2 (CGLS); it is %g.", how);
    r.how = method(int(how));
    const double iterations = option_scalar(prhs, in_iterations);
    if (!(iterations >= 0 && iterations <= 1e9 && iterations == std::floor(iterations)))
        throw call_error("Input 12 (iterations) must be a whole number from 0 to 1e9; it is %g.", iterations);
    r.options.iterations = int(iterations);
    r.options.tolerance = option_scalar(prhs, in_tolerance);
    if (!(r.options.tolerance >= 0 && std::isfinite(r.options.tolerance)))
        throw call_error("Input 13 (tolerance) must be finite and not negative; it is %g.", r.options.tolerance);
    r.options.nonnegative = option_scalar(prhs, in_nonnegative) != 0;
    if (r.options.nonnegative && r.how != sirt_method)
        throw call_error("Input 14 (nonnegative) is an option of SIRT only (method 1).");
    r.verbose = option_scalar(prhs, in_verbose) != 0;
    const mxArray* initial = prhs[in_initial];
    if (!mxIsNumeric(initial) || mxIsComplex(initial) || mxIsSparse(initial))
        throw call_error("Input 15 (initial) must be a real numeric array, or empty for none.");
    if (mxGetNumberOfElements(initial) != 0) {
        require_elements(initial, in_initial + 1, names[in_initial], image_elements, "one value per image element");
        r.initial = initial;
    }
    return r;
}

// What a solve holds at its peak: the image, the data weights, the
// set-up's angle tables and a converted copy of the data all along; the
// solver's vectors (CGLS: two of the image, two of the data; SIRT: the
// step, the residual, the double scaling and, while the scaling is made,
// an image of ones and its projection); and the work of whichever operator
// runs, the backprojector's passes or the projector. A converted initial
// image is copied into the image and gone before the vectors exist.
double bytes_needed(const projector_call& c, const solve_request& r, bool data_converted) {
    const scan_extents<double> d = extents_of<double>(*c.preset, c.np, c.na, c.ns, c.nb);
    const double t = c.single ? 4.0 : 8.0, image = d.image(), data = d.nb * d.ns * d.na * d.np;
    const double held = t * (image + d.ns * d.na * d.np + (data_converted ? data : 0.0)) +
                        (c.single ? lut_setup_bytes(d) : direct_setup_bytes(d));
    const double vectors = r.how == cgls_method ? 2 * t * (image + data) : (2 * t + 8) * image + 2 * t * data;
    const double passes = c.single ? lut_pass_bytes(d) : direct_pass_bytes(d);
    return held + vectors + std::max(passes, forward_project_work_bytes(d, int(t), pass_threads()));
}

void report_line(const iteration_report& r) {
    mexPrintf("iteration %d  residual %.6g  time %.3f s\n", r.iteration, r.residual, r.seconds);
    host::show_text();
}

template <class T, class Operators>
void solve(const Operators& m, const solve_request& r, const mxArray* sino, T* image) {
    const operator_pair<T> ops = m.pair();
    const host::input_values<T> data(sino);
    if (r.initial) {
        const host::input_values<T> start(r.initial);
        std::copy(start.data(), start.data() + ops.image_size, image);
    }
    const iteration_callback report = r.verbose ? iteration_callback(report_line) : iteration_callback();
    if (r.how == sirt_method) sirt<T>(ops, data.data(), r.options, image, report);
    else cgls<T>(ops, data.data(), r.options, image, report);
}

void iterate_gateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs != input_total)
        throw call_error("16 inputs required. [sino,np,na,ns,plri,azii,speci,nb,bin_center,type,"
                         "method,iterations,tolerance,nonnegative,initial,verbose]");
    if (nlhs != 1) throw call_error("One output required. [image]");
    const projector_call c = read_projector_call(prhs, names);
    require_elements(prhs[0], 1, names[0], c.nb * c.ns * c.na * c.np, "nb*ns*na*np values");
    const int dims = c.preset->dims();
    const solve_request r = read_request(prhs, std::pow(c.nb, dims));
    const mxClassID id = c.single ? mxSINGLE_CLASS : mxDOUBLE_CLASS;
    require_memory(peak_bytes(bytes_needed(c, r, mxGetClassID(prhs[0]) != id),
                              (c.single ? 4.0 : 8.0) * std::pow(c.nb, dims), host::result_copies));

    mwSize lengths[4];
    for (int i = 0; i < dims; ++i) lengths[i] = mwSize(c.nb);
    host::output_guard image(mxCreateNumericArray(mwSize(dims), lengths, id, mxREAL));
    if (c.single) solve<float>(lut_operators(lut_parameters_of(c)), r, prhs[0], static_cast<float*>(mxGetData(image.get())));
    else solve<double>(direct_operators(direct_parameters_of(c)), r, prhs[0], static_cast<double*>(mxGetData(image.get())));
    plhs[0] = image.release();
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    host::run_gateway([&] { iterate_gateway(nlhs, plhs, nrhs, prhs); },
                      [](const char* message) { mexErrMsgTxt(message); });
}
