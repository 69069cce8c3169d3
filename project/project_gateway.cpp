// The entry of rayfold_project: checks the ten inputs, creates the
// projections (and the data weights when asked for) and runs the forward
// projector of the lookup-table geometry for single data, of the direct
// geometry otherwise. Every check runs before the outputs exist.
#include "common/call_error.h"
#include "common/memory_needs.h"
#include "common/parallel_work.h"
#include "forward_project.h"
#include "host/gateway_runner.h"
#include "host/host_api.h"
#include "host/input_values.h"
#include "host/result_copies.h"
#include "projector_inputs.h"

#include <cmath>

namespace {

using namespace rayfold;

// In the order of prhs: messages number an input by its index here plus one.
const char* const names[] = {"image", "np", "na", "ns", "plri", "azii", "speci", "nb", "bin_center", "type"};

// T must be the element type of the output arrays, since their data pointers are cast to it
// unchecked; weights is null when the caller asked for one output.
template <class T, class Rays>
void project(const Rays& rays, const mxArray* input, mxArray* sino, mxArray* weights) {
    const host::input_values<T> image(input);
    forward_project(rays, image.data(), static_cast<T*>(mxGetData(sino)));
    if (weights) data_weights(rays, static_cast<T*>(mxGetData(weights)));
}

void project_gateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs != 10) throw call_error("10 inputs required. [image,np,na,ns,plri,azii,speci,nb,bin_center,type]");
    if (nlhs != 1 && nlhs != 2) throw call_error("One or two outputs required. [sino, weights]");
    const projector_call c = read_projector_call(prhs, names);
    const pass_shape& e = c.extents;
    // The image needs nb to the power of the preset's full axes: with nb = 64, type 5 (two axes)
    // takes 4096 values and type 2 (three) takes 262144.
    require_elements(prhs[0], 1, names[0], std::pow(c.nb, c.preset->dims()), "nb^D values (D the type's image dimensions)");

    const mxClassID id = c.single ? mxSINGLE_CLASS : mxDOUBLE_CLASS;
    const double bytes = c.single ? 4.0 : 8.0;
    // An image of another class than the one computed in, such as an integer one, adds a converted
    // copy to the memory estimate below.
    const bool converted = mxGetClassID(prhs[0]) != id;
    const scan_extents<double> d = extents_of<double>(*c.preset, c.np, c.na, c.ns, c.nb);
    // The weights are counted even when a single output is requested, so the estimate is then
    // slightly high.
    const double outputs = bytes * (d.nb * d.ns * d.na * d.np + d.ns * d.na * d.np);
    const double tables = c.single ? lut_setup_bytes(d) : direct_setup_bytes(d);
    require_memory(peak_bytes(outputs + bytes * (converted ? d.image() : 0.0) + tables +
                                  forward_project_work_bytes(d, int(bytes), pass_threads()),
                              outputs, host::result_copies));

    const mwSize data_dims[] = {mwSize(e.nb), mwSize(e.ns), mwSize(e.na), mwSize(e.np)};
    host::output_guard sino(mxCreateNumericArray(4, data_dims, id, mxREAL));
    // Starting one entry into data_dims drops nb and leaves ns x na x np, the order data_weights
    // fills.
    host::output_guard weights(nlhs == 2 ? mxCreateNumericArray(3, data_dims + 1, id, mxREAL) : nullptr);
    // This choice has to agree with id above: single goes with the float tables, double with the
    // direct rays.
    if (c.single) project<float>(make_lut_rays(lut_parameters_of(c)), prhs[0], sino.get(), weights.get());
    else project<double>(make_direct_rays(direct_parameters_of(c)), prhs[0], sino.get(), weights.get());
    // The guards give up their arrays after the projection has finished, so an exception before
    // this point leaves plhs unset.
    plhs[0] = sino.release();
    if (nlhs == 2) plhs[1] = weights.release();
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    host::run_gateway([&] { project_gateway(nlhs, plhs, nrhs, prhs); },
                      [](const char* message) { mexErrMsgTxt(message); });
}
