// A vertical scroll bar as a system draws it, in software, for backends
// that have none of their own (headless, X11): two arrow buttons, the
// track and a thumb sized by the page. Pure drawing and hit testing.
//
// Coordinates are the bar's own (0, 0 at its top left). The position rule
// is the system's: the position runs from minimum to maximum - page + 1.
#pragma once

#include "platform/WindowServices.h"
#include "platform/gfx/Gfx.h"
#include "platform/widgets/WindowMetrics.h"

namespace widgets {

class ScrollBarView {
public:
    static constexpr int kWidth = metrics::kScrollBarWidth;
    static constexpr int kArrowHeight = metrics::kScrollArrowHeight;
    static constexpr int kMinimumThumb = 8;

    explicit ScrollBarView(int height) : h(height) {}

    void set(int newMinimum, int newMaximum, int newPage, int newPosition);
    int position() const { return pos; }
    int minimum() const { return lo; }
    int maximum() const { return hi; }
    int page() const { return pg; }
    // The highest position the thumb reaches.
    int lastPosition() const;
    int height() const { return h; }

    Rect upArrow() const { return {0, 0, kWidth, kArrowHeight}; }
    Rect downArrow() const { return {0, h - kArrowHeight, kWidth, h}; }
    Rect thumbRect() const;

    // What a press at a point of the bar asks for: a line, a page or the
    // thumb (scrollThumbTrack, the thumb's current position); -1 for none.
    int requestAt(int x, int y) const;
    // The position a thumb dragged to put its top at row y would have.
    int thumbPositionAt(int y) const;

    void draw(Surface& s, int x, int y) const;

private:
    int trackLength() const { return h - 2 * kArrowHeight; }
    int thumbLength() const;

    int h;
    int lo = 0;
    int hi = 0;
    int pg = 0;
    int pos = 0;
};

}  // namespace widgets
