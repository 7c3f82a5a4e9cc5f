// The drawing layer the editor draws with: memory surfaces of 32-bit pixels
// and the handful of operations the editor needs.
//
// Everything but glyphs is one software implementation with exact integer
// rules, the same on every platform. Text goes through the platform's font
// engine: FreeType with the embedded Liberation Sans on Linux and headless,
// GDI's Arial on Windows, where a surface is a DIB section so that GDI and the
// software operations write the same pixels.
//
// Pixel words are 0x00RRGGBB (the byte order of a 32-bit DIB: blue, green,
// red, zero). Rectangles are (left, top)-(right, bottom), right and bottom
// exclusive. A surface's clip is its whole area less the rectangles excluded
// since the last clearClip; every operation that writes pixels honours it.
//
// Single-threaded: a surface or a font belongs to the thread that uses it.
#pragma once

#include <cstddef>
#include <cstdint>

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr bool empty() const { return right <= left || bottom <= top; }
    constexpr bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    constexpr bool operator==(const Rect&) const = default;
};

constexpr Rect rectAt(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }

struct Colour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    constexpr std::uint32_t word() const { return std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b; }
    static constexpr Colour fromWord(std::uint32_t w) {
        return {std::uint8_t(w >> 16), std::uint8_t(w >> 8), std::uint8_t(w)};
    }
    constexpr bool operator==(const Colour&) const = default;
};

// How copyFrom combines source and destination pixels (BitBlt's SRCCOPY,
// SRCAND, SRCPAINT).
enum class RasterOp { copy, bitAnd, bitOr };

// Text format flags; the values are those of Win32's DrawText so the GDI
// backend hands them on unchanged.
enum TextFormat : unsigned {
    textLeft = 0x0,
    textTop = 0x0,
    textCenter = 0x1,
    textRight = 0x2,
    textWordBreak = 0x10,
    textSingleLine = 0x20,
    textNoClip = 0x100,
};

// Colour and background of a text call: transparent draws the glyphs only;
// opaque first fills each line's cell with the background colour.
struct TextStyle {
    Colour colour{255, 255, 255};
    bool opaque = false;
    Colour background{0, 0, 0};
};

struct FontBackend;

// A font of the face Arial (Liberation Sans off Windows) in GDI's terms:
// height is the cell height in pixels (ascent + descent), width the average
// character width; glyphs are narrowed or widened to it, not just spaced.
class Font {
public:
    Font() = default;
    ~Font() { release(); }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool create(int height, int width);
#ifndef _WIN32
    // The same from other TrueType data (kept alive by the caller), for
    // tools that draw with a second face.
    bool createFrom(const unsigned char* data, long size, int height, int width);
#endif
    void release();
    bool valid() const { return backend != nullptr; }

    int height() const;
    int ascent() const;
    // Width of a run of text without kerning, as the text calls lay it out.
    int textWidth(const char* text, int length) const;

    FontBackend* backend = nullptr;
};

struct SurfaceBackend;

class Surface {
public:
    static constexpr int kMaxExclusions = 16;

    Surface() = default;
    Surface(int width, int height) { create(width, height); }
    ~Surface() { release(); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // A surface of the given size, every pixel black; false (and an empty
    // surface on which every operation does nothing) when it cannot be made.
    bool create(int width, int height);
    void release();
    bool valid() const { return pixels != nullptr; }
    int width() const { return w; }
    int height() const { return h; }
    Rect bounds() const { return {0, 0, w, h}; }

    // Pixel read (clip ignored, 0 outside the surface) and write (clipped).
    std::uint32_t pixel(int x, int y) const;
    Colour colourAt(int x, int y) const { return Colour::fromWord(pixel(x, y)); }
    void setPixel(int x, int y, Colour c);
    // Direct access to a row, for code that reads or writes many pixels
    // under its own rules (the glow, image files). Bypasses the clip.
    std::uint32_t* row(int y) { return pixels + std::intptr_t(y) * w; }
    const std::uint32_t* row(int y) const { return pixels + std::intptr_t(y) * w; }

    void fillRect(const Rect& r, Colour c);
    // Combines the source rectangle (sx, sy, width x height) into this
    // surface at (dx, dy). Parts outside either surface are skipped; the
    // source may be this surface, overlapping or not.
    void copyFrom(int dx, int dy, int width, int height, const Surface& src, int sx, int sy,
                  RasterOp op = RasterOp::copy);
    // Draws the top left width x height pixels of bitmap at (x, y)
    // (DrawState with DST_BITMAP: the bitmap is not stretched).
    void drawBitmap(const Surface& bitmap, int x, int y, int width, int height);

    // One-pixel lines in the pen colour from the current point to (x, y),
    // the end point excluded; the end point becomes the current point.
    void setPen(Colour c) { pen = c; }
    void moveTo(int x, int y) {
        penX = x;
        penY = y;
    }
    void lineTo(int x, int y);

    // The clip: exclusions add up until clearClip lifts them all.
    void excludeClip(const Rect& r);
    void clearClip() { exclusionCount = 0; }
    bool visible(int x, int y) const;

    // Lays text out in r (lines at '\n', and at spaces with textWordBreak),
    // aligned left, centred or right, from r's top, clipped to r unless
    // textNoClip; returns the height of the laid-out text.
    int drawText(const char* text, const Rect& r, const Font& font, const TextStyle& style, unsigned format);
    // One line with its top left at (x, y), clipped to box, which is first
    // filled with the background (ExtTextOut with ETO_OPAQUE | ETO_CLIPPED).
    void drawTextOpaqueClipped(const char* text, int x, int y, const Rect& box, const Font& font, Colour colour,
                               Colour background);

    // For the text backends: blends glyph coverage (0..255 per pixel, rows
    // `pitch` bytes apart) in colour c at (x, y), clipped to limit and to the
    // surface's clip.
    void blendCoverage(int x, int y, const std::uint8_t* coverage, int width, int height, int pitch, Colour c,
                       const Rect& limit);

    SurfaceBackend* backend = nullptr;

    // The exclusions in force, for backends that hand the clip to the system.
    int exclusions() const { return exclusionCount; }
    const Rect& exclusion(int k) const { return excluded[k]; }

private:
    struct Span {
        int left;
        int right;
    };
    // The visible runs of row y within [x0, x1) (already inside the
    // surface), left to right; returns how many.
    int visibleSpans(int y, int x0, int x1, Span* out) const;
    void plot(int x, int y, std::uint32_t word);

    std::uint32_t* pixels = nullptr;
    int w = 0;
    int h = 0;
    Rect excluded[kMaxExclusions];
    int exclusionCount = 0;
    Colour pen{0, 0, 0};
    int penX = 0;
    int penY = 0;
};

// How many surfaces hold pixels right now, in the whole process (for
// tests that check that nothing is left behind).
int liveSurfaceCount();

// Decodes a device-independent bitmap (a BITMAPINFOHEADER followed by its
// pixels; 24 or 32 bits, uncompressed, bottom-up or top-down) into surface,
// which is created at the bitmap's size. With a file header in front (a .bmp
// file), pass the bytes after it.
bool decodeDib(const unsigned char* data, std::size_t size, Surface& surface);
