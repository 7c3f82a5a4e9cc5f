// The skin's artwork, drawn by code: the nine bitmaps of the editor at their
// sizes. The skin-art target runs it and writes resources/generated/*.bmp,
// which the builds carry; those files are its output and never edited by hand.
#pragma once

#include "platform/gfx/Gfx.h"

struct SkinArtFile {
    int id;            // resource id
    const char* name;  // file name in resources/generated, without ".bmp"
    int width;
    int height;
};

inline constexpr SkinArtFile skinArtFiles[9] = {
    {107, "level-bar", 13, 257},   {111, "log-face", 23, 14},     {114, "soft-face", 23, 14},
    {117, "glow", 44, 18},         {118, "fader-handle", 19, 34}, {119, "small-handle", 13, 21},
    {123, "speaker", 15, 23},      {124, "speaker-pressed", 15, 23}, {125, "background", 362, 283},
};

// Draws bitmap `id` into out, created at its size; false for an unknown id.
bool drawSkinArt(int id, Surface& out);

// A .bmp file (24 bits, bottom-up) of a surface, and the surface of one.
bool writeBmpFile(const char* path, const Surface& s);
