/*
 * Draws a drop-down list's closed box, and lays out, scrolls and hit-tests the dropped one. The
 * constructor fixes the size and the number of rows shown. After that only top changes, and
 * itemRect and itemAt both work from it, so drawing and hit testing agree after a scroll.
 */
#include "platform/widgets/DropListPopup.h"

#include <algorithm>

#include "platform/widgets/WidgetColours.h"

namespace widgets {

void DropListBox::draw(Surface& s, int width, int height, bool enabled) {
    s.fillRect({0, 0, width, height}, colours::frameDark);
    s.fillRect({1, 1, width - 1, height - 1}, colours::field);
    const Rect button{width - kButtonWidth, 2, width - 2, height - 2};
    s.fillRect(button, colours::button);
    s.fillRect({button.left, button.top, button.right, button.top + 1}, colours::buttonLight);
    const Colour arrow = enabled ? colours::arrow : colours::arrowDisabled;
    const int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
    for (int k = 0; k < 4; ++k)
        s.fillRect({cx - 3 + k, cy - 2 + k, cx + 4 - k, cy - 1 + k}, arrow);
}

DropListPopup::DropListPopup(int width, int maxHeight, int count)
    : w(std::max(width, 3)), itemCount(std::max(count, 0)) {
    // One row fits however small maxHeight is, and an empty list keeps one blank row. For
    // maxHeight 100 and 10 items, 98 / 16 gives 6 rows and height 98.
    const int fit = std::max((maxHeight - 2) / kItemHeight, 1);
    visible = std::min(itemCount, fit);
    h = std::max(visible, 1) * kItemHeight + 2;
}

void DropListPopup::setTopItem(int k) { top = std::clamp(k, 0, std::max(itemCount - visible, 0)); }

// Scrolls no further than needed: with 6 rows from item 0, showing item 8 moves top to 3.
void DropListPopup::showItem(int k) {
    if (k < top)
        setTopItem(k);
    else if (k >= top + visible)
        setTopItem(k - visible + 1);
}

Rect DropListPopup::itemRect(int k) const {
    if (k < top || k >= top + visible || k >= itemCount)
        return {};
    const int y = 1 + (k - top) * kItemHeight;
    return {1, y, w - 1, y + kItemHeight};
}

int DropListPopup::itemAt(int x, int y) const {
    if (x < 1 || x >= w - 1 || y < 1 || y >= h - 1)
        return -1;
    const int k = top + (y - 1) / kItemHeight;
    return k < top + visible && k < itemCount ? k : -1;
}

void DropListPopup::drawFrame(Surface& s) const {
    s.fillRect({0, 0, w, h}, colours::frameDark);
    s.fillRect({1, 1, w - 1, h - 1}, colours::field);
}

}  // namespace widgets
