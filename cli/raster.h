// An 8-bit grey picture, drawn into and written as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rayfold::cli {

struct raster {
    int width = 0, height = 0;
    std::vector<uint8_t> grey;  // row after row

    raster(int w, int h, uint8_t background) : width(w), height(h), grey(size_t(w) * size_t(h), background) {}
    void set(int x, int y, uint8_t g) {
        if (x >= 0 && y >= 0 && x < width && y < height) grey[size_t(y) * size_t(width) + size_t(x)] = g;
    }
    void fill(int x, int y, int w, int h, uint8_t g) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) set(i, j, g);
    }
};

// Draws text with the built-in 5x7 font, each dot scale x scale pixels, its
// top left corner at (x, y). Letters are shown in lower case.
void draw_text(raster& r, int x, int y, const std::string& text, int scale, uint8_t g);
int text_width(const std::string& text, int scale);
int text_height(int scale);

// Writes the picture as an 8-bit grey PNG, never leaving the file half written.
void write_png(const std::string& path, const raster& r);

}  // namespace rayfold::cli
