#include "image_picture.h"

#include "raster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rayfold::cli {
namespace {

const int margin = 12, gap = 28, font = 2, line = 7 * font + 4, bar_width = 20;
const uint8_t background = 255, ink = 0, frame = 128;

struct slice {
    int rows_axis, cols_axis;  // the pair, the faster axis first
    std::string label, fixed;  // "y3 down, x3 across", "y2=16 y1=16"
};

std::vector<slice> central_slices(const image_axes& axes) {
    const std::vector<int> full = axes.full_axes();
    std::vector<slice> slices;
    for (size_t i = 0; i < full.size(); ++i)
        for (size_t j = i + 1; j < full.size(); ++j) {
            slice s{full[i], full[j], std::string(axis_name(full[i])) + " down, " + axis_name(full[j]) + " across", ""};
            for (int k : full)
                if (k != s.rows_axis && k != s.cols_axis)
                    s.fixed += (s.fixed.empty() ? "" : " ") + std::string(axis_name(k)) + "=" + std::to_string(axes.mid);
            slices.push_back(s);
        }
    return slices;
}

uint8_t grey_of(double v, double lo, double hi) {
    if (!(hi > lo)) return 0;
    return uint8_t(std::lround(255.0 * std::clamp((v - lo) / (hi - lo), 0.0, 1.0)));
}

std::string number_text(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", v);
    return text;
}

void draw_slice(raster& r, int x, int y, int zoom, const slice& s, const std::vector<double>& values,
                const image_axes& axes, double lo, double hi) {
    draw_text(r, x, y, s.label, font, ink);
    draw_text(r, x, y + line, s.fixed, font, ink);
    const int top = y + 2 * line;
    r.fill(x - 1, top - 1, axes.nb * zoom + 2, axes.nb * zoom + 2, frame);
    position p;
    p.fill(axes.mid);
    for (int row = 1; row <= axes.nb; ++row)
        for (int col = 1; col <= axes.nb; ++col) {
            p[s.rows_axis] = row;
            p[s.cols_axis] = col;
            r.fill(x + (col - 1) * zoom, top + (row - 1) * zoom, zoom, zoom, grey_of(values[axes.offset(p)], lo, hi));
        }
}

// A bar from black (bottom, lo) to white (top, hi), the two values beside it.
void draw_scale(raster& r, int x, int y, int height, double lo, double hi) {
    r.fill(x - 1, y - 1, bar_width + 2, height + 2, frame);
    for (int j = 0; j < height; ++j)
        r.fill(x, y + j, bar_width, 1, uint8_t(std::lround(255.0 * (height - 1 - j) / std::max(1, height - 1))));
    draw_text(r, x + bar_width + 6, y, "max " + number_text(hi), font, ink);
    draw_text(r, x + bar_width + 6, y + height - text_height(font), "min " + number_text(lo), font, ink);
}

}  // namespace

void write_image_png(const std::string& path, const std::vector<double>& values, const image_axes& axes,
                     const std::string& title) {
    const std::vector<slice> slices = central_slices(axes);
    const auto [lo_it, hi_it] = std::minmax_element(values.begin(), values.end());
    const double lo = values.empty() ? 0 : *lo_it, hi = values.empty() ? 0 : *hi_it;

    const int zoom = std::max(1, (192 + axes.nb - 1) / axes.nb);
    int cell_width = axes.nb * zoom;
    for (const slice& s : slices) cell_width = std::max({cell_width, text_width(s.label, font), text_width(s.fixed, font)});
    const int cell_height = 2 * line + axes.nb * zoom;
    const int columns = std::min<int>(3, int(slices.size())), rows = (int(slices.size()) + columns - 1) / columns;
    const int scale_x = margin + columns * (cell_width + gap);
    const int label_width = text_width("max " + std::string(12, '0'), font);
    const int width = std::max(scale_x + bar_width + 6 + label_width, margin + text_width(title, font)) + margin;
    const int top = margin + line + gap / 2;
    raster r(width, top + rows * (cell_height + gap) + margin, background);

    draw_text(r, margin, margin, title, font, ink);
    for (size_t k = 0; k < slices.size(); ++k) {
        const int x = margin + int(k % size_t(columns)) * (cell_width + gap);
        const int y = top + int(k / size_t(columns)) * (cell_height + gap);
        draw_slice(r, x, y, zoom, slices[k], values, axes, lo, hi);
    }
    draw_scale(r, scale_x, top + 2 * line, axes.nb * zoom, lo, hi);
    write_png(path, r);
}

}  // namespace rayfold::cli
