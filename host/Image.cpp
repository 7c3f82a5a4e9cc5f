/*
 * Draws into a packed buffer of three bytes per pixel, row by row from the top, and encodes it as
 * PNG. The drawing methods all end in pixel(), which drops whatever lies outside the picture, so
 * callers may pass coordinates beyond the edges. Later drawing overwrites earlier drawing; nothing
 * is blended.
 */
#include "host/Image.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "host/PixelFont.h"
#include "host/RenderError.h"

Image::Image(int width, int height, Colour background) : w(width), h(height), rgb(std::size_t(width) * height * 3) {
    fill(0, 0, width, height, background);
}

void Image::pixel(int x, int y, Colour c) {
    if (x < 0 || y < 0 || x >= w || y >= h)
        return;
    std::uint8_t* p = &rgb[(std::size_t(y) * w + x) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

void Image::fill(int x, int y, int width, int height, Colour c) {
    // Clamping first spares the loops the area outside the picture. The far edges are excluded: x
    // 2 with width 3 covers 2, 3 and 4.
    for (int j = std::max(y, 0); j < std::min(y + height, h); ++j)
        for (int i = std::max(x, 0); i < std::min(x + width, w); ++i)
            pixel(i, j, c);
}

void Image::column(int x, int y0, int y1, Colour c) {
    if (y0 > y1)
        std::swap(y0, y1);
    for (int y = y0; y <= y1; ++y)
        pixel(x, y, c);
}

void Image::row(int x0, int x1, int y, Colour c) {
    if (x0 > x1)
        std::swap(x0, x1);
    for (int x = x0; x <= x1; ++x)
        pixel(x, y, c);
}

void Image::dottedRow(int x0, int x1, int y, Colour c) {
    // Dots count from the smaller end, so 3 to 8 sets 3, 5 and 7.
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); x += 2)
        pixel(x, y, c);
}

int Image::text(int x, int y, const std::string& s, Colour c, int scale) {
    for (char ch : s) {
        const unsigned char* rows = glyphRows(ch);
        for (int r = 0; r < kGlyphRows; ++r)
            for (int k = 0; k < kGlyphColumns; ++k)
                if (rows[r] & (0x10 >> k))
                    fill(x + k * scale, y + r * scale, scale, scale, c);
        x += (kGlyphColumns + 1) * scale;
    }
    return x;
}

// Includes the blank column after the last character, so it equals the distance text() advances;
// change both together.
int Image::textWidth(const std::string& s, int scale) { return int(s.size()) * (kGlyphColumns + 1) * scale; }

void Image::writePng(const std::string& path) const {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw RenderError("cannot write " + path + ": " + std::strerror(errno));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so the cleanup below serves every
    // encoding failure. The null test comes first because png_jmpbuf needs a valid png.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        throw RenderError("cannot write " + path + ": PNG encoding failed");
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, const_cast<png_bytep>(&rgb[std::size_t(y) * w * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only on closing, so a full disk can first show here.
    if (std::fclose(file) != 0)
        throw RenderError("cannot write " + path + ": " + std::strerror(errno));
}
