// The software half of the drawing layer: every operation except glyphs.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/Gfx.h"
#include "platform/gfx/GfxBackend.h"

namespace {

// One run of a combining copy. Source and destination are either distinct
// or the same row at an offset; the run goes in the direction that reads
// every source pixel before it is written.
template <class Op>
void combineDistinct(std::uint32_t* __restrict out, const std::uint32_t* __restrict in, int n, Op op) {
    for (int x = 0; x < n; ++x)
        out[x] = op(out[x], in[x]);
}

template <class Op>
void combineRun(std::uint32_t* out, const std::uint32_t* in, int n, Op op) {
    if (out + n <= in || in + n <= out) {
        combineDistinct(out, in, n, op);
    } else if (out > in) {
        for (int x = n - 1; x >= 0; --x)
            out[x] = op(out[x], in[x]);
    } else {
        for (int x = 0; x < n; ++x)
            out[x] = op(out[x], in[x]);
    }
}

// Surfaces holding pixels, for leak checks.
std::atomic<int> surfacesAlive{0};

}  // namespace

int liveSurfaceCount() { return surfacesAlive.load(std::memory_order_relaxed); }

bool Surface::create(int width, int height) {
    release();
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return false;
    pixels = allocateSurfacePixels(*this, width, height);
    if (pixels == nullptr)
        return false;
    surfacesAlive.fetch_add(1, std::memory_order_relaxed);
    w = width;
    h = height;
    return true;
}

void Surface::release() {
    if (pixels != nullptr) {
        releaseSurfacePixels(*this, pixels);
        surfacesAlive.fetch_sub(1, std::memory_order_relaxed);
    }
    pixels = nullptr;
    backend = nullptr;
    w = h = 0;
    exclusionCount = 0;
}

std::uint32_t Surface::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h)
        return 0;
    return row(y)[x] & 0xFFFFFFu;
}

bool Surface::visible(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h)
        return false;
    for (int k = 0; k < exclusionCount; ++k)
        if (excluded[k].contains(x, y))
            return false;
    return true;
}

void Surface::plot(int x, int y, std::uint32_t word) {
    if (visible(x, y))
        row(y)[x] = word;
}

void Surface::setPixel(int x, int y, Colour c) { plot(x, y, c.word()); }

void Surface::excludeClip(const Rect& r) {
    if (r.empty() || exclusionCount == kMaxExclusions)
        return;
    excluded[exclusionCount++] = r;
}

int Surface::visibleSpans(int y, int x0, int x1, Span* out) const {
    if (x0 >= x1)
        return 0;
    if (exclusionCount == 0) {
        out[0] = {x0, x1};
        return 1;
    }
    // The excluded runs of this row, sorted by their left end.
    Span cut[kMaxExclusions];
    int cuts = 0;
    for (int k = 0; k < exclusionCount; ++k) {
        const Rect& e = excluded[k];
        if (y < e.top || y >= e.bottom || e.right <= x0 || e.left >= x1)
            continue;
        Span s{std::max(e.left, x0), std::min(e.right, x1)};
        int j = cuts++;
        while (j > 0 && cut[j - 1].left > s.left) {
            cut[j] = cut[j - 1];
            --j;
        }
        cut[j] = s;
    }
    int n = 0;
    int x = x0;
    for (int k = 0; k < cuts; ++k) {
        if (cut[k].left > x)
            out[n++] = {x, cut[k].left};
        x = std::max(x, cut[k].right);
    }
    if (x < x1)
        out[n++] = {x, x1};
    return n;
}

void Surface::fillRect(const Rect& r, Colour c) {
    const int x0 = std::max(r.left, 0), x1 = std::min(r.right, w);
    const int y0 = std::max(r.top, 0), y1 = std::min(r.bottom, h);
    const std::uint32_t word = c.word();
    Span spans[kMaxExclusions + 1];
    for (int y = y0; y < y1; ++y) {
        const int n = visibleSpans(y, x0, x1, spans);
        std::uint32_t* p = row(y);
        for (int k = 0; k < n; ++k)
            std::fill(p + spans[k].left, p + spans[k].right, word);
    }
}

