#include "python_modules.h"

#include "common/inputs.h"
#include "direct/direct_gateway.h"

#include <cmath>
#include <cstring>

// The entries, renamed at compile time (see cmake/rayfold_python.cmake): one
// extension holds several modules, each of which names its entry alike.
extern "C" void rayfold_lut32_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
extern "C" void rayfold_filter_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
extern "C" void rayfold_project_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
extern "C" void rayfold_iterate_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
namespace by_ref {
void rayfold_direct64_entry(int& nlhs, mxArray** plhs, int& nrhs, mxArray** prhs);
void rayfold_direct32_entry(int& nlhs, mxArray** plhs, int& nrhs, mxArray** prhs);
}  // namespace by_ref

namespace python_host {
namespace {

template <void (*Entry)(int, mxArray**, int, const mxArray**)>
void run_by_value(const inputs& in, int nlhs, mxArray** plhs) {
    Entry(nlhs, plhs, int(in.size()), const_cast<const mxArray**>(in.data()));
}

template <void (*Entry)(int&, mxArray**, int&, mxArray**)>
void run_by_ref(const inputs& in, int nlhs, mxArray** plhs) {
    int nrhs = int(in.size());
    Entry(nlhs, plhs, nrhs, const_cast<mxArray**>(in.data()));
}

// rayfold_lut32 and rayfold_iterate create the image with one dimension
// per kept axis, rayfold_filter its output with those of sino,
// rayfold_project the data (nb, ns, na, np) and weights (ns, na, np),
// fastest first.
std::vector<size_t> array_shape(const inputs&, const mxArray* image) {
    const mwSize* dims = mxGetDimensions(image);
    return std::vector<size_t>(std::reverse_iterator(dims + mxGetNumberOfDimensions(image)),
                               std::reverse_iterator(dims));
}

// A direct module returns a column of n = trunc(nb)^D elements, D and nb
// as the module reads them; a fractional nb gives a column of another
// length, which stays one axis.
template <class R>
std::vector<size_t> column_shape(const inputs& in, const mxArray* image) {
    const R nb = rayfold::read_scalar<R>(in[rayfold::in_nb]);
    const int32_t dims = rayfold::direct_dimension_count(rayfold::read_scalar<R>(in[rayfold::in_type]));
    const size_t n = mxGetNumberOfElements(image), side = size_t(std::trunc(double(nb)));
    size_t product = 1;
    for (int32_t i = 0; i < dims; ++i) product *= side;
    if (dims < 1 || product != n) return {n};
    return std::vector<size_t>(size_t(dims), side);
}

const python_module modules[] = {
    {"rayfold_lut32", run_by_value<rayfold_lut32_entry>, array_shape},
    {"rayfold_filter", run_by_value<rayfold_filter_entry>, array_shape},
    {"rayfold_project", run_by_value<rayfold_project_entry>, array_shape},
    {"rayfold_iterate", run_by_value<rayfold_iterate_entry>, array_shape},
    {"rayfold_direct64", run_by_ref<by_ref::rayfold_direct64_entry>, column_shape<double>},
    {"rayfold_direct32", run_by_ref<by_ref::rayfold_direct32_entry>, column_shape<float>},
};

}  // namespace

const python_module* find_python_module(const std::string& name) {
    for (const python_module& m : modules)
        if (name == m.name) return &m;
    return nullptr;
}

}  // namespace python_host
