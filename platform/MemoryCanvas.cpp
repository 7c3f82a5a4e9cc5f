/*
 * Hands out the in-memory surface for drawing and gathers invalidated rectangles into one bounding
 * box until it is taken.
 */
#include "platform/MemoryCanvas.h"

#include <algorithm>

Surface* MemoryCanvas::beginDraw() {
    if (!living || !surface.valid())
        return nullptr;
    surface.clearClip();
    return &surface;
}

void MemoryCanvas::invalidate(const Rect& r) {
    if (r.empty())
        return;
    // Merging with the empty box could stretch the result to that box's corner.
    if (invalidArea.empty()) {
        invalidArea = r;
        return;
    }
    invalidArea = {std::min(invalidArea.left, r.left), std::min(invalidArea.top, r.top),
                   std::max(invalidArea.right, r.right), std::max(invalidArea.bottom, r.bottom)};
}

Rect MemoryCanvas::takeInvalidArea() {
    const Rect r = invalidArea;
    invalidArea = {};
    return r;
}
