// The skin bitmaps the library carries: on Windows bitmap resources of the
// DLL (hushwarden.rc), elsewhere .bmp files built into the library.
#pragma once

#include "platform/gfx/Gfx.h"

// Loads bitmap `id` of the module (null: the program itself) into surface;
// false when the library has no such bitmap.
bool loadSkinBitmap(void* module, int id, Surface& surface);
