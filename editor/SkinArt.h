// The skin's artwork, drawn by code: the bitmaps of the editor at the sizes
// of the manifest (editor/SkinBitmaps.h). The skin-art target runs it and
// writes resources/generated/*.bmp, which the builds carry; those files are
// its output and never edited by hand. Not part of the plug-in library: the
// skin-art tool and the editor tests build it.
#pragma once

#include "editor/SkinBitmaps.h"
#include "platform/gfx/Gfx.h"

// Draws bitmap `id` into out, created at its size; false for an unknown id.
bool drawSkinArt(int id, Surface& out);

// A .bmp file (24 bits, bottom-up) of a surface, and the surface of one.
bool writeBmpFile(const char* path, const Surface& s);
