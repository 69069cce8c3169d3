/*
 * Decides whether a call's ten inputs can be run, and estimates the memory a run would hold. The
 * checks go from the number and kind of the arguments to their values and then to how those values
 * fit together, so later ones lean on earlier ones; the first to fail throws. What passes is
 * packed into a lut_call with the counts still unfloored, which is why the memory estimate floors
 * them again.
 */
#include "lut_checks.h"

#include "backproject_three_pass.h"
#include "common/call_error.h"
#include "common/inputs.h"
#include "common/narrowing.h"
#include "common/parallel_work.h"
#include "host/input_checks.h"
#include "scan_extents.h"

#include <algorithm>
#include <cmath>

namespace rayfold {
namespace {

// Counts are floored by the backprojector; the whole part must be a usable count.
void require_count(float value, int position) {
    const double whole = std::floor(double(value));
    // The range test is negated so that NaN, which fails both comparisons, is refused too. 0.9
    // floors to 0 and is refused; 64.9 passes as 64.
    if (!(whole >= 1.0 && whole <= 2147483647.0))
        throw call_error("Input %d (%s) must be a finite count of at least 1 (its whole part is used); it is %g.",
                         position + 1, input_names[position], double(value));
}

// The passes read floor(np) * floor(na) * floor(ns) * floor(nb) values of
// sino. The consistency test compares with the element count rounded to a
// 32-bit float, which above 2^24 can exceed the count itself.
void require_whole_counts_fit(double whole_product, double elements) {
    // For example, 16777219 elements round to 16777220 as a float, so counts with that product
    // pass the consistency test yet ask for one value too many.
    if (whole_product > elements)
        throw call_error("Input 1 (sino) has %.0f elements, fewer than the %.0f that the whole parts of "
                         "np, na, ns and nb ask for.", elements, whole_product);
}

// What a call holds at its peak: the image, the set-up's angle tables, the
// passes' buffers and a converted copy of sino.
double bytes_needed(const scan_preset& preset, float np, float na, float ns, float nb, double copied) {
    const auto e = extents_of<double>(preset, std::floor(double(np)), std::floor(double(na)),
                                               std::floor(double(ns)), std::floor(double(nb)));
    return 4.0 * (e.image() + copied) + lut_setup_bytes(e) + lut_pass_bytes(e);
}

}  // namespace

lut_call check_lut_call(int nlhs, int nrhs, const mxArray* const prhs[]) {
    if (nrhs != input_count)
        throw call_error("10 inputs required. \t\t   [sino,np,na,ns, plri,azii,speci,nb,bin_center,type]");
    if (nlhs != 1) throw call_error("One output required. [image]");
    if (int k = host::first_input_failing(nrhs, prhs, [](const mxArray* a) { return mxIsNumeric(a); }))
        throw call_error("Input %d must be a numeric array.", k);
    host::require_real_full_scalars(nrhs, prhs, input_names);

    // Indexed like prhs; slot 0, sino's, stays unset.
    float v[input_count];
    for (int k = 1; k < input_count; ++k) v[k] = fl(mxGetScalar(prhs[k]));
    const float np = v[in_np], na = v[in_na], ns = v[in_ns], nb = v[in_nb], type = v[in_type];

    const double elements = double(mxGetM(prhs[in_sino])) * double(mxGetN(prhs[in_sino]));
    const double product = ((double(np) * double(na)) * double(ns)) * double(nb);
    // The product is of the unfloored counts: 2.5 times 2 matches 5 elements. A NaN product is
    // refused here as well.
    if (!(product == double(fl(elements)))) throw call_error("Input dimensions are inconsistent.");

    // An empty sino with a zero count passes the test above, as 0 equals 0.
    if (elements == 0) throw call_error("Input 1 (sino) must not be empty.");
    for (int k : {in_np, in_na, in_ns, in_nb}) require_count(v[k], k);
    require_whole_counts_fit(std::floor(double(np)) * std::floor(double(na)) * std::floor(double(ns)) *
                                 std::floor(double(nb)), elements);
    const scan_preset* preset = nullptr;
    // A type that is not finite leaves preset null and gets the same message as an unknown one.
    if (std::isfinite(type)) preset = preset_for_type(std::floor(double(type)), lut_dimension_count(type));
    if (!preset) throw call_error(unsupported_type_message, double(type));

    const double side = std::floor(double(nb));
    // Pass 1's tables hold 32-bit indices into the nb * ns bins of one (p, a) pair. 65536 times
    // 32768 is one too many.
    if (side * std::floor(double(ns)) > 2147483647.0)
        throw call_error("nb times ns must not exceed 2147483647; it is %.0f (nb %g, ns %g).",
                         side * std::floor(double(ns)), double(nb), double(ns));
    const bool converted = mxGetClassID(prhs[in_sino]) != mxSINGLE_CLASS;
    return {{np, na, ns, v[in_plri], v[in_azii], v[in_speci], nb, v[in_bin_center], type}, preset, elements, converted};
}

double lut_bytes_needed(const lut_call& c) {
    return bytes_needed(*c.preset, c.in.np, c.in.na, c.in.ns, c.in.nb, c.converted ? c.elements : 0.0);
}

}  // namespace rayfold
