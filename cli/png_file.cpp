/*
 * Encodes a raster as an 8-bit grey PNG with libpng. The picture goes to the temporary name
 * write_atomically hands out, and any failure leaves as an exception, so that the final path never
 * receives a partial picture.
 */
#include "atomic_file.h"
#include "raster.h"

#include <png.h>

#include <cstdio>
#include <stdexcept>

namespace rayfold::cli {
namespace {

void write_png_stream(std::FILE* f, const raster& r) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // With no error handlers given, libpng reports errors by jumping back here, and setjmp then
    // returns non-zero. The null test comes first because png_jmpbuf needs a valid png. Keep
    // objects with destructors out of the code below, since the jump would skip them.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the picture");
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(r.width), png_uint_32(r.height), 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < r.height; ++y) png_write_row(png, &r.grey[size_t(y) * size_t(r.width)]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

}  // namespace

void write_png(const std::string& path, const raster& r) {
    write_atomically(path, [&](const std::string& temporary) {
        std::FILE* f = std::fopen(temporary.c_str(), "wb");
        if (!f) throw std::runtime_error("cannot write " + path);
        try {
            write_png_stream(f, r);
        } catch (...) {
            std::fclose(f);
            throw;
        }
        // Buffered bytes may reach the disk only now, so a full disk can first show up in fclose.
        if (std::fclose(f) != 0) throw std::runtime_error("cannot write " + path);
    });
}

}  // namespace rayfold::cli
