#include "call_estimate.h"

#include "lut/scan_extents.h"
#include "lut/scan_preset.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace rayfold::cli {
namespace {

const double short_call = 3e8;    // units below which a call takes well under a second
const double largest_sample = 2e8;  // the measuring call: an eighth of the work, at most this

embedded::array_ptr zeros(mxClassID id, size_t n) { return embedded::make_numeric(id, {n, 1}); }

// Seconds of one call with these counts on zero data.
double time_call(const embedded::module& module, const call_shape& shape) {
    const size_t n = size_t(shape.np * shape.na * shape.ns * shape.nb);
    std::vector<embedded::array_ptr> in;
    in.push_back(zeros(shape.sino_class, n));
    for (double v : {shape.np, shape.na, shape.ns, 0.0, 0.0, 0.0, shape.nb, (shape.nb + 1) / 2, shape.type})
        in.push_back(embedded::make_double(v));
    std::vector<const mxArray*> raw;
    for (const auto& a : in) raw.push_back(a.get());
    const auto start = std::chrono::steady_clock::now();
    const embedded::call_result r = module.call(1, raw);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r.failed ? -1 : seconds;
}

}  // namespace

double work_units(const call_shape& s) {
    if (!(s.type >= 1 && s.type < 15)) return 0;
    const scan_preset* p = find_scan_preset(int(s.type));
    if (!p) return 0;
    return extents_of<double>(*p, std::floor(s.np), std::floor(s.na), std::floor(s.ns), std::floor(s.nb)).work();
}

double estimate_seconds(const embedded::module& module, const call_shape& shape) {
    const double units = work_units(shape);
    if (units < short_call) return 0;
    const double sample_units = std::min(largest_sample, units / 8);
    call_shape sample = shape;
    sample.np = std::floor(shape.np), sample.na = std::floor(shape.na), sample.ns = std::floor(shape.ns);
    sample.nb = std::floor(shape.nb);
    while (sample.nb > 4 && work_units(sample) > sample_units) sample.nb = std::floor(sample.nb * 0.8);
    if (work_units(sample) > 4 * sample_units) return 0;  // the angle counts alone make it large
    if (time_call(module, sample) < 0) return 0;          // the first call also starts the module's threads
    const double seconds = time_call(module, sample);
    return seconds > 0 ? seconds * units / work_units(sample) : 0;
}

}  // namespace rayfold::cli
