/*
 * Looks up a skin bitmap by id and has decodeDib fill the caller's surface, from the module's
 * resources on Windows and from the table of built-in files elsewhere. An id that is not found
 * gives false.
 */
#include "editor/SkinBitmaps.h"

#ifdef _WIN32
#include <windows.h>

bool loadSkinBitmap(void* module, int id, Surface& surface) {
    HMODULE m = static_cast<HMODULE>(module);
    HRSRC info = FindResourceA(m, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));  // RT_BITMAP
    if (info == nullptr)
        return false;
    HGLOBAL data = LoadResource(m, info);
    const void* bytes = data != nullptr ? LockResource(data) : nullptr;
    return bytes != nullptr && decodeDib(static_cast<const unsigned char*>(bytes), SizeofResource(m, info), surface);
}

#else
#include <cstddef>

#include "resources/EmbeddedFile.h"

// The bitmaps of the manifest, built in from resources/generated/*.bmp (see
// CMakeLists.txt), each with its file header.
extern const EmbeddedFile hwSkinBitmaps[];
extern const std::size_t hwSkinBitmapsCount;

namespace {

constexpr std::size_t kFileHeaderSize = 14;

}  // namespace

bool loadSkinBitmap(void*, int id, Surface& surface) {
    for (std::size_t k = 0; k < hwSkinBitmapsCount; ++k) {
        const EmbeddedFile& b = hwSkinBitmaps[k];
        // A bitmap resource has no file header, so skipping it gives decodeDib the same layout
        // here. The size test keeps the unsigned subtraction from wrapping on a shorter file.
        if (b.id == id && b.size > kFileHeaderSize)
            return decodeDib(b.bytes + kFileHeaderSize, b.size - kFileHeaderSize, surface);
    }
    return false;
}
#endif
