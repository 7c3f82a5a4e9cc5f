// What each platform supplies to the drawing layer: the pixel memory of a
// surface and the glyphs. Implemented once per platform, in
// FreeTypeBackend.cpp (Linux and headless) and GdiBackend.cpp (Windows).
#pragma once

#include "platform/gfx/Gfx.h"

// Zeroed memory for width x height pixel words, row after row; sets
// surface.backend when the platform keeps more than the memory.
std::uint32_t* allocateSurfacePixels(Surface& surface, int width, int height);
void releaseSurfacePixels(Surface& surface, std::uint32_t* pixels);

int backendDrawText(Surface& surface, const char* text, const Rect& r, const Font& font, const TextStyle& style,
                    unsigned format);
void backendDrawTextOpaqueClipped(Surface& surface, const char* text, int x, int y, const Rect& box, const Font& font,
                                  Colour colour, Colour background);
