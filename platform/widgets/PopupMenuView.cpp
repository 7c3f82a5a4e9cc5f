/*
 * Lays out one level of a popup menu from a flat item array, then hit-tests and draws it. The
 * constructor records each entry's array index and top edge, and the other methods work from those
 * records. Entry numbers therefore count the rows of this level, not places in the array. The
 * caller draws the frame first, because its ground would cover entries already drawn.
 */
#include "platform/widgets/PopupMenuView.h"

#include <algorithm>
#include <cstring>

#include "platform/widgets/WidgetColours.h"

namespace widgets {

// The array is read again when entries are drawn, so it must outlive the view.
PopupMenuView::PopupMenuView(const MenuItem* items, int first, int count, const Font& font) : items(items), font(font) {
    int y = 2;
    int widest = 0;
    for (int i = first; i < first + count; ++i) {
        const MenuItem& item = items[i];
        levelItems.push_back(i);
        tops.push_back(y);
        y += item.kind == MenuItem::separator ? kSeparatorHeight : kItemHeight;
        if (item.text != nullptr)
            widest = std::max(widest, font.textWidth(item.text, int(std::strlen(item.text))));
        // A submenu's children follow it in the array and count towards count. With 4 items where
        // item 1 has 2 children, the level holds items 0 and 1.
        if (item.kind == MenuItem::submenu)
            i += std::max(item.children, 0);
    }
    // The extra last edge lets entryRect read tops[entry + 1] for the last entry too.
    tops.push_back(y);
    h = y + 2;
    w = std::max(kMinimumWidth, kCheckColumn + widest + kArrowColumn + 4);
}

Rect PopupMenuView::entryRect(int entry) const {
    if (entry < 0 || entry >= int(levelItems.size()))
        return {};
    return {2, tops[entry], w - 2, tops[entry + 1]};
}

int PopupMenuView::entryAt(int x, int y) const {
    for (int e = 0; e < int(levelItems.size()); ++e)
        if (entryRect(e).contains(x, y))
            return e;
    return -1;
}

void PopupMenuView::drawFrame(Surface& s) const {
    s.fillRect({0, 0, w, h}, colours::menuFrame);
    s.fillRect({1, 1, w - 1, h - 1}, colours::menuGround);
}

// The entry must be one of this level's, since the index is not checked here.
void PopupMenuView::drawEntry(Surface& s, int entry, bool highlighted, bool checked) const {
    const MenuItem& item = items[levelItems[entry]];
    const Rect r = entryRect(entry);
    // A separator ignores highlighted and checked.
    if (item.kind == MenuItem::separator) {
        const int y = (r.top + r.bottom) / 2;
        s.fillRect({r.left + 2, y, r.right - 2, y + 1}, colours::menuSeparator);
        return;
    }
    const bool lit = highlighted;
    if (lit)
        s.fillRect(r, colours::menuHighlight);
    const Colour ink = lit ? colours::menuHighlightText : colours::menuText;
    if (checked) {
        // A tick: two strokes, two pixels thick, in the check column.
        const int x = r.left + 5, y = r.top + (r.height() - 8) / 2;
        for (int k = 0; k < 3; ++k)
            s.fillRect({x + k, y + 3 + k, x + k + 1, y + 6 + k}, ink);
        for (int k = 0; k < 6; ++k)
            s.fillRect({x + 3 + k, y + 5 - k, x + 4 + k, y + 8 - k}, ink);
    }
    TextStyle style;
    style.colour = ink;
    const int textTop = r.top + (r.height() - font.height()) / 2;
    s.drawText(item.text != nullptr ? item.text : "",
               {r.left + kCheckColumn, textTop, r.right - kArrowColumn, r.bottom}, font, style,
               textLeft | textSingleLine);
    if (item.kind == MenuItem::submenu) {
        const int x = r.right - 12, cy = (r.top + r.bottom) / 2;
        // Columns 7, 5, 3 and 1 pixels tall make an arrow pointing right.
        for (int k = 0; k < 4; ++k)
            s.fillRect({x + k, cy - 3 + k, x + k + 1, cy + 4 - k}, ink);
    }
}

}  // namespace widgets
