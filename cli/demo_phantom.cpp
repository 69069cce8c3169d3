/*
 * Builds the default geometry and blobs from the axes of the scan type, so that angle counts and
 * blob positions follow from which axes are full.
 */
#include "demo_phantom.h"

#include "lut/scan_preset.h"

#include <algorithm>
#include <cmath>

namespace rayfold::cli {

scan demo_scan(int type, int nb, const angle_request& request) {
    const image_axes axes = axes_for_type(type, nb);
    // Dereferenced without a test because axes_for_type above has already thrown for a type with
    // no preset.
    const scan_preset& preset = *find_scan_preset(type);
    const int free_count = request.per_family > 0 ? request.per_family : axes.dims() == 2 ? 32 : 8;
    // A family's own count wins even where the start is fixed; per_family reaches only the free
    // ones.
    auto count = [&](int asked, start_kind start) {
        if (asked > 0) return asked;
        return start == start_kind::from_offset ? free_count : 1;
    };
    scan s;
    s.type = type;
    s.nb = nb;
    s.np = count(request.np, preset.start_p);
    s.na = count(request.na, preset.start_a);
    s.ns = count(request.ns, preset.start_s);
    s.bin_center = (nb + 1) / 2.0;
    return s;
}

std::vector<blob> demo_blobs(const image_axes& axes) {
    // Offsets from the centre in units of nb / 2, on the full axes in order.
    static const double offsets[3][axis_count] = {
        {0.45, 0.00, 0.15, -0.15}, {-0.30, 0.35, -0.20, 0.10}, {0.00, -0.45, 0.10, 0.20}};
    const double c = (axes.nb + 1) / 2.0, half = axes.nb / 2.0;
    const std::vector<int> full = axes.full_axes();
    std::vector<blob> blobs;
    for (const auto& row : offsets) {
        blob g;
        g.centre.fill(axes.mid);
        // Rounds to the nearest whole position. With nb 32, c is 16.5 and half is 16, so 0.45
        // gives floor(24.2) = 24 and -0.30 gives floor(12.2) = 12.
        for (size_t k = 0; k < full.size(); ++k) g.centre[full[k]] = std::floor(c + row[k] * half + 0.5);
        g.sigma = std::max(1.0, axes.nb / 24.0);
        blobs.push_back(g);
    }
    return blobs;
}

}  // namespace rayfold::cli
