// Windows: every surface is a 32-bit top-down DIB section selected into its
// own memory device context, so GDI's text and the software operations work
// on the same pixel memory. Text is GDI's, in Arial.
#include <windows.h>

#include <cstring>
#include <new>

#include "platform/ProcessLock.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/GfxBackend.h"
#include "platform/gfx/GdiSurface.h"

struct SurfaceBackend {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    // The bitmap the context held when it was made; it goes back in before ours is deleted, as GDI
    // does not delete a bitmap that is still selected.
    HGDIOBJ previous = nullptr;
};

// The metrics are read once in Font::create, so height() and ascent() need neither the measuring
// context nor the lock.
struct FontBackend {
    HFONT font = nullptr;
    int height = 0;
    int ascent = 0;
};

namespace {

// A device context for measuring text without a surface, shared by every
// font of the process: used only under the process lock, since a font
// selected into it by one thread must not be swapped by another.
HDC measuringDc() {
    // Made on the first call and then kept, so a caller must put back the font it found selected.
    static HDC dc = CreateCompatibleDC(nullptr);
    return dc;
}

// GDI gets the surface's clip: the whole area less the exclusions.
void applyClip(Surface& s) {
    HDC dc = s.backend->dc;
    // Exclusions only ever cut from the current clip, so it is first reset to the whole surface;
    // otherwise those of an earlier call would add up.
    SelectClipRgn(dc, nullptr);
    for (int k = 0; k < s.exclusions(); ++k) {
        const Rect& e = s.exclusion(k);
        ExcludeClipRect(dc, e.left, e.top, e.right, e.bottom);
    }
}

// COLORREF keeps red in the lowest byte: pure red (255, 0, 0) becomes 0x000000FF.
COLORREF colourRef(Colour c) { return RGB(c.r, c.g, c.b); }

}  // namespace

std::uint32_t* allocateSurfacePixels(Surface& surface, int width, int height) {
    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height asks for a top-down bitmap, so the returned pointer addresses the top row.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SurfaceBackend* b = new (std::nothrow) SurfaceBackend;
    if (b == nullptr)
        return nullptr;
    void* bits = nullptr;
    b->dc = CreateCompatibleDC(nullptr);
    if (b->dc != nullptr)
        b->bitmap = CreateDIBSection(b->dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // When the context could not be made, the bitmap is still null, so this one test catches both
    // failures.
    if (b->bitmap == nullptr || bits == nullptr) {
        if (b->dc != nullptr)
            DeleteDC(b->dc);
        delete b;
        return nullptr;
    }
    b->previous = SelectObject(b->dc, b->bitmap);
    // From here the surface owns the context and bitmap, until releaseSurfacePixels frees them.
    surface.backend = b;
    return static_cast<std::uint32_t*>(bits);
}

// The pixel pointer is not needed: the memory belongs to the DIB section and goes with its bitmap.
// A second call finds a null backend and does nothing.
void releaseSurfacePixels(Surface& surface, std::uint32_t*) {
    SurfaceBackend* b = surface.backend;
    if (b == nullptr)
        return;
    // GDI may batch its calls, so pending drawing is finished before the memory under it goes.
    GdiFlush();
    SelectObject(b->dc, b->previous);
    DeleteObject(b->bitmap);
    DeleteDC(b->dc);
    delete b;
    surface.backend = nullptr;
}

bool Font::create(int height, int width) {
    // The old font goes first, so after a failed create the object holds no font and measures 0.
    release();
    FontBackend* f = new (std::nothrow) FontBackend;
    if (f == nullptr)
        return false;
    // A positive height is the height of the character cell, not of the letters alone; a width of
    // 0 lets GDI choose a matching one.
    f->font = CreateFontA(height, width, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
    if (f->font == nullptr) {
        delete f;
        return false;
    }
    TEXTMETRICA metrics;
    ProcessLock lock;
    HDC dc = measuringDc();
    HGDIOBJ old = SelectObject(dc, f->font);
    if (GetTextMetricsA(dc, &metrics)) {
        f->height = metrics.tmHeight;
        f->ascent = metrics.tmAscent;
    } else {
        // Without metrics the requested height stands in for both values, which puts the baseline
        // at the bottom of the cell.
        f->height = height;
        f->ascent = height;
    }
    SelectObject(dc, old);
    backend = f;
    return true;
}

void Font::release() {
    if (backend == nullptr)
        return;
    DeleteObject(backend->font);
    delete backend;
    backend = nullptr;
}

int Font::height() const { return backend != nullptr ? backend->height : 0; }
int Font::ascent() const { return backend != nullptr ? backend->ascent : 0; }

int Font::textWidth(const char* text, int length) const {
    if (backend == nullptr || length <= 0)
        return 0;
    ProcessLock lock;
    HDC dc = measuringDc();
    HGDIOBJ old = SelectObject(dc, backend->font);
    // Starts at zero, so a failed measurement gives a width of 0.
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text, length, &size);
    SelectObject(dc, old);
    return size.cx;
}

// Lets GDI do the layout and returns the text height DrawTextA reports. The format goes through
// unchanged, so its bits must have the values of the DT_ flags. The font must have been created
// beforehand.
int backendDrawText(Surface& s, const char* text, const Rect& r, const Font& font, const TextStyle& style,
                    unsigned format) {
    if (s.backend == nullptr)
        return 0;
    HDC dc = s.backend->dc;
    applyClip(s);
    HGDIOBJ old = SelectObject(dc, font.backend->font);
    SetTextColor(dc, colourRef(style.colour));
    SetBkMode(dc, style.opaque ? OPAQUE : TRANSPARENT);
    SetBkColor(dc, colourRef(style.background));
    // DrawTextA may alter the rectangle it is given, so it works on a copy.
    RECT rc{r.left, r.top, r.right, r.bottom};
    const int height = DrawTextA(dc, text, -1, &rc, format);
    SelectObject(dc, old);
    SelectClipRgn(dc, nullptr);
    // The software operations write to the same pixels directly, so batched text must land before
    // they run, or the order of drawing could change.
    GdiFlush();
    return height;
}

void backendDrawTextOpaqueClipped(Surface& s, const char* text, int x, int y, const Rect& box, const Font& font,
                                  Colour colour, Colour background) {
    if (s.backend == nullptr)
        return;
    HDC dc = s.backend->dc;
    applyClip(s);
    HGDIOBJ old = SelectObject(dc, font.backend->font);
    SetTextColor(dc, colourRef(colour));
    SetBkColor(dc, colourRef(background));
    RECT rc{box.left, box.top, box.right, box.bottom};
    // One call fills the box with the background colour and draws the text clipped to it; the fill
    // covers the whole box even where the text is shorter.
    ExtTextOutA(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &rc, text, UINT(std::strlen(text)), nullptr);
    SelectObject(dc, old);
    SelectClipRgn(dc, nullptr);
    GdiFlush();
}

// The context stays the surface's property: callers must not delete it, and it ends when the
// surface's pixels are released.
HDC gdiSurfaceDc(const Surface& s) { return s.backend != nullptr ? s.backend->dc : nullptr; }
