/*
 * Turns the raw inputs of a projector call into one checked record, from which the parameters of
 * either geometry are then built. Classes and scalar form are checked before values are read, and
 * the preset is settled before the extents, which are derived from it. The class of input 1
 * decides the precision: for single data each scalar is rounded to 32 bits before it is checked,
 * so the checks see the values the computation uses.
 */
#include "projector_inputs.h"

#include "common/call_error.h"
#include "common/narrowing.h"
#include "host/input_checks.h"

#include <cmath>

namespace rayfold {
namespace {

// Whole counts only: the projections' shape is nb x ns x na x np as given.
double read_count(const mxArray* input, int position, const char* name, bool single) {
    // With single data, 16777217 becomes 16777216 here and passes as that count, while 2147483647
    // rounds up to 2147483648 and is refused below.
    const double value = single ? double(fl(mxGetScalar(input))) : mxGetScalar(input);
    // Written as a negated conjunction so that NaN, which fails every comparison, is refused too.
    if (!(value >= 1.0 && value <= 2147483647.0 && value == std::floor(value)))
        throw call_error("Input %d (%s) must be a whole count of at least 1; it is %g.", position, name, value);
    return value;
}

// The dimension count both backprojectors' gateways give a type of at least 1.
int dimension_count(double type) {
    if (type == 14.0) return 3;
    if (!(type >= 1.0 && type < 15.0)) return 0;
    // Must agree with the full axes of the presets, or valid types would be refused: type 1 gives
    // floor(12 / 3) = 4, type 7 gives floor(6 / 3) = 2.
    return int(std::floor((13.0 - type) / 3.0));
}

}  // namespace

projector_call read_projector_call(const mxArray* const* inputs, const char* const* names) {
    for (int k = 1; k <= 10; ++k)
        if (!mxIsNumeric(inputs[k - 1])) throw call_error("Input %d (%s) must be a numeric array.", k, names[k - 1]);
    host::require_real_full_scalars(10, inputs, names);

    projector_call c{};
    c.single = mxGetClassID(inputs[0]) == mxSINGLE_CLASS;
    auto scalar = [&](int k) { return c.single ? double(fl(mxGetScalar(inputs[k]))) : mxGetScalar(inputs[k]); };
    c.np = read_count(inputs[1], 2, names[1], c.single);
    c.na = read_count(inputs[2], 3, names[2], c.single);
    c.ns = read_count(inputs[3], 4, names[3], c.single);
    c.nb = read_count(inputs[7], 8, names[7], c.single);
    c.plri = scalar(4);
    c.azii = scalar(5);
    c.speci = scalar(6);
    c.bin_center = scalar(8);
    c.type = scalar(9);
    // Type 4.5 finds preset 4 with three axes but has a dimension count of 2, so it is refused;
    // 2.5 has 3 both ways and is accepted.
    c.preset = std::isfinite(c.type) ? preset_for_type(std::floor(c.type), dimension_count(c.type)) : nullptr;
    if (!c.preset) throw call_error(unsupported_type_message, c.type);
    // The product is taken in double, where two counts of this size cannot overflow.
    if (c.nb * c.ns > 2147483647.0) throw call_error("nb times ns must not exceed 2147483647.");

    c.extents = shape_of(*c.preset, int64_t(c.np), int64_t(c.na), int64_t(c.ns), int64_t(c.nb));
    return c;
}

lut_parameters lut_parameters_of(const projector_call& c) {
    // For a single call the scalars were already rounded when read, so narrowing them again
    // changes nothing.
    return {fl(c.np), fl(c.na), fl(c.ns), fl(c.plri), fl(c.azii), fl(c.speci), fl(c.nb), fl(c.bin_center), fl(c.type)};
}

direct_parameters<double> direct_parameters_of(const projector_call& c) {
    return {c.np, c.na, c.ns, c.plri, c.azii, c.speci, c.nb, c.bin_center, c.type};
}

void require_elements(const mxArray* input, int position, const char* name, double expected, const char* what) {
    // Compares the total alone, so an array of any shape with the right number of elements passes.
    const double elements = double(mxGetNumberOfElements(input));
    if (elements != expected)
        throw call_error("Input %d (%s) must hold %s, %.0f elements; it holds %.0f.", position, name, what, expected,
                         elements);
}

}  // namespace rayfold
