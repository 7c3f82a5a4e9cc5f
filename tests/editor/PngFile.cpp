/*
 * Converts between surfaces and PNG files through libpng. Both functions open the file, create
 * libpng's two structs and then make their PNG calls under a setjmp, because libpng reports an
 * error by jumping back there. The jump lands in the else branch, which turns the result false,
 * and both paths then meet at the same cleanup of structs and file. Pixels pass through a buffer
 * of one row, three bytes each in the order R, G, B.
 */
#include "tests/editor/PngFile.h"

#include <png.h>

#include <cstdio>
#include <vector>

bool writePng(const char* path, const Surface& s, int scale) {
    if (!s.valid() || scale < 1)
        return false;
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr;
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        const int w = s.width() * scale, h = s.height() * scale;
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> line(std::size_t(w) * 3);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Integer division repeats source pixels: at scale 3, output columns 0 to 2 read
                // source column 0 and columns 3 to 5 read column 1.
                const Colour c = s.colourAt(x / scale, y / scale);
                line[3 * std::size_t(x)] = c.r;
                line[3 * std::size_t(x) + 1] = c.g;
                line[3 * std::size_t(x) + 2] = c.b;
            }
            png_write_row(png, line.data());
        }
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    // fclose stands first so that the file is closed even when ok is false. It also flushes
    // buffered data, so a write error may appear only here.
    return std::fclose(file) == 0 && ok;
}

bool readPng(const char* path, Surface& s) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr;
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        // These four requests bring 16-bit, palette, grey and alpha images to three 8-bit
        // channels. They take effect in the info struct only after png_read_update_info, which
        // must come before the channel count is asked for.
        png_set_strip_16(png);
        png_set_expand(png);
        png_set_gray_to_rgb(png);
        png_set_strip_alpha(png);
        png_read_update_info(png, info);
        const int w = int(png_get_image_width(png, info)), h = int(png_get_image_height(png, info));
        // The row buffer holds three bytes per pixel, so a different channel count must stop the
        // reading before the first row.
        ok = png_get_channels(png, info) == 3 && s.create(w, h);
        std::vector<png_byte> line(std::size_t(w) * 3);
        for (int y = 0; ok && y < h; ++y) {
            png_read_row(png, line.data(), nullptr);
            for (int x = 0; x < w; ++x)
                s.row(y)[x] =
                    Colour{line[3 * std::size_t(x)], line[3 * std::size_t(x) + 1], line[3 * std::size_t(x) + 2]}.word();
        }
    } else {
        ok = false;
    }
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    std::fclose(file);
    return ok;
}
