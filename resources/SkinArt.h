// The skin's artwork, drawn by code: the bitmaps of the editor at the sizes
// of the manifest (resources/SkinBitmaps.h). The skin-art target runs it and writes resources/generated/*.bmp,
// which the builds carry; those files are its output and never edited by hand.
#pragma once

#include "platform/gfx/Gfx.h"
#include "resources/SkinBitmaps.h"

// Draws bitmap `id` into out, created at its size; false for an unknown id.
bool drawSkinArt(int id, Surface& out);

// A .bmp file (24 bits, bottom-up) of a surface, and the surface of one.
bool writeBmpFile(const char* path, const Surface& s);
