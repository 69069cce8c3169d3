// Local maxima on small images where the answer is known: maxima on faces
// and corners (the edges of every axis), a larger neighbour only along a
// diagonal, plateaus, the threshold, and an image read in place as single.
#include "image_values.h"
#include "local_maxima.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace rayfold::cli;

struct point {
    int y3, x3, y2;  // type 14 keeps these three axes
    double value;
};

struct maxima_case {
    const char* what;
    std::vector<point> points;  // on a background of zeros
    double fraction;
    std::vector<point> expected;  // values ignored
};

const int nb = 5;

std::vector<double> image_of(const image_axes& axes, const std::vector<point>& points) {
    std::vector<double> image(axes.element_count(), 0.0);
    for (const point& p : points) {
        position at;
        at.fill(axes.mid);
        at[y3] = p.y3, at[x3] = p.x3, at[y2] = p.y2;
        image[axes.offset(at)] = p.value;
    }
    return image;
}

std::vector<std::array<int, 3>> found_positions(const std::vector<maximum>& maxima) {
    std::vector<std::array<int, 3>> at;
    for (const maximum& m : maxima) at.push_back({int(m.at[y3]), int(m.at[x3]), int(m.at[y2])});
    std::sort(at.begin(), at.end());
    return at;
}

TEST(LocalMaxima, KnownImages) {
    const maxima_case cases[] = {
        {"one peak inside", {{3, 3, 3, 1}}, 0.5, {{3, 3, 3, 0}}},
        {"peaks at both ends of every axis",
         {{1, 3, 3, 1}, {5, 3, 3, 1}, {3, 1, 3, 1}, {3, 5, 3, 1}, {3, 3, 1, 1}, {3, 3, 5, 1}},
         0.5,
         {{1, 3, 3, 0}, {3, 1, 3, 0}, {3, 3, 1, 0}, {3, 3, 5, 0}, {3, 5, 3, 0}, {5, 3, 3, 0}}},
        {"two corners", {{1, 1, 1, 2}, {5, 5, 5, 3}}, 0.5, {{1, 1, 1, 0}, {5, 5, 5, 0}}},
        {"a larger neighbour on a diagonal only", {{3, 3, 3, 5}, {4, 4, 2, 6}}, 0.5, {{4, 4, 2, 0}}},
        {"a plateau of two: neither is exceeded", {{2, 3, 3, 1}, {3, 3, 3, 1}}, 0.5, {{2, 3, 3, 0}, {3, 3, 3, 0}}},
        {"below the threshold", {{2, 2, 2, 1}, {4, 4, 4, 4}}, 0.5, {{4, 4, 4, 0}}},
    };
    const image_axes axes = axes_for_type(14, nb);
    for (const maxima_case& c : cases) {
        std::vector<std::array<int, 3>> expected;
        for (const point& p : c.expected) expected.push_back({p.y3, p.x3, p.y2});
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found_positions(local_maxima(image_of(axes, c.points), axes, c.fraction)), expected) << c.what;
    }
}

// A single image is read where the module left it, with the same answer.
TEST(LocalMaxima, SingleImageReadInPlace) {
    const image_axes axes = axes_for_type(14, nb);
    const std::vector<double> values = image_of(axes, {{1, 5, 2, 0.75}, {4, 2, 5, 1.5}, {3, 3, 3, 0.25}});
    embedded::array_ptr single = embedded::make_numeric(mxSINGLE_CLASS, {values.size(), 1});
    std::copy(values.begin(), values.end(), embedded::data<float>(single.get()));
    const image_view view(single.get());
    EXPECT_EQ(found_positions(local_maxima(view, axes, 0.4)), found_positions(local_maxima(values, axes, 0.4)));
    EXPECT_EQ(found_positions(local_maxima(view, axes, 0.4)).size(), 2u);
    const value_range r = range_of(view);
    EXPECT_EQ(r.lo, 0.0);
    EXPECT_EQ(r.hi, 1.5);
}

}  // namespace
