/*
 * Draws an image of two or more full axes as grey panels, each a plane cut through a given point.
 * panel_rows first decides which planes to show; picture_of then sizes the canvas from their
 * number and headings, and draws the panels, their rings and one grey scale. Several images become
 * separate pictures that are copied side by side into one raster. Planes, labels and rings all use
 * 1-based positions, which are turned into pixels only while drawing.
 */
#include "image_picture.h"

#include "raster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rayfold::cli {
namespace {

// All in pixels except font, which is the scale handed to the text functions; line is the height
// set aside for one row of text, 18 here.
const int margin = 12, gap = 28, font = 2, line = 7 * font + 4, bar_width = 20;
const uint8_t background = 255, ink = 0, frame = 128;

struct slice {
    int rows_axis, cols_axis;  // the pair, the faster axis first
    position at;               // the other axes' positions (the pair's own are ignored)
    std::string heading;       // "blob 2: y2=16 y1=16"
};

// Equal when they show the same plane.
bool same_plane(const slice& a, const slice& b) {
    if (a.rows_axis != b.rows_axis || a.cols_axis != b.cols_axis) return false;
    // Collapsed axes are compared too, so points must agree on them, as demo_blobs ensures by
    // setting them to mid. The comparison is exact, which suits whole positions.
    for (int k = 0; k < axis_count; ++k)
        if (k != a.rows_axis && k != a.cols_axis && a.at[k] != b.at[k]) return false;
    return true;
}

// One row of panels per point (or one central row), a panel per axis pair;
// a plane already shown is not shown again.
std::vector<std::vector<slice>> panel_rows(const image_axes& axes, const std::vector<position>& through) {
    std::vector<position> points = through;
    if (points.empty()) {
        position centre;
        centre.fill(axes.mid);
        points.push_back(centre);
    }
    const std::vector<int> full = axes.full_axes();
    std::vector<std::vector<slice>> rows;
    // Kept across all points, not per row, so that a plane shared by two blobs appears only in the
    // first one's row.
    std::vector<slice> shown;
    for (size_t n = 0; n < points.size(); ++n) {
        std::vector<slice> row;
        // Every pair once, the faster axis first: 1 panel for two full axes, 3 for three, 6 for
        // four.
        for (size_t i = 0; i < full.size(); ++i)
            for (size_t j = i + 1; j < full.size(); ++j) {
                slice s{full[i], full[j], points[n], through.empty() ? "" : "blob " + std::to_string(n + 1)};
                // The heading names only the full axes that are held fixed. A 2-D image has none,
                // so its heading is just the blob, or empty without points.
                for (int k : full)
                    if (k != s.rows_axis && k != s.cols_axis)
                        s.heading += (s.heading.empty() ? "" : " ") + std::string(axis_name(k)) + "=" +
                                     std::to_string(int(points[n][k]));
                if (std::none_of(shown.begin(), shown.end(), [&](const slice& o) { return same_plane(o, s); }))
                    row.push_back(s), shown.push_back(s);
            }
        // In 2-D all points share one plane, so the rows after the first come out empty and are
        // dropped.
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}

uint8_t grey_of(double v, double lo, double hi) {
    // A constant image has no range to divide by and is drawn black.
    if (!(hi > lo)) return 0;
    // With lo -1 and hi 3, a value of 1 gives 127.5, rounded to 128.
    return uint8_t(std::lround(255.0 * std::clamp((v - lo) / (hi - lo), 0.0, 1.0)));
}

std::string number_text(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", v);
    return text;
}

// The space a panel takes beside and above its pixels for the axis labels.
int gutter(const image_axes& axes) {
    // Wide enough for the longest position or an axis name, plus 6 pixels of space. Drawing and
    // sizing both call this, so they stay in step.
    return std::max(text_width(std::to_string(axes.nb), font), text_width("y3", font)) + 6;
}

// Names the two axes at the panel's edges, with their first and last positions.
void draw_axis_labels(raster& r, int left, int top, int side, const slice& s, const image_axes& axes) {
    const std::string last = std::to_string(axes.nb), across = axis_name(s.cols_axis), down = axis_name(s.rows_axis);
    // The labels take the text line directly over the panel; draw_slice leaves two lines there,
    // the upper one for the heading.
    const int above = top - line;
    draw_text(r, left, above, "1", font, ink);
    draw_text(r, left + (side - text_width(across, font)) / 2, above, across, font, ink);
    draw_text(r, left + side - text_width(last, font), above, last, font, ink);
    const int x = left - gutter(axes);
    draw_text(r, x, top, "1", font, ink);
    draw_text(r, x, top + (side - text_height(font)) / 2, down, font, ink);
    draw_text(r, x, top + side - text_height(font), last, font, ink);
}

// A ring around the 3 x 3 pixels centred on a marked position.
void draw_mark(raster& r, int left, int top, int zoom, int row, int col) {
    // The block starts one position before col, which is col - 2 counted from zero, and the ring
    // lies one pixel outside it. At zoom 6 the ring is 20 pixels wide and 2 thick. For a position
    // at the panel's edge it reaches past the frame.
    const int x = left + (col - 2) * zoom - 1, y = top + (row - 2) * zoom - 1, side = 3 * zoom + 2;
    const int t = std::max(1, zoom / 3);
    r.fill(x, y, side, t, ink);
    r.fill(x, y + side - t, side, t, ink);
    r.fill(x, y, t, side, ink);
    r.fill(x + side - t, y, t, side, ink);
}

void draw_slice(raster& r, int x, int y, int zoom, const slice& s, const image_view& values, const image_axes& axes,
                const value_range& range, const std::vector<position>& marks) {
    draw_text(r, x, y, s.heading, font, ink);
    const int left = x + gutter(axes), top = y + 2 * line, side = axes.nb * zoom;
    draw_axis_labels(r, left, top, side, s, axes);
    // A filled square one pixel larger on each side; the values painted over it leave just the
    // border, so it has to come first.
    r.fill(left - 1, top - 1, side + 2, side + 2, frame);
    // Starts from the cut position, so that only the pair's two coordinates change in the loops.
    position p = s.at;
    for (int row = 1; row <= axes.nb; ++row)
        for (int col = 1; col <= axes.nb; ++col) {
            p[s.rows_axis] = row;
            p[s.cols_axis] = col;
            r.fill(left + (col - 1) * zoom, top + (row - 1) * zoom, zoom, zoom,
                   grey_of(values[axes.offset(p)], range.lo, range.hi));
        }
    for (const position& m : marks) {
        // The mark is put into a copy of this slice to ask whether it lies in the same plane. A
        // blob is therefore ringed in each panel whose plane holds it, not only in its own row.
        slice here = s;
        here.at = m;
        if (same_plane(here, s)) draw_mark(r, left, top, zoom, int(m[s.rows_axis]), int(m[s.cols_axis]));
    }
}

// A bar from black (bottom, lo) to white (top, hi), the two values beside it.
void draw_scale(raster& r, int x, int y, int height, const value_range& range) {
    r.fill(x - 1, y - 1, bar_width + 2, height + 2, frame);
    // The top row gets 255 and the last gets 0; the max avoids a division by zero for a height of
    // 1.
    for (int j = 0; j < height; ++j)
        r.fill(x, y + j, bar_width, 1, uint8_t(std::lround(255.0 * (height - 1 - j) / std::max(1, height - 1))));
    draw_text(r, x + bar_width + 6, y, "max " + number_text(range.hi), font, ink);
    draw_text(r, x + bar_width + 6, y + height - text_height(font), "min " + number_text(range.lo), font, ink);
}

raster picture_of(const image_view& values, const image_axes& axes, const std::string& title,
                  const std::vector<position>& through) {
    const std::vector<std::vector<slice>> rows = panel_rows(axes, through);
    // Taken over the whole image rather than per panel, so equal greys mean equal values
    // throughout the picture and one scale serves all panels.
    const value_range range = range_of(values);

    // Rounded so that a panel is at least 192 pixels wide: nb 32 gives zoom 6, nb 50 gives 4 (200
    // pixels), and from 192 upwards it is 1.
    const int zoom = std::max(1, (192 + axes.nb - 1) / axes.nb);
    int cell_width = gutter(axes) + axes.nb * zoom;
    size_t columns = 1;
    for (const auto& row : rows) {
        columns = std::max(columns, row.size());
        // A heading longer than its panel widens all cells, which keeps it from running into the
        // next column.
        for (const slice& s : row) cell_width = std::max(cell_width, text_width(s.heading, font));
    }
    const int cell_height = 2 * line + axes.nb * zoom;
    const int scale_x = margin + int(columns) * (cell_width + gap);
    // Room for 12 characters of number; "%.4g" needs at most 11, as in "-1.234e+308".
    const int label_width = text_width("max " + std::string(12, '0'), font);
    const int width = std::max(scale_x + bar_width + 6 + label_width, margin + text_width(title, font)) + margin;
    const int top = margin + line + gap / 2;
    // Width and height use the same cell pitch as the drawing loop below, so a change to one must
    // be made in the other.
    raster r(width, top + int(rows.size()) * (cell_height + gap) + margin, background);

    draw_text(r, margin, margin, title, font, ink);
    for (size_t j = 0; j < rows.size(); ++j)
        for (size_t k = 0; k < rows[j].size(); ++k)
            draw_slice(r, margin + int(k) * (cell_width + gap), top + int(j) * (cell_height + gap), zoom, rows[j][k],
                       values, axes, range, through);
    draw_scale(r, scale_x, top + 2 * line, axes.nb * zoom, range);
    return r;
}

}  // namespace

void write_image_png(const std::string& path, const image_view& values, const image_axes& axes,
                     const std::string& title, const std::vector<position>& through) {
    write_png(path, picture_of(values, axes, title, through));
}

void write_images_png(const std::string& path, const std::vector<titled_image>& images, const image_axes& axes,
                      const std::vector<position>& through) {
    std::vector<raster> pictures;
    int width = 0, height = 0;
    for (const titled_image& image : images) {
        // Each picture takes its own range and scale, so greys cannot be compared between the
        // images, only within one.
        pictures.push_back(picture_of(image.values, axes, image.title, through));
        width += pictures.back().width, height = std::max(height, pictures.back().height);
    }
    // As tall as the tallest picture; space under a shorter one stays background.
    raster r(width, height, background);
    int x = 0;
    for (const raster& p : pictures) {
        for (int y = 0; y < p.height; ++y)
            for (int i = 0; i < p.width; ++i) r.set(x + i, y, p.grey[size_t(y) * size_t(p.width) + size_t(i)]);
        x += p.width;
    }
    write_png(path, r);
}

}  // namespace rayfold::cli
