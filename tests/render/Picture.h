// An RGB picture read back from a PNG file the renderer wrote, through
// cairo, which decodes an opaque PNG to exactly its pixels.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/gfx/Gfx.h"

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row

    Colour at(int x, int y) const { return Colour::fromWord(pixels[std::size_t(y) * width + x]); }
};

inline bool readPicture(const std::filesystem::path& path, Picture& out) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
                    cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24;
    if (ok) {
        cairo_surface_flush(surface);
        out.width = cairo_image_surface_get_width(surface);
        out.height = cairo_image_surface_get_height(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        out.pixels.resize(std::size_t(out.width) * out.height);
        for (int y = 0; y < out.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
            for (int x = 0; x < out.width; ++x)
                out.pixels[std::size_t(y) * out.width + x] = row[x] & 0xffffffu;
        }
    }
    cairo_surface_destroy(surface);
    return ok;
}
