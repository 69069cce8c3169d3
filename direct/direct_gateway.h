// The one gateway of the three direct modules, for their float type R and
// their way of creating the output column. Every check runs before the
// output exists; the module files only choose R and the creator.
#pragma once

#include "common/call_error.h"
#include "common/inputs.h"
#include "common/memory_needs.h"
#include "common/narrowing.h"
#include "direct_backproject.h"
#include "direct_setup.h"
#include "direct_sizes.h"
#include "host/gateway_runner.h"
#include "host/input_checks.h"
#include "host/input_values.h"
#include "host/result_copies.h"
#include "host/upper_binding.h"
#include "lut/scan_extents.h"
#include "lut/scan_preset.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace rayfold {

inline void copy_scalar(void* const& source, double& value) { by_ref::mxCopyPtrToReal8(source, &value, 1); }
inline void copy_scalar(void* const& source, float& value) { by_ref::mxCopyPtrToReal4(source, &value, 1); }

// One scalar in R: copied as it is when its class is R's, else converted
// value by value as the host's double() or single() would.
template <class R>
R read_scalar(const mxArray* input) {
    if (mxGetClassID(input) != host::class_of<R>()) return host::first_value_as<R>(input);
    R value;
    copy_scalar(by_ref::mxGetPr(input), value);
    return value;
}

// Counts are truncated by the core: they must be finite and not negative.
inline void require_count(double value, int position) {
    if (!(value >= 0.0 && value < 2147483648.0))
        throw call_error("Input %d (%s) must be a finite count, not negative; it is %g.", position + 1,
                         input_names[position], value);
}

// Beside a count whose whole part is 0 the consistency test can pass with
// huge other counts: the image is all zeros, but their angle tables are
// still made. The first such count; position in_sino when there is none.
struct count_value {
    input_position position;
    double value;
};

template <class R>
count_value first_count_below_one(const direct_parameters<R>& in) {
    for (const count_value c : {count_value{in_np, double(in.np)}, count_value{in_na, double(in.na)},
                                count_value{in_ns, double(in.ns)}, count_value{in_nb, double(in.nb)}})
        if (std::trunc(c.value) == 0.0) return c;
    return {in_sino, 0.0};
}

// What a call holds at its peak: the column, the set-up's angle tables,
// the passes' buffers and a converted copy of sino.
template <class R>
double direct_bytes_needed(const scan_preset& preset, const direct_parameters<R>& in, int64_t column, double copied) {
    const auto e = extents_of<double>(preset, std::trunc(double(in.np)), std::trunc(double(in.na)),
                                      std::trunc(double(in.ns)), std::trunc(double(in.nb)));
    return double(sizeof(R)) * (double(column) + copied) + direct_setup_bytes(e) + direct_pass_bytes(e);
}

// What the checks leave for the call.
template <class R>
struct direct_call {
    direct_parameters<R> in;     // the nine scalars as read
    const scan_preset* preset;
    int64_t column;              // elements of the output column
    double elements;             // of sino
    bool converted;              // sino is not of class R: the call converts a copy
};

// The gateway's checks, in its order, but for the memory a call needs; the
// gateway and the slab entry both run them. Throws call_error with the
// module's message.
template <class R>
direct_call<R> check_direct_call(int nlhs, int nrhs, mxArray** prhs) {
    if (nrhs != input_count)
        throw call_error("10 inputs required. [sino,np,na,ns,   plri,azii,speci,nb,bin_center,type]");
    if (nlhs != 1) throw call_error("One output required. [image]");
    if (int k = host::first_input_failing(nrhs, prhs, [](const mxArray* a) { return by_ref::mxIsNumeric(a) != 0; }))
        throw call_error("Input %d must be a numeric array.", k);
    host::require_real_full_scalars(nrhs, prhs, input_names);

    direct_parameters<R> in;
    in.np = read_scalar<R>(prhs[in_np]);
    in.na = read_scalar<R>(prhs[in_na]);
    in.ns = read_scalar<R>(prhs[in_ns]);
    in.nb = read_scalar<R>(prhs[in_nb]);
    in.type = read_scalar<R>(prhs[in_type]);
    in.plri = read_scalar<R>(prhs[in_plri]);
    in.azii = read_scalar<R>(prhs[in_azii]);
    in.speci = read_scalar<R>(prhs[in_speci]);
    in.bin_center = read_scalar<R>(prhs[in_bin_center]);

    const double elements = double(by_ref::mxGetM(prhs[in_sino])) * double(by_ref::mxGetN(prhs[in_sino]));
    const double product = ((double(in.np) * double(in.na)) * double(in.ns)) * double(in.nb);
    if (!(product == elements) || std::isnan(in.type)) throw call_error("Input dimensions are inconsistant.");

    require_count(in.np, in_np);
    require_count(in.na, in_na);
    require_count(in.ns, in_ns);
    require_count(in.nb, in_nb);
    const int32_t dims = direct_dimension_count(in.type);
    const scan_preset* preset = std::isfinite(in.type) ? preset_for_type(std::trunc(double(in.type)), dims) : nullptr;
    if (!preset) throw call_error(unsupported_type_message, double(in.type));

    const int64_t n = direct_column_length(dims, in.nb);
    if (n < 0)
        throw call_error("The image for these inputs has too many elements for the host (nb %g, %d dimensions).",
                         double(in.nb), int(dims));
    const bool converted = mxGetClassID(prhs[in_sino]) != host::class_of<R>();
    return {in, preset, n, elements, converted};
}

// Refuses a call that would need more than `needed` bytes of the memory available now.
template <class R>
void require_direct_memory(const direct_call<R>& c, double needed) {
    const count_value zero = first_count_below_one(c.in);
    if (zero.position == in_sino) require_memory(needed);
    else require_memory_beside_zero_count(needed, zero.position + 1, input_names[zero.position], zero.value);
}

template <class R, class CreateColumn>
void direct_gateway(int nlhs, mxArray** plhs, int nrhs, mxArray** prhs, CreateColumn create_column) {
    const direct_call<R> c = check_direct_call<R>(nlhs, nrhs, prhs);
    require_direct_memory(c, peak_bytes(direct_bytes_needed<R>(*c.preset, c.in, c.column, c.converted ? c.elements : 0.0),
                                        double(sizeof(R)) * double(c.column), host::result_copies));

    const host::input_values<R> sino(prhs[in_sino]);
    host::output_guard output(create_column(c.column));
    direct_backproject<R>(sino.data(), c.in.np, c.in.na, c.in.ns, c.in.plri, c.in.azii, c.in.speci, c.in.nb,
                          c.in.bin_center, c.in.type, static_cast<R*>(by_ref::mxGetPr(output.get())));
    plhs[0] = output.release();
}

// The entry body every direct module shares: failures are reported through
// the host's error call after the gateway's frames are gone.
template <class R, class CreateColumn>
void run_direct_gateway(int nlhs, mxArray** plhs, int nrhs, mxArray** prhs, CreateColumn create_column) {
    host::run_gateway([&] { direct_gateway<R>(nlhs, plhs, nrhs, prhs, create_column); },
                      [](const char* message) {
                          const int length = int(std::strlen(message));
                          by_ref::mexErrMsgTxt(message, length);
                      });
}

}  // namespace rayfold