void Surface::copyFrom(int dx, int dy, int width, int height, const Surface& src, int sx, int sy, RasterOp op) {
    if (!valid() || !src.valid())
        return;
    // Cut the rectangle to both surfaces.
    if (dx < 0) {
        sx -= dx;
        width += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        height += dy;
        dy = 0;
    }
    if (sx < 0) {
        dx -= sx;
        width += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        height += sy;
        sy = 0;
    }
    width = std::min({width, w - dx, src.w - sx});
    height = std::min({height, h - dy, src.h - sy});
    if (width <= 0 || height <= 0)
        return;

    // A copy within one surface walks the rows so that no source row is
    // overwritten before it is read; within a row, a single run is one
    // memmove, and several runs (an exclusion in the way) go from the end the
    // copy moves towards, so that no run writes what a later one reads. (No
    // scratch row: a per-thread buffer with a destructor would make the
    // runtime keep the plug-in's library loaded for the life of the process.)
    const bool self = &src == this;
    const bool upwards = self && dy > sy;
    const bool rightwards = self && dy == sy && dx > sx;

    Span spans[kMaxExclusions + 1];
    for (int i = 0; i < height; ++i) {
        const int r = upwards ? height - 1 - i : i;
        const std::uint32_t* in = src.row(sy + r) + sx;
        std::uint32_t* out = row(dy + r) + dx;
        const int n = visibleSpans(dy + r, dx, dx + width, spans);
        for (int j = 0; j < n; ++j) {
            const Span& span = spans[rightwards ? n - 1 - j : j];
            const int a = span.left - dx, b = span.right - dx;
            switch (op) {
            case RasterOp::copy:
                std::memmove(out + a, in + a, std::size_t(b - a) * sizeof(std::uint32_t));
                break;
            case RasterOp::bitAnd:
                combineRun(out + a, in + a, b - a, [](std::uint32_t d, std::uint32_t s) { return d & s; });
                break;
            case RasterOp::bitOr:
                combineRun(out + a, in + a, b - a, [](std::uint32_t d, std::uint32_t s) { return d | s; });
                break;
            }
        }
    }
}

void Surface::drawBitmap(const Surface& bitmap, int x, int y, int width, int height) {
    copyFrom(x, y, std::min(width, bitmap.width()), std::min(height, bitmap.height()), bitmap, 0, 0);
}

// Steps along the longer axis one pixel at a time, excluding the end point;
// the other coordinate is the exact line's, rounded to the nearest pixel
// with ties towards the start, so a line and its reverse cover the same
// pixels apart from their ends.
void Surface::lineTo(int x1, int y1) {
    const int x0 = penX, y0 = penY;
    penX = x1;
    penY = y1;
    if (!valid())
        return;
    const std::int64_t adx = std::abs(std::int64_t(x1) - x0), ady = std::abs(std::int64_t(y1) - y0);
    const int sx = x1 < x0 ? -1 : 1, sy = y1 < y0 ? -1 : 1;
    const std::uint32_t word = pen.word();
    const bool xMajor = adx >= ady;
    const std::int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
    // At step i the minor offset is floor((2 i minor + major - 1) / (2 major)).
    std::int64_t numerator = major - 1;
    int x = x0, y = y0;
    for (std::int64_t i = 0; i < major; ++i) {
        plot(x, y, word);
        numerator += 2 * minor;
        const bool stepMinor = numerator >= 2 * major;
        if (stepMinor)
            numerator -= 2 * major;
        if (xMajor) {
            x += sx;
            if (stepMinor)
                y += sy;
        } else {
            y += sy;
            if (stepMinor)
                x += sx;
        }
    }
}

void Surface::blendCoverage(int x, int y, const std::uint8_t* coverage, int width, int height, int pitch, Colour c,
                            const Rect& limit) {
    const int x0 = std::max({x, limit.left, 0}), x1 = std::min({x + width, limit.right, w});
    const int y0 = std::max({y, limit.top, 0}), y1 = std::min({y + height, limit.bottom, h});
    Span spans[kMaxExclusions + 1];
    for (int py = y0; py < y1; ++py) {
        const std::uint8_t* cov = coverage + std::intptr_t(py - y) * pitch - x;
        std::uint32_t* p = row(py);
        const int n = visibleSpans(py, x0, x1, spans);
        for (int k = 0; k < n; ++k)
            for (int px = spans[k].left; px < spans[k].right; ++px) {
                const unsigned a = cov[px];
                if (a == 0)
                    continue;
                if (a == 255) {
                    p[px] = c.word();
                    continue;
                }
                const Colour d = Colour::fromWord(p[px]);
                auto mix = [a](unsigned fg, unsigned bg) {
                    return std::uint8_t((fg * a + bg * (255 - a) + 127) / 255);
                };
                p[px] = Colour{mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b)}.word();
            }
    }
}

int Surface::drawText(const char* text, const Rect& r, const Font& font, const TextStyle& style, unsigned format) {
    if (!valid() || !font.valid() || text == nullptr)
        return 0;
    return backendDrawText(*this, text, r, font, style, format);
}

void Surface::drawTextOpaqueClipped(const char* text, int x, int y, const Rect& box, const Font& font, Colour colour,
                                    Colour background) {
    if (!valid() || text == nullptr)
        return;
    if (!font.valid()) {
        fillRect(box, background);
        return;
    }
    backendDrawTextOpaqueClipped(*this, text, x, y, box, font, colour, background);
}
