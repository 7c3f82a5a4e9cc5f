// A drop-down list as a system draws it, in software, for backends that have
// no list control of their own (headless, X11): the closed box with its
// button, and the dropped list below it. Pure drawing and hit testing on a
// Surface; the items themselves are drawn by the list's owner (the
// editor's item rule), so a caller draws the frame here and then hands each
// item rectangle to the owner.
//
// Coordinates: the closed box's own (0, 0 at its top left); the dropped
// list's own (0, 0 at the top left of its frame). Any thread that owns the
// surface.
#pragma once

#include "platform/gfx/Gfx.h"

namespace widgets {

// The closed box: a sunken frame, the selection field (owner drawn) and the
// drop-down button at the right.
struct DropListBox {
    static constexpr int kButtonWidth = 16;
    static constexpr int kInset = 3;

    // The selection field, in box coordinates, for a box of the given size.
    static Rect fieldRect(int width, int height) { return {kInset, kInset, width - kButtonWidth - 1, height - kInset}; }
    // Whether a point of the box (box coordinates) drops the list: all of it.
    static bool hitTest(int width, int height, int x, int y) { return Rect{0, 0, width, height}.contains(x, y); }
    // Frame, field ground and button; the field is left to the owner.
    static void draw(Surface& s, int width, int height, bool enabled);
};

// The dropped list: a one-pixel frame around items of a fixed height,
// scrolled by whole items when more exist than fit.
class DropListPopup {
public:
    static constexpr int kItemHeight = 16;

    // width: the box's width; maxHeight: the height left below the box
    // (the list's dropped height less the box); count: items in the list.
    DropListPopup(int width, int maxHeight, int count);

    int width() const { return w; }
    int height() const { return h; }
    int count() const { return itemCount; }
    int visibleItems() const { return visible; }
    int topItem() const { return top; }
    // Scrolls so that item k is visible (clamped to the items).
    void showItem(int k);
    void setTopItem(int k);

    // Item k's rectangle in list coordinates; empty when it is scrolled out.
    Rect itemRect(int k) const;
    // The item under a point of the list, -1 for none (frame or outside).
    int itemAt(int x, int y) const;

    // Frame and ground; then the caller draws each visible item, first to
    // last: for (k = topItem(); k < topItem() + visibleItems(); ++k).
    void drawFrame(Surface& s) const;

private:
    int w;
    int h;
    int itemCount;
    int visible;
    int top = 0;
};

}  // namespace widgets
