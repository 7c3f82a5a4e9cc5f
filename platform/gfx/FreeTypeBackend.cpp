// Linux and headless: surfaces in plain memory, glyphs from FreeType with
// the Liberation Sans face built into the library, so a machine needs no
// font installed.
//
// Liberation Sans has Arial's metrics. GDI sizes a font by its cell height
// (usWinAscent + usWinDescent) and its average character width; Arial's
// average is the weighted mean of the lower-case letters and the space that
// older OS/2 tables record (904 units), which this face's table does not, so
// it is computed from the glyphs with the same weights. Each font renders
// its 224 printable Latin-1 glyphs once, at creation; drawing then only
// blends coverage.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/ProcessLock.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/GfxBackend.h"
#include "platform/gfx/TextLayout.h"

extern const unsigned char hwLiberationSansRegular[];
extern const std::size_t hwLiberationSansRegularSize;

std::uint32_t* allocateSurfacePixels(Surface&, int width, int height) {
    return static_cast<std::uint32_t*>(std::calloc(std::size_t(width) * std::size_t(height), sizeof(std::uint32_t)));
}

void releaseSurfacePixels(Surface&, std::uint32_t* pixels) { std::free(pixels); }

struct Glyph {
    int advance = 0;
    int left = 0;  // bitmap's left edge from the pen position
    int top = 0;   // bitmap's top row above the baseline
    int width = 0;
    int rows = 0;
    std::size_t offset = 0;  // into FontBackend::coverage
};

struct FontBackend {
    int height = 0;
    int ascent = 0;
    Glyph glyph[256];
    std::vector<std::uint8_t> coverage;
};

namespace {

// Weights per thousand of the average character width, 'a' to 'z', then the space.
constexpr int kAverageWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6,  35, 20, 56,
                                     56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2,  166};

// The library handle is shared by every font of the process and, like the
// faces made from it, used only under the process lock: FreeType allows one
// thread at a time per library. Drawing needs neither, as each font keeps
// its rendered glyphs.
FT_Library library = nullptr;
int libraryUsers = 0;

bool acquireLibrary() {
    if (libraryUsers == 0 && FT_Init_FreeType(&library) != 0)
        return false;
    ++libraryUsers;
    return true;
}

void releaseLibrary() {
    if (--libraryUsers == 0) {
        FT_Done_FreeType(library);
        library = nullptr;
    }
}

// The average character width in font units, by the weighted rule.
double weightedAverageWidth(FT_Face face) {
    double sum = 0.0;
    for (int k = 0; k < 27; ++k) {
        const FT_ULong code = k < 26 ? FT_ULong('a' + k) : FT_ULong(' ');
        if (FT_Load_Char(face, code, FT_LOAD_NO_SCALE) != 0)
            return 0.0;
        sum += double(face->glyph->advance.x) * kAverageWeights[k];
    }
    return sum / 1000.0;
}

bool buildFont(FontBackend& f, FT_Face face, int height, int width) {
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 == nullptr || os2->usWinAscent + os2->usWinDescent == 0)
        return false;
    const double cell = double(os2->usWinAscent) + double(os2->usWinDescent);
    const double em = face->units_per_EM;
    const double yPpem = height * em / cell;
    const double average = weightedAverageWidth(face);
    const double xPpem = width > 0 && average > 0.0 ? width * em / average : yPpem;
    if (FT_Set_Char_Size(face, FT_F26Dot6(std::lround(xPpem * 64.0)), FT_F26Dot6(std::lround(yPpem * 64.0)), 72, 72) !=
        0)
        return false;
    f.height = height;
    f.ascent = int(std::lround(height * double(os2->usWinAscent) / cell));

    for (int code = 32; code < 256; ++code) {
        if (code >= 127 && code < 160)
            continue;
        if (FT_Load_Char(face, FT_ULong(code), FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0)
            continue;
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        Glyph& g = f.glyph[code];
        g.advance = int((slot->advance.x + 32) >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = int(slot->bitmap.width);
        g.rows = int(slot->bitmap.rows);
        g.offset = f.coverage.size();
        for (int y = 0; y < g.rows; ++y) {
            const unsigned char* src = slot->bitmap.buffer + std::ptrdiff_t(y) * slot->bitmap.pitch;
            f.coverage.insert(f.coverage.end(), src, src + g.width);
        }
    }
    return true;
}

void drawLine(Surface& s, const FontBackend& f, const char* text, int length, int x, int top, Colour c,
              const Rect& limit) {
    const int baseline = top + f.ascent;
    for (int k = 0; k < length; ++k) {
        const Glyph& g = f.glyph[static_cast<unsigned char>(text[k])];
        if (g.width > 0 && g.rows > 0)
            s.blendCoverage(x + g.left, baseline - g.top, f.coverage.data() + g.offset, g.width, g.rows, g.width, c,
                            limit);
        x += g.advance;
    }
}

}  // namespace

bool Font::createFrom(const unsigned char* data, long size, int height, int width) {
    ProcessLock lock;
    release();
    if (height <= 0 || !acquireLibrary())
        return false;
    FT_Face face = nullptr;
    FontBackend* f = new (std::nothrow) FontBackend;
    bool ok = f != nullptr && FT_New_Memory_Face(library, data, size, 0, &face) == 0;
    ok = ok && buildFont(*f, face, height, width);
    if (face != nullptr)
        FT_Done_Face(face);
    if (!ok) {
        delete f;
        releaseLibrary();
        return false;
    }
    backend = f;
    return true;
}

bool Font::create(int height, int width) {
    return createFrom(hwLiberationSansRegular, long(hwLiberationSansRegularSize), height, width);
}

void Font::release() {
    if (backend == nullptr)
        return;
    ProcessLock lock;
    delete backend;
    backend = nullptr;
    releaseLibrary();
}

int Font::height() const { return backend != nullptr ? backend->height : 0; }
int Font::ascent() const { return backend != nullptr ? backend->ascent : 0; }

int Font::textWidth(const char* text, int length) const {
    if (backend == nullptr)
        return 0;
    int sum = 0;
    for (int k = 0; k < length; ++k)
        sum += backend->glyph[static_cast<unsigned char>(text[k])].advance;
    return sum;
}

int backendDrawText(Surface& s, const char* text, const Rect& r, const Font& font, const TextStyle& style,
                    unsigned format) {
    const FontBackend& f = *font.backend;
    const Rect limit = (format & textNoClip) != 0 ? s.bounds() : r;
    auto advance = [&f](char c) { return f.glyph[static_cast<unsigned char>(c)].advance; };
    int top = r.top;
    const int lines = layoutText(text, r.width(), (format & textWordBreak) != 0, (format & textSingleLine) != 0,
                                 advance, [&](const TextLine& line) {
                                     int x = r.left;
                                     if ((format & textRight) != 0)
                                         x = r.right - line.width;
                                     else if ((format & textCenter) != 0)
                                         x = r.left + (r.width() - line.width) / 2;
                                     if (style.opaque) {
                                         const Rect cell{std::max(x, limit.left), std::max(top, limit.top),
                                                         std::min(x + line.width, limit.right),
                                                         std::min(top + f.height, limit.bottom)};
                                         s.fillRect(cell, style.background);
                                     }
                                     drawLine(s, f, line.start, line.length, x, top, style.colour, limit);
                                     top += f.height;
                                 });
    return lines * f.height;
}

void backendDrawTextOpaqueClipped(Surface& s, const char* text, int x, int y, const Rect& box, const Font& font,
                                  Colour colour, Colour background) {
    s.fillRect(box, background);
    drawLine(s, *font.backend, text, int(std::strlen(text)), x, y, colour, box);
}
