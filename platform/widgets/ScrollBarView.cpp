/*
 * Maps a scroll range, page and position to pixels and back. set() stores the values clamped to
 * one another, and the thumb, the hit test and the drawing derive from them on each call, so what
 * is drawn and what is hit agree.
 */
#include "platform/widgets/ScrollBarView.h"

#include <algorithm>
#include <cstdint>

#include "platform/widgets/WidgetColours.h"

namespace widgets {

// The order matters: each clamp uses the values stored before it, and lastPosition() reads all
// three of them.
void ScrollBarView::set(int newMinimum, int newMaximum, int newPage, int newPosition) {
    lo = newMinimum;
    hi = std::max(newMaximum, newMinimum);
    pg = std::clamp(newPage, 0, hi - lo + 1);
    pos = std::clamp(newPosition, lo, lastPosition());
}

// A page of 0 counts as 1, so the position can then reach hi. For 0..99 with a page of 10 the
// result is 90.
int ScrollBarView::lastPosition() const { return std::max(lo, hi - std::max(pg, 1) + 1); }

int ScrollBarView::thumbLength() const {
    const int track = std::max(trackLength(), 0);
    const std::int64_t span = std::int64_t(hi) - lo + 1;
    if (pg <= 0 || span <= 0)
        return std::min(kMinimumThumb, track);
    // The thumb takes the page's share of the track: 25 of 100 units on a 100 pixel track gives
    // 25. The lower bound shrinks with the track because clamp needs low <= high.
    return int(std::clamp<std::int64_t>(std::int64_t(track) * pg / span, std::min(kMinimumThumb, track), track));
}

Rect ScrollBarView::thumbRect() const {
    const int track = std::max(trackLength(), 0);
    const int length = thumbLength();
    const int range = lastPosition() - lo;
    const int offset = range > 0 ? int(std::int64_t(track - length) * (pos - lo) / range) : 0;
    return {0, kArrowHeight + offset, kWidth, kArrowHeight + offset + length};
}

int ScrollBarView::requestAt(int x, int y) const {
    if (x < 0 || x >= kWidth || y < 0 || y >= h)
        return -1;
    if (upArrow().contains(x, y))
        return scrollLineUp;
    if (downArrow().contains(x, y))
        return scrollLineDown;
    const Rect thumb = thumbRect();
    if (y < thumb.top)
        return scrollPageUp;
    if (y >= thumb.bottom)
        return scrollPageDown;
    return scrollThumbTrack;
}

int ScrollBarView::thumbPositionAt(int y) const {
    const int room = std::max(trackLength(), 0) - thumbLength();
    const int range = lastPosition() - lo;
    if (room <= 0 || range <= 0)
        return lo;
    const int offset = std::clamp(y - kArrowHeight, 0, room);
    // Adding room / 2 rounds to the nearest position: room 10, range 3 and offset 5 give 20 / 10 =
    // 2.
    return lo + int((std::int64_t(offset) * range + room / 2) / room);
}

void ScrollBarView::draw(Surface& s, int x, int y) const {
    s.fillRect(rectAt(x, y, kWidth, h), colours::scrollTrack);
    for (const Rect& a : {upArrow(), downArrow()}) {
        s.fillRect(rectAt(x + a.left, y + a.top, a.width(), a.height()), colours::scrollButton);
        const bool up = a.top == 0;
        const int cx = x + kWidth / 2, cy = y + (a.top + a.bottom) / 2;
        for (int k = 0; k < 4; ++k) {
            // Rows widen from 1 to 7 pixels away from the tip, downwards for the up arrow and
            // upwards for the other.
            const int row = up ? cy - 2 + k : cy + 1 - k;
            s.fillRect({cx - k, row, cx + k + 1, row + 1}, colours::scrollArrow);
        }
    }
    const Rect t = thumbRect();
    s.fillRect(rectAt(x + 1, y + t.top, kWidth - 2, t.height()), colours::scrollThumb);
}

}  // namespace widgets
