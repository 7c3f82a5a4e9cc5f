// What Win32 supplies and X11 does not, as windows of the X11 backend: the
// drop-down list (closed box and dropped list), the popup menu with its
// submenus, the scroll bar of a top-level window and the message box. Each
// is a PartHandler on a window of its own; the drawing and hit testing are
// those of platform/widgets, the items of a list are drawn by the list's
// owner (drawListItem), and what the user does reaches the owner's handler
// as the Win32 notifications would (listSelectionChanged, command, scroll).
//
// User interface thread (see X11Display.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/WindowServices.h"
#include "platform/widgets/DropListPopup.h"
#include "platform/widgets/PopupMenuView.h"
#include "platform/widgets/ScrollBarView.h"
#include "platform/widgets/WidgetRecords.h"
#include "platform/widgets/WindowMetrics.h"
#include "platform/x11/X11Display.h"

namespace x11 {

// The scroll bar at the right of a frame; requests go to the frame's client.
class ScrollBarPart final : public PartHandler {
public:
    ScrollBarPart(WindowHandle client, int height) : client(client), view(height) {}

    void set(int minimum, int maximum, int page, int position);
    void paint(Surface& target, const Rect& invalid) override;
    void pointer(const Pointer& p) override;
    void timer(int timerId) override;

    WindowHandle self = 0;

private:
    void send(int request, int position);

    WindowHandle client;
    widgets::ScrollBarView view;
    bool dragging = false;
    int grabOffset = 0;
    int dragPosition = 0;
    int repeating = -1;  // the line or page request repeated while held
    int pointerY = 0;
};

// The closed box of a drop-down list: the owner draws the selection field;
// a click drops the list, a click on an item chooses it, a click outside
// closes it.
class DropListPart final : public PartHandler {
public:
    static constexpr int kBoxHeight = widgets::metrics::kListBoxHeight;

    DropListPart(WindowHandle owner, int listId, int width, int droppedHeight)
        : owner(owner), listId(listId), width(width), droppedHeight(droppedHeight) {}

    void paint(Surface& target, const Rect& invalid) override;
    void pointer(const Pointer& p) override;

    void drop();
    void closeDropped();
    // From the dropped list.
    void choose(int k);

    WindowHandle self = 0;
    WindowHandle owner;
    int listId;
    int width;
    int droppedHeight;
    widgets::ListRecord list;
    WindowHandle dropped = 0;
};

// The dropped list, an override-redirect window below (or above) the box,
// holding the pointer until it closes.
class DroppedListPart final : public PartHandler {
public:
    DroppedListPart(DropListPart& box, widgets::DropListPopup view) : view(view), box(box) {}

    void paint(Surface& target, const Rect& invalid) override;
    void pointer(const Pointer& p) override;
    // Up and Down move the highlight, Return chooses it, Escape closes.
    void key(unsigned keysym) override;
    void destroyed() override;

    WindowHandle self = 0;
    int highlighted = -1;
    widgets::DropListPopup view;

private:
    DropListPart& box;
    bool pressedInside = false;
};

// An open popup menu: its levels (the top one and an open submenu), each an
// override-redirect window; the first holds the pointer.
class MenuSession final : public PartHandler {
public:
    MenuSession(const widgets::MenuRecord& menu, WindowHandle owner, const Font& font)
        : menu(menu), owner(owner), font(font) {}

    // Shows the top level at a root point, holding the pointer; the
    // session then belongs to its first window.
    static bool open(std::shared_ptr<MenuSession> self, int rootX, int rootY);
    void paint(Surface& target, const Rect& invalid) override;
    void pointer(const Pointer& p) override;
    void key(unsigned keysym) override;
    void destroyed() override;
    void dismiss();

    // One level's painting, for the windows of the submenus.
    void paintLevel(std::size_t level, Surface& target);

private:
    struct Level {
        WindowHandle window;
        std::unique_ptr<widgets::PopupMenuView> view;
        int x, y;  // root coordinates
        int highlighted = -1;
        int submenuOf = -1;  // the entry of the level above whose submenu this is
    };
    bool openLevel(int first, int count, int x, int y, int submenuOf);
    void closeLevelsFrom(std::size_t level);
    int levelAt(int rootX, int rootY) const;
    void highlight(std::size_t level, int entry);

    widgets::MenuRecord menu;
    WindowHandle owner;
    const Font& font;
    std::vector<Level> levels;
    std::shared_ptr<MenuSession> ownedBySelf;  // until the first window takes it
    bool dismissing = false;
};

// The message box: the information sign, the text and an OK button; OK,
// Return, Escape and the window manager's close end it.
class MessageBoxPart final : public PartHandler {
public:
    MessageBoxPart(const char* text, const Font& font);

    int width() const { return w; }
    int height() const { return h; }
    void paint(Surface& target, const Rect& invalid) override;
    void pointer(const Pointer& p) override;
    void key(unsigned keysym) override;
    void closeRequested() override { finish(); }
    void mapped() override;
    void destroyed() override { closed = true; }

    WindowHandle self = 0;
    bool closed = false;

private:
    Rect button() const;
    void finish();

    std::vector<std::string> lines;
    const Font& font;
    int w = 0;
    int h = 0;
    bool pressed = false;
};

}  // namespace x11
