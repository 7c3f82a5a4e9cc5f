/*
 * Finds a skin bitmap by its numeric id and hands its bytes to decodeDib, which fills the surface.
 * Two versions of loadSkinBitmap share this job, one per platform. On Windows the bytes come from
 * the module's bitmap resources, which are stored without the file header of a .bmp; elsewhere a
 * table maps each id to a whole .bmp file linked in as a byte array, and that header is skipped
 * first. Either way decodeDib starts at the bitmap's info header.
 */
#include "resources/SkinBitmaps.h"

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

// Generated at build time from resources/generated/*.bmp (see CMakeLists.txt).
#define HW_SKIN_BITMAP(name)                     \
    extern const unsigned char name[];           \
    extern const std::size_t name##Size;
HW_SKIN_BITMAP(hwSkinLevelBar)
HW_SKIN_BITMAP(hwSkinLogFace)
HW_SKIN_BITMAP(hwSkinSoftFace)
HW_SKIN_BITMAP(hwSkinGlow)
HW_SKIN_BITMAP(hwSkinFaderHandle)
HW_SKIN_BITMAP(hwSkinSmallHandle)
HW_SKIN_BITMAP(hwSkinSpeaker)
HW_SKIN_BITMAP(hwSkinSpeakerPressed)
HW_SKIN_BITMAP(hwSkinBackground)
#undef HW_SKIN_BITMAP

namespace {

struct EmbeddedBitmap {
    int id;
    const unsigned char* data;
    // A pointer, because the size is defined in another translation unit and its value is not
    // known to the compiler here, while its address can fill the constant table.
    const std::size_t* size;
};

const EmbeddedBitmap embedded[] = {
    {107, hwSkinLevelBar, &hwSkinLevelBarSize},       {111, hwSkinLogFace, &hwSkinLogFaceSize},
    {114, hwSkinSoftFace, &hwSkinSoftFaceSize},       {117, hwSkinGlow, &hwSkinGlowSize},
    {118, hwSkinFaderHandle, &hwSkinFaderHandleSize}, {119, hwSkinSmallHandle, &hwSkinSmallHandleSize},
    {123, hwSkinSpeaker, &hwSkinSpeakerSize},         {124, hwSkinSpeakerPressed, &hwSkinSpeakerPressedSize},
    {125, hwSkinBackground, &hwSkinBackgroundSize},
};

constexpr std::size_t kFileHeaderSize = 14;

}  // namespace

bool loadSkinBitmap(void*, int id, Surface& surface) {
    for (const EmbeddedBitmap& b : embedded)
        if (b.id == id && *b.size > kFileHeaderSize)
            return decodeDib(b.data + kFileHeaderSize, *b.size - kFileHeaderSize, surface);
    return false;
}
#endif
