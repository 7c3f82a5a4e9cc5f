// A popup menu as a system draws it, in software, for backends that have
// no menus of their own (headless, X11): one level of a menu (the top level
// or a submenu) laid out as a column of items, with check marks, separators
// and the arrow of a submenu. Pure drawing and hit testing on a Surface.
//
// The items are the flat list of WindowServices::createPopupMenu: a
// submenu's items follow it (`children` counts all of them, nested ones
// included). A view shows the items of one level; the submenu of an item
// opens as a second view placed by submenuOrigin.
//
// Coordinates are the menu's own (0, 0 at the top left of its frame).
#pragma once

#include <vector>

#include "platform/WindowServices.h"
#include "platform/gfx/Gfx.h"

namespace widgets {

class PopupMenuView {
public:
    static constexpr int kItemHeight = 20;
    static constexpr int kSeparatorHeight = 8;
    static constexpr int kCheckColumn = 20;  // left of the text: the check mark
    static constexpr int kArrowColumn = 20;  // right of the text: a submenu's arrow
    static constexpr int kMinimumWidth = 80;

    // The level whose items start at items[first] (the whole list's top
    // level: first 0, count the list's length; a submenu's: the item after
    // it, count its children). Text widths come from font.
    PopupMenuView(const MenuItem* items, int first, int count, const Font& font);

    int width() const { return w; }
    int height() const { return h; }
    // The items of this level, as indices into the flat list.
    const std::vector<int>& entries() const { return levelItems; }
    Rect entryRect(int entry) const;
    // The entry under a point, -1 for none (frame, outside). Separators
    // count as entries but choose nothing.
    int entryAt(int x, int y) const;
    // Where a submenu of the entry opens, relative to this view's origin.
    int submenuX() const { return w - 2; }
    int submenuY(int entry) const { return entryRect(entry).top - 1; }

    // Draws the level; highlighted is an entry or -1; checked(i) answers
    // for a flat item index whether it carries a check mark.
    template <class Checked>
    void draw(Surface& s, int highlighted, Checked checked) const {
        drawFrame(s);
        for (int e = 0; e < int(levelItems.size()); ++e)
            drawEntry(s, e, e == highlighted, checked(levelItems[e]));
    }

private:
    void drawFrame(Surface& s) const;
    void drawEntry(Surface& s, int entry, bool highlighted, bool checked) const;

    const MenuItem* items;
    const Font& font;
    std::vector<int> levelItems;
    std::vector<int> tops;
    int w = kMinimumWidth;
    int h = 0;
};

}  // namespace widgets
