/*
 * Computes the sinogram and the image values of a sum of Gaussian blobs in closed form. The three
 * angle functions take their starting angle from the scan type's preset; blob_sinogram loops over
 * their angles and adds each blob's projection to each row of bins. object_value evaluates the
 * same blobs in the image, and both go through projection_peak so that they read the amplitude the
 * same way.
 */
#include "phantom.h"

#include "lut/scan_preset.h"

#include <cmath>
#include <stdexcept>

namespace rayfold::cli {
namespace {

const double pi = 3.14159265358979323846;

const scan_preset& preset_of(const scan& s) {
    const scan_preset* preset = find_scan_preset(s.type);
    if (!preset) throw std::invalid_argument("type " + std::to_string(s.type) + " has no scan preset");
    return *preset;
}

// Written as the companion Octave function writes it, operation for operation.
std::vector<double> ascending(int n, double first) {
    std::vector<double> angles(static_cast<size_t>(n));
    // The n angles cover half a turn with the end left out: n = 4 from 0 gives 0, pi/4, pi/2 and
    // 3pi/4. Regrouping the product could change the last bits.
    for (int i = 1; i <= n; ++i) angles[size_t(i - 1)] = first + (i - 1) * pi / n;
    return angles;
}

}  // namespace

std::vector<double> p_angles(const scan& s) {
    switch (preset_of(s).start_p) {
    case start_kind::half_pi: return ascending(s.np, 0.0);
    case start_kind::zero: return ascending(s.np, pi / 2);
    default: return ascending(s.np, s.plri);
    }
}

std::vector<double> a_angles(const scan& s) {
    double first = pi / 2 - s.azii;
    if (preset_of(s).start_a == start_kind::half_pi) first = pi / 2;
    if (preset_of(s).start_a == start_kind::zero) first = 0.0;
    std::vector<double> angles(static_cast<size_t>(s.na));
    // Unlike in ascending, the angles run downwards from first.
    for (int i = 1; i <= s.na; ++i) angles[size_t(i - 1)] = first - (i - 1) * pi / s.na;
    return angles;
}

std::vector<double> s_angles(const scan& s) {
    return ascending(s.ns, preset_of(s).start_s == start_kind::half_pi ? 0.0 : s.speci);
}

double projection_peak(const blob& g, int dims, blob_units units) {
    if (units == blob_units::projection_peak) return g.amplitude;
    // Integrating the Gaussian over the other dims - 1 directions gives this factor: with sigma 1
    // in 3 dimensions, amplitude 1 makes a peak of 2 pi, about 6.283.
    return g.amplitude * std::pow(2 * pi * (g.sigma * g.sigma), (dims - 1) / 2.0);
}

double object_value(const std::vector<blob>& blobs, const position& p, const image_axes& axes, blob_units units) {
    const int dims = axes.dims();
    double v = 0;
    for (const blob& g : blobs) {
        double r2 = 0;
        for (int a : axes.full_axes()) r2 += (p[a] - g.centre[a]) * (p[a] - g.centre[a]);
        // Divides out the factor of projection_peak, so an image amplitude comes back as given and
        // a projection peak is turned into an image value.
        const double peak = projection_peak(g, dims, units) / std::pow(2 * pi * (g.sigma * g.sigma), (dims - 1) / 2.0);
        v += peak * std::exp(-r2 / (2 * (g.sigma * g.sigma)));
    }
    return v;
}

std::vector<double> blob_sinogram(const scan& s, const std::vector<blob>& blobs, blob_units units) {
    const std::vector<double> tp = p_angles(s), ta = a_angles(s), ts = s_angles(s);
    const int dims = axes_for_type(s.type, s.nb).dims();
    // The middle of the 1-based grid, 16.5 for nb = 32.
    const double c = (s.nb + 1) / 2.0;
    std::vector<double> sino(size_t(s.nb) * s.ns * s.na * s.np, 0.0);
    double* row = sino.data();
    for (double p : tp) {
        const double cp = std::cos(p), sp = std::sin(p);
        for (double a : ta) {
            const double ca = std::cos(a), sa = std::sin(a);
            for (double t : ts) {
                const double cs = std::cos(t), ss = std::sin(t);
                for (const blob& g : blobs) {
                    const position& q = g.centre;
                    // The four weights form a unit vector, so distances are kept and the blob's
                    // sigma holds along the bins too. A blob centred at c lands on bin_center.
                    const double coord = s.bin_center + cs * cp * sa * (q[x3] - c) + cs * cp * ca * (q[y3] - c) +
                                         cs * sp * (q[y2] - c) + ss * (q[y1] - c);
                    const double spread = 2 * (g.sigma * g.sigma), peak = projection_peak(g, dims, units);
                    for (int b = 1; b <= s.nb; ++b) {
                        const double d = b - coord;
                        row[b - 1] = row[b - 1] + peak * std::exp(-(d * d) / spread);
                    }
                }
                // Bins vary fastest in the result, then ts, ta and tp.
                row += s.nb;
            }
        }
    }
    return sino;
}

}  // namespace rayfold::cli
