// The skin bitmaps the library carries: on Windows bitmap resources of the
// DLL (hushwarden.rc), elsewhere .bmp files built into the library. Their
// ids, names and sizes come from one list, HW_SKIN_BITMAPS in
// resources/SkinBitmaps.cmake, which the build turns into the manifest below.
#pragma once

#include "platform/gfx/Gfx.h"

struct SkinBitmapFile {
    int id;            // resource id
    const char* name;  // file name in resources/generated, without ".bmp"
    int width;
    int height;
};

// enum SkinBitmapId and skinBitmapFiles[], in the list's order.
#include "generated/SkinManifest.h"

// The manifest's row of a bitmap id; a row of id 0 and size 0 when there is none.
constexpr SkinBitmapFile skinBitmapFile(int id) {
    for (const SkinBitmapFile& f : skinBitmapFiles)
        if (f.id == id)
            return f;
    return {0, "", 0, 0};
}

// Loads bitmap `id` of the module (null: the program itself) into surface;
// false when the library has no such bitmap.
bool loadSkinBitmap(void* module, int id, Surface& surface);
