// PNG files written through cairo: the plot's surface, and the editor
// picture's pixels exactly as the plug-in drew them.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

// Writes the surface to path; throws naming `name` (the file the user asked
// for) when it cannot be written.
void writePng(cairo_surface_t* surface, const std::string& path, const std::string& name);

// Writes width x height pixels, 0x00RRGGBB each, rows `stride` pixels
// apart, as an 8-bit RGB PNG: no scaling, no colour conversion.
void writePng(const std::uint32_t* pixels, int width, int height, int stride, const std::string& path,
              const std::string& name);
