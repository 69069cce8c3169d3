/*
 * Computes the lookup-table module's image in three passes, each driven by a table that gives, for
 * a point and an angle, the lower of two neighbouring samples and the weight of the upper one.
 * Pass 1 sums the sinogram over s into v1, pass 2 sums v1 over p into v2, and pass 3 sums v2 over
 * a into the image. Intermediates are computed in double and rounded to float at fixed points, so
 * merging or reordering steps can change bits.
 */
#include "reference.h"

#include "scan_types.h"

#include <cmath>
#include <cstdint>

namespace reference {
namespace {

float fl(double x) { return static_cast<float>(x); }  // inputs here stay in range

struct range { int first, last; int length() const { return last - first + 1; } };

// A ray-to-bin table [ix][iy][l], as plain nested vectors.
struct table {
    // Indices count from 1, which leaves 0 to mean that the ray misses the samples; the weight
    // belongs to the sample after the indexed one.
    std::vector<std::vector<std::vector<int32_t>>> index;
    std::vector<std::vector<std::vector<float>>> weight;
};

// Projects each (x, y) onto n directions and stores the lower sample it falls on. With nbins = 6,
// d = 3.5 and a projection of 1.25, tp is 4.75 and the weight 0.75; for l = 3 and a stride of 6
// the index is 4 + 2 * 6 = 16. A stride of 0 leaves the plain sample number, 4.
table build(range y, float yc, range x, float xc, float d, int nbins, int n, const std::vector<float>& first,
            const std::vector<float>& second, float stride) {
    table t;
    t.index.assign(x.length(), std::vector<std::vector<int32_t>>(y.length(), std::vector<int32_t>(n, 0)));
    t.weight.assign(x.length(), std::vector<std::vector<float>>(y.length(), std::vector<float>(n, 0.0f)));
    for (int yy = y.first; yy <= y.last; ++yy) {
        const double dy = fl(double(yy) - double(yc));
        for (int xx = x.first; xx <= x.last; ++xx) {
            const double dx = fl(double(xx) - double(xc));
            for (int l = 1; l <= n; ++l) {
                const float tt = fl(double(fl(dx * double(first[l - 1]))) + double(fl(dy * double(second[l - 1]))));
                int32_t& index = t.index[xx - x.first][yy - y.first][l - 1];
                index = 0;
                if (std::fabs(double(tt)) < double(d)) {
                    const float tp = fl(double(tt) + double(d));
                    const double h = std::floor(double(tp));
                    // The sample after h is read too. With h = nbins it would lie past the row, or
                    // in the next angle's row of the sinogram.
                    if (h >= 1 && h <= nbins - 1) {
                        t.weight[xx - x.first][yy - y.first][l - 1] = fl(double(tp) - h);
                        index = int32_t(h + double(l - 1) * double(stride));
                    }
                }
            }
        }
    }
    return t;
}

float sample(float left, float right, float w) {
    return fl(double(left) * (1.0 - double(w)) + double(right) * double(w));
}

}  // namespace

std::vector<float> lut_backproject(const std::vector<float>& sino, const parameters<float>& in) {
    // Pi as the nearest float, held in a double, so that half of it is also exact in float.
    const double pi = 3.14159274101257324, half_pi = pi / 2;
    const int np = int(std::floor(in.np)), na = int(std::floor(in.na)), ns = int(std::floor(in.ns)),
              nb = int(std::floor(in.nb)), type = int(std::floor(in.type));
    const float c = fl((nb + 1) / 2.0);
    const int mid = int(c);
    const scan_type& p = scan_type_of(type);
    auto axis = [&](const char* name) { return p.keeps(name) ? range{1, nb} : range{mid, mid}; };
    const range y1 = axis("y1"), y2 = axis("y2"), x3 = axis("x3"), y3 = axis("y3");

    auto start = [&](fixed_offset f, float offset) { return start_of(f, fl(half_pi), fl(half_pi - double(offset))); };
    const float dp = fl(pi / np), da = fl(pi / na), ds = fl(pi / ns);
    const float sp0 = start(p.p, in.plri), sa0 = start(p.a, in.azii), ss0 = start(p.s, in.speci);
    std::vector<float> cp(np), spp(np), wp(np), ca(na), sa(na), cs(ns), ss(ns), ws(ns);
    for (int i = 1; i <= np; ++i) {
        const float th = fl(half_pi - double(fl(double(sp0) - double(float(i - 1)) * double(dp))));
        cp[i - 1] = fl(std::cos(double(th)));
        spp[i - 1] = fl(std::sin(double(th)));
        // An exponent of 0 makes the weight 1, even where the cosine is 0.
        wp[i - 1] = fl(std::pow(std::fabs(double(cp[i - 1])), p.e2));
    }
    for (int i = 1; i <= na; ++i) {
        const float th = fl(double(sa0) - double(float(i - 1)) * double(da));
        ca[i - 1] = fl(std::cos(double(th)));
        sa[i - 1] = fl(std::sin(double(th)));
    }
    for (int i = 1; i <= ns; ++i) {
        const float th = fl(half_pi - double(fl(double(ss0) - double(float(i - 1)) * double(ds))));
        cs[i - 1] = fl(std::cos(double(th)));
        ss[i - 1] = fl(std::sin(double(th)));
        ws[i - 1] = fl(std::pow(std::fabs(double(cs[i - 1])), p.e1));
    }

    // V1[p][a][j][x]
    std::vector<std::vector<std::vector<std::vector<float>>>> v1(
        np, std::vector<std::vector<std::vector<float>>>(na, std::vector<std::vector<float>>(y1.length(), std::vector<float>(nb))));
    // A stride of nb makes each index point into the row of its own s angle, so pass 1 adds just
    // the offset of the whole nb by ns block.
    const table t1 = build(y1, c, {1, nb}, c, in.bin_center, nb, ns, cs, ss, float(nb));
    for (int pp = 1; pp <= np; ++pp)
        for (int a = 1; a <= na; ++a)
            for (int j = 1; j <= y1.length(); ++j)
                for (int x = 1; x <= nb; ++x) {
                    float acc = 0.0f;
                    // Start of the block for this a and p: with nb = 6, ns = 3, na = 2 and both
                    // angles at 2 it is 18 + 36 = 54.
                    const size_t o = size_t(a - 1) * nb * ns + size_t(pp - 1) * nb * ns * na;
                    for (int s = 1; s <= ns; ++s) {
                        const int q = t1.index[x - 1][j - 1][s - 1];
                        if (q < 1) continue;
                        const float smp = sample(sino[o + q - 1], sino[o + q], t1.weight[x - 1][j - 1][s - 1]);
                        acc = fl(double(acc) + double(fl(double(smp) * double(ws[s - 1]))));
                    }
                    // The sum is divided once, after the loop; the direct reference divides each
                    // term, which rounds differently.
                    v1[pp - 1][a - 1][j - 1][x - 1] = fl(double(acc) / double(fl(ns)));
                }

    const int n2 = y2.length(), n1 = y1.length();
    std::vector<float> v2(size_t(na) * nb * n2 * n1);
    auto v2at = [&](int a, int x, int k, int j) -> float& {
        return v2[size_t(a - 1) + size_t(x - 1) * na + size_t(k - 1) * na * nb + size_t(j - 1) * na * nb * n2];
    };
    // The stride is 0 because pp, a and j already select one row of v1, and the index is a
    // position within that row.
    const table t2 = build(y2, c, {1, nb}, c, c, nb, np, cp, spp, 0.0f);
    for (int a = 1; a <= na; ++a)
        for (int j = 1; j <= n1; ++j)
            for (int k = 1; k <= n2; ++k)
                for (int x = 1; x <= nb; ++x) {
                    float acc = 0.0f;
                    for (int pp = 1; pp <= np; ++pp) {
                        const int h = t2.index[x - 1][k - 1][pp - 1];
                        if (h < 1) continue;
                        const auto& row = v1[pp - 1][a - 1][j - 1];
                        const float smp = sample(row[h - 1], row[h], t2.weight[x - 1][k - 1][pp - 1]);
                        acc = fl(double(acc) + double(fl(double(smp) * double(wp[pp - 1]))));
                    }
                    v2at(a, x, k, j) = fl(double(acc) / double(fl(np)));
                }

    const int nx3 = x3.length(), ny3 = y3.length();
    std::vector<float> image(size_t(ny3) * nx3 * n2 * n1);
    // The sines are passed first because build multiplies x, here x3, by its first table and y,
    // here y3, by its second.
    const table t3 = build(y3, c, x3, c, c, nb, na, sa, ca, 0.0f);
    for (int j = 1; j <= n1; ++j)
        for (int k = 1; k <= n2; ++k)
            for (int i = 1; i <= ny3; ++i)
                for (int m = 1; m <= nx3; ++m) {
                    float acc = 0.0f;
                    for (int a = 1; a <= na; ++a) {
                        const int h = t3.index[m - 1][i - 1][a - 1];
                        if (h < 1) continue;
                        acc = fl(double(acc) + double(sample(v2at(a, h, k, j), v2at(a, h + 1, k, j),
                                                             t3.weight[m - 1][i - 1][a - 1])));
                    }
                    // y3 runs fastest, then x3, y2 and y1, whatever the order in which the loops
                    // fill the image.
                    image[size_t(i - 1) + size_t(m - 1) * ny3 + size_t(k - 1) * ny3 * nx3 +
                          size_t(j - 1) * ny3 * nx3 * n2] = fl(double(acc) / double(fl(na)));
                }
    return image;
}

}  // namespace reference
