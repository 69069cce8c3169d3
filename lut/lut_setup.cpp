/*
 * Turns the nine scalars of a call into integer counts, the image centre, the preset's axis ranges
 * and the angle tables of three families. set_up_lut prints the parameters and then derives;
 * derive_lut_setup works without the printing. The counts come first because they size the tables
 * and set the angle steps.
 */
#include "lut_setup.h"

#include "common/narrowing.h"
#include "host/host_api.h"

#include <cmath>
#include <cstdio>

namespace rayfold {
namespace {

const double pi32 = 3.14159274101257324;  // the 32-bit float 0x40490FDB
const double half_pi32 = pi32 / 2.0;       // its exact half

// Only the default case uses the offset. fill_reflected subtracts the result from pi/2 again, so
// for p and s an offset of 0.2 gives a first angle of about 0.2, and the zero kind gives pi/2.
float start_angle(start_kind kind, float offset) {
    switch (kind) {
    case start_kind::half_pi: return fl(half_pi32);
    case start_kind::zero: return 0.0f;
    default: return fl(half_pi32 - double(offset));
    }
}

// A reflected family (p and s): theta = fl(pi/2 - fl(start - (i - 1) * step)).
void fill_reflected(int32_t n, float start, float step, int exponent, host::buffer<float>& cosines,
                    host::buffer<float>& sines, host::buffer<float>& weights) {
    for (int32_t i = 1; i <= n; ++i) {
        // With n = 4 and start pi/2, turned runs pi/2, pi/4, 0, -pi/4 and theta 0, pi/4, pi/2,
        // 3pi/4. Merging the narrowed steps could change the last bits.
        const float turned = fl(double(start) - double(fl(double(i - 1))) * double(step));
        const float theta = fl(half_pi32 - double(turned));
        cosines[i - 1] = fl(std::cos(double(theta)));
        sines[i - 1] = fl(std::sin(double(theta)));
        weights[i - 1] = fl(std::pow(std::fabs(double(cosines[i - 1])), exponent));
    }
}

}  // namespace

void show_parameter_line(const lut_parameters& in) {
    const char* format = "%f %f %f %f %f %f %f %f %f\n";
    const double v[] = {in.np, in.na, in.ns, in.plri, in.azii, in.speci, in.nb, in.bin_center, in.type};
    // This call only measures; the length leaves out the terminating null, hence the extra
    // character below.
    const int length = std::snprintf(nullptr, 0, format, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
    host::buffer<char> line(size_t(length) + 1);
    std::snprintf(line.data(), line.size(), format, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
    mxArray* text = mxCreateString(line.data());
    mexCallMATLAB(0, nullptr, 1, &text, "disp");
}

lut_setup set_up_lut(const lut_parameters& in) {
    show_parameter_line(in);
    return derive_lut_setup(in);
}

lut_setup derive_lut_setup(const lut_parameters& in) {
    lut_setup s{};
    s.np = trunc_i32(std::floor(double(in.np)));
    s.na = trunc_i32(std::floor(double(in.na)));
    s.ns = trunc_i32(std::floor(double(in.ns)));
    s.nb = trunc_i32(std::floor(double(in.nb)));
    s.type = trunc_i32(std::floor(double(in.type)));

    s.cp = host::buffer<float>(s.np);
    s.sp = host::buffer<float>(s.np);
    s.ca = host::buffer<float>(s.na);
    s.sa = host::buffer<float>(s.na);
    s.cs = host::buffer<float>(s.ns);
    s.ss = host::buffer<float>(s.ns);
    s.ws = host::buffer<float>(s.ns);
    s.wp = host::buffer<float>(s.np);

    // nb = 5 gives centre 3 and mid 3; nb = 4 gives centre 2.5, which mid cuts to 2.
    s.c = fl((double(s.nb) + 1.0) / 2.0);
    s.mid = trunc_i32(s.c);

    s.preset = find_scan_preset(s.type);
    const scan_preset& p = *s.preset;
    s.ranges = ranges_of(p, s.nb, s.mid);

    const float step_p = fl(pi32 / s.np), step_a = fl(pi32 / s.na), step_s = fl(pi32 / s.ns);
    const float start_p = start_angle(p.start_p, in.plri);
    const float start_a = start_angle(p.start_a, in.azii);
    const float start_s = start_angle(p.start_s, in.speci);

    fill_reflected(s.np, start_p, step_p, p.e2, s.cp, s.sp, s.wp);
    for (int32_t i = 1; i <= s.na; ++i) {
        // This family is not reflected: its angles fall from start_a, and it has no weights.
        const float theta = fl(double(start_a) - double(fl(double(i - 1))) * double(step_a));
        s.ca[i - 1] = fl(std::cos(double(theta)));
        s.sa[i - 1] = fl(std::sin(double(theta)));
    }
    fill_reflected(s.ns, start_s, step_s, p.e1, s.cs, s.ss, s.ws);
    return s;
}

}  // namespace rayfold
