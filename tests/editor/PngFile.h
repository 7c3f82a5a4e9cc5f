// PNG files of surfaces, for the tests and the editor picture tool (not
// part of the plug-in).
#pragma once

#include "platform/gfx/Gfx.h"

// Writes surface as an 8-bit RGB PNG, each pixel `scale` x `scale` times.
bool writePng(const char* path, const Surface& surface, int scale = 1);
// Reads an 8-bit RGB or RGBA PNG into surface (alpha dropped).
bool readPng(const char* path, Surface& surface);
