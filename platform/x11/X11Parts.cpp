/*
 * Implements the controls the backend draws itself: scroll bar, menus, drop-down lists and message
 * box. Raw pointer and key events come in; the parts update their state, invalidate their windows,
 * and call the editor's handler for scrolling, commands, list choices and the drawing of list
 * items. Menus and lists open through makePopup, which makes the window an owner of its part, so
 * destroying a window can free the very object whose method is running. For that reason windows
 * are remembered by handle and looked up again, and calls that close a popup come last or use
 * values copied beforehand.
 */
#include "platform/x11/X11Parts.h"

#include <algorithm>
#include <cstring>

#include "platform/widgets/WidgetColours.h"

namespace x11 {

namespace {

constexpr unsigned kKeysymReturn = 0xff0d;
constexpr unsigned kKeysymKeypadEnter = 0xff8d;
constexpr unsigned kKeysymEscape = 0xff1b;
constexpr unsigned kKeysymSpace = 0x20;
constexpr unsigned kKeysymUp = 0xff52;
constexpr unsigned kKeysymDown = 0xff54;

constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatPeriodMs = 50;
constexpr int kRepeatTimer = 1;

// Looked up for each call, because the window can be gone by then; callers skip the call on null.
WindowHandler* handlerOf(WindowHandle handle) {
    Window* w = Display::instance().find(handle);
    return w != nullptr ? w->handler : nullptr;
}

void invalidateWindow(WindowHandle handle) {
    if (Window* w = Display::instance().find(handle))
        Display::instance().invalidate(*w, {});
}

// Keeps a popup of the given size on the screen, below the point (or above
// it when there is no room below).
void placeOnScreen(int& x, int& y, int width, int height, int heightAbove) {
    const xcb_screen_t* screen = Display::instance().screen;
    const int sw = screen->width_in_pixels, sh = screen->height_in_pixels;
    // With a screen 1080 high, y 1000, height 200 and heightAbove 20, the popup would end at 1200,
    // so it moves to 780 and ends at 980, the top edge of the box. If neither side has room, the
    // clamp below decides.
    if (y + height > sh && y - heightAbove - height >= 0)
        y = y - heightAbove - height;
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow; a
    // popup wider than the screen starts at its left edge.
    x = std::clamp(x, 0, std::max(sw - width, 0));
    y = std::clamp(y, 0, std::max(sh - height, 0));
}

// A submenu's window: painted by its session, which takes its input too.
class SubmenuPart final : public PartHandler {
public:
    // The session is held by plain reference, so submenu windows have to go before the first
    // level's window, which owns the session.
    SubmenuPart(MenuSession& session, std::size_t level) : session(session), level(level) {}
    void paint(Surface& target, const Rect&) override { session.paintLevel(level, target); }
    void pointer(const Pointer& p) override { session.pointer(p); }

private:
    MenuSession& session;
    std::size_t level;
};

// A popup window of the backend with its part, owned by the window.
template <class Part>
Window* makePopup(std::shared_ptr<Part> part, WindowHandle logicalParent, int x, int y, int width, int height) {
    Display& d = Display::instance();
    // If this fails, the part is freed on return unless the caller kept a share of it.
    Window* w = d.create(Kind::popup, d.screen->root, logicalParent, x, y, width, height, part.get());
    if (w == nullptr)
        return nullptr;
    w->part = part.get();
    w->ownedPart = std::move(part);
    return w;
}

}  // namespace

// ---- scroll bar ----------------------------------------------------------------

void ScrollBarPart::set(int minimum, int maximum, int page, int position) {
    view.set(minimum, maximum, page, position);
    invalidateWindow(self);
}

void ScrollBarPart::paint(Surface& target, const Rect&) {
    // During a drag the thumb is drawn from a copy set to dragPosition. The view keeps the
    // position it was last given through set, so a client that calls set meanwhile does not pull
    // the thumb away from the pointer.
    if (dragging) {
        widgets::ScrollBarView shown = view;
        shown.set(view.minimum(), view.maximum(), view.page(), dragPosition);
        shown.draw(target, 0, 0);
    } else {
        view.draw(target, 0, 0);
    }
}

void ScrollBarPart::send(int request, int position) {
    if (WindowHandler* h = handlerOf(client))
        h->scroll(request, position);
}

void ScrollBarPart::pointer(const Pointer& p) {
    Display& d = Display::instance();
    // Remembered for timer, which has no event of its own to tell where the pointer is.
    pointerY = p.y;
    // A wheel step arrives as a button press and scrolls one line, with no scrollEnd after it.
    if (p.type == Pointer::press && (p.button == 4 || p.button == 5)) {
        send(p.button == 4 ? scrollLineUp : scrollLineDown, 0);
        return;
    }
    if (p.type == Pointer::press && p.button == 1) {
        const int request = view.requestAt(p.x, p.y);
        if (request == scrollThumbTrack) {
            dragging = true;
            // The distance from the thumb's top to the pointer is kept so that the thumb does not
            // jump. Pressed at 50 with the top at 42, it is 8; a move to 60 then asks for the
            // position of a thumb whose top is at 52.
            grabOffset = p.y - view.thumbRect().top;
            dragPosition = view.position();
        } else if (request >= 0) {
            // The first step is sent at once; the timer added below repeats it after the longer
            // delay while the button is held.
            send(request, 0);
            repeating = request;
            if (Window* w = d.find(self))
                w->timers.push_back({kRepeatTimer, kRepeatDelayMs,
                                     std::chrono::steady_clock::now() + std::chrono::milliseconds(kRepeatDelayMs)});
        }
        return;
    }
    if (p.type == Pointer::motion && dragging) {
        const int position = view.thumbPositionAt(p.y - grabOffset);
        // Moves of a few pixels can give the same position; only a change repaints and reaches the
        // client.
        if (position != dragPosition) {
            dragPosition = position;
            invalidateWindow(self);
            send(scrollThumbTrack, position);
        }
        return;
    }
    if (p.type == Pointer::release && p.button == 1) {
        if (Window* w = d.find(self))
            w->timers.clear();
        if (dragging) {
            // Cleared before the client is called, so that the next paint shows the view's own
            // position again, whatever the client makes of the final one.
            dragging = false;
            invalidateWindow(self);
            send(scrollThumbPosition, dragPosition);
            send(scrollEnd, 0);
        } else if (repeating >= 0) {
            repeating = -1;
            send(scrollEnd, 0);
        }
    }
}

// The timer starts with the repeat delay as its period, and a tick shortens it to the repeat rate.
// The position test passes 0 for x, so drifting sideways off the bar does not stop the repeat;
// only the height counts.
void ScrollBarPart::timer(int) {
    Window* w = Display::instance().find(self);
    if (w == nullptr || repeating < 0)
        return;
    for (Timer& t : w->timers)
        t.periodMs = kRepeatPeriodMs;
    // A page request repeats only while the pointer stays on its side of the thumb.
    if (view.requestAt(0, pointerY) == repeating)
        send(repeating, 0);
}

// ---- menus ---------------------------------------------------------------------

bool MenuSession::open(std::shared_ptr<MenuSession> self, int rootX, int rootY) {
    // The reference is taken before self is moved from. Until openLevel hands ownedBySelf to the
    // window, the session holds itself alive.
    MenuSession& session = *self;
    session.ownedBySelf = std::move(self);
    // On failure the session may already be freed with the part makePopup was given, so nothing of
    // it may be touched here.
    if (!session.openLevel(0, int(session.menu.items.size()), rootX, rootY, -1))
        return false;
    Display& d = Display::instance();
    d.grabPointer(d.find(session.levels[0].window)->id);
    return true;
}

bool MenuSession::openLevel(int first, int count, int x, int y, int submenuOf) {
    auto view = std::make_unique<widgets::PopupMenuView>(menu.items.data(), first, count, font);
    const int width = view->width(), height = view->height();
    // x and y are changed in place, and the corrected values are what the level stores for hit
    // testing.
    placeOnScreen(x, y, width, height, 0);
    Window* w = nullptr;
    if (levels.empty()) {
        // The session itself is the first level's part; the window owns it.
        w = makePopup(std::move(ownedBySelf), owner, x, y, width, height);
    } else {
        // Submenu windows get the first level's window as parent, so they go with it when it is
        // destroyed.
        w = makePopup(std::make_shared<SubmenuPart>(*this, levels.size()), levels[0].window, x, y, width, height);
    }
    if (w == nullptr)
        return false;
    levels.push_back({w->handle, std::move(view), x, y, -1, submenuOf});
    return true;
}

void MenuSession::closeLevelsFrom(std::size_t level) {
    // Level 0 is kept even when asked for, because its window owns this session; dismiss is the
    // way to close it.
    while (levels.size() > std::max<std::size_t>(level, 1)) {
        const WindowHandle h = levels.back().window;
        // The level leaves the list before its window is destroyed, so nothing that runs during
        // the destruction finds it there.
        levels.pop_back();
        Display::instance().destroy(h);
    }
}

void MenuSession::paint(Surface& target, const Rect&) { paintLevel(0, target); }

void MenuSession::paintLevel(std::size_t level, Surface& target) {
    // A submenu's window exists before openLevel adds its level, and has nothing to draw until
    // then.
    if (level >= levels.size())
        return;
    const Level& l = levels[level];
    l.view->draw(target, l.highlighted, [this](int i) { return menu.checkedAt(i); });
}

int MenuSession::levelAt(int rootX, int rootY) const {
    // The deepest level is tried first, since a submenu may overlap the menu it came from and lies
    // on top.
    for (int k = int(levels.size()) - 1; k >= 0; --k) {
        const Level& l = levels[std::size_t(k)];
        if (rectAt(l.x, l.y, l.view->width(), l.view->height()).contains(rootX, rootY))
            return k;
    }
    return -1;
}

void MenuSession::highlight(std::size_t level, int entry) {
    Level& l = levels[level];
    if (l.highlighted != entry) {
        l.highlighted = entry;
        invalidateWindow(l.window);
    }
}

void MenuSession::pointer(const Pointer& p) {
    // Root coordinates find the level, so it does not matter which of the menu's windows the event
    // was delivered to.
    const int k = levelAt(p.rootX, p.rootY);
    if (k < 0) {
        if (p.type == Pointer::press)
            dismiss();
        return;
    }
    const std::size_t level = std::size_t(k);
    Level& l = levels[level];
    const int entry = l.view->entryAt(p.rootX - l.x, p.rootY - l.y);
    if (p.type == Pointer::motion) {
        highlight(level, entry);
        // Over no entry the highlight goes but an open submenu stays, so the pointer can cross a
        // gap on its way there.
        if (entry < 0)
            return;
        // A view's entries hold indices into the whole menu; entry is only the row within this
        // level.
        const int index = l.view->entries()[std::size_t(entry)];
        const MenuItem& item = menu.items[std::size_t(index)];
        // Moving within the entry whose submenu is already open must not close and reopen it.
        const bool submenuShown = levels.size() > level + 1 && levels[level + 1].submenuOf == entry;
        if (!submenuShown) {
            closeLevelsFrom(level + 1);
            if (item.kind == MenuItem::submenu && item.children > 0) {
                Level& here = levels[level];
                // The children follow their submenu item directly: for an item at index 4 with 3
                // children, the level shows 5 to 7. The call adds to levels, which may move its
                // elements, so neither l nor here may be used afterwards.
                openLevel(index + 1, item.children, here.x + here.view->submenuX(), here.y + here.view->submenuY(entry),
                          entry);
            }
        }
        return;
    }
    // The release chooses, whether or not the press was on the same entry, so pressing, dragging
    // and letting go works as well as clicking.
    if (p.type == Pointer::release && entry >= 0) {
        const MenuItem& item = menu.items[std::size_t(l.view->entries()[std::size_t(entry)])];
        if (item.kind == MenuItem::command) {
            // Copied because the item and owner belong to the session, which dismiss can free. The
            // command is sent with the menu already closed and the pointer released, so its
            // handler can open a window of its own.
            const int command = item.commandId;
            const WindowHandle to = owner;
            dismiss();  // this session is gone from here on
            if (WindowHandler* h = handlerOf(to))
                h->command(command);
        }
    }
}

void MenuSession::key(unsigned keysym) {
    if (keysym == kKeysymEscape)
        dismiss();
}

void MenuSession::dismiss() {
    // The flag stops a second call that arrives while the windows are being destroyed.
    if (dismissing || levels.empty())
        return;
    dismissing = true;
    Display& d = Display::instance();
    d.ungrabPointer();
    d.flush();
    d.destroy(levels[0].window);  // its submenus first, then the session with its window
}

void MenuSession::destroyed() {
    // The owner went away with the menu open, or dismiss: the submenus are
    // gone already (children first), the pointer free with the window.
    levels.clear();
}

// ---- drop-down lists -------------------------------------------------------------

void DropListPart::paint(Surface& target, const Rect&) {
    widgets::DropListBox::draw(target, width, kBoxHeight, list.enabled);
    // The owner draws the chosen item into the closed box as it does the rows of the dropped list.
    if (WindowHandler* h = handlerOf(owner))
        h->drawListItem(listId, {&target, widgets::DropListBox::fieldRect(width, kBoxHeight), list.selection, false});
}

void DropListPart::pointer(const Pointer& p) {
    if (p.type != Pointer::press || p.button != 1 || !list.enabled)
        return;
    if (dropped != 0)
        closeDropped();
    else if (widgets::DropListBox::hitTest(width, kBoxHeight, p.x, p.y))
        drop();
}

void DropListPart::drop() {
    Display& d = Display::instance();
    Window* box = d.find(self);
    int x = 0, y = 0;
    // An empty list never drops, which DroppedListPart::key relies on for its range.
    if (box == nullptr || list.items.empty() || !d.origin(*box, x, y))
        return;
    // droppedHeight counts the box as well, so the list gets what remains.
    widgets::DropListPopup view(width, droppedHeight - kBoxHeight, list.count());
    // With nothing selected (a negative index) the list shows its start.
    view.showItem(std::max(list.selection, 0));
    // From the box's top edge to its bottom; the same height lets placeOnScreen put the list above
    // the box instead.
    y += kBoxHeight;
    placeOnScreen(x, y, view.width(), view.height(), kBoxHeight);
    auto part = std::make_shared<DroppedListPart>(*this, view);
    part->highlighted = list.selection;
    // From here on this local hides the member of the same name. The pointer stays good after the
    // move because the window owns the part.
    DroppedListPart* list = part.get();
    Window* w = makePopup(std::move(part), self, x, y, view.width(), view.height());
    if (w == nullptr)
        return;
    // self and dropped must hold the same handle: destroyed compares them to know whether the box
    // still points at this list.
    list->self = w->handle;
    dropped = w->handle;
    d.grabPointer(w->id);
}

void DropListPart::closeDropped() {
    Display& d = Display::instance();
    const WindowHandle h = dropped;
    // Zeroed before the window goes, so the box already counts as closed during the destruction.
    // The list's part may be freed here, so its methods call this last.
    dropped = 0;
    if (h != 0) {
        d.ungrabPointer();
        d.destroy(h);
        d.flush();
    }
}

void DropListPart::choose(int k) {
    closeDropped();
    const int before = list.selection;
    // Stored before the owner is told, so its handler finds the new selection. Choosing the same
    // item again closes the list without a notice.
    list.selection = k;
    invalidateWindow(self);
    if (k != before)
        if (WindowHandler* h = handlerOf(owner))
            h->listSelectionChanged(listId);
}

void DroppedListPart::paint(Surface& target, const Rect&) {
    view.drawFrame(target);
    WindowHandler* h = handlerOf(box.owner);
    if (h == nullptr)
        return;
    for (int k = view.topItem(); k < view.topItem() + view.visibleItems(); ++k)
        h->drawListItem(box.listId, {&target, view.itemRect(k), k, k == highlighted});
}

void DroppedListPart::pointer(const Pointer& p) {
    // While the list holds the pointer, clicks elsewhere on the screen arrive here too, with
    // coordinates outside the view.
    const bool inside = Rect{0, 0, view.width(), view.height()}.contains(p.x, p.y);
    const int k = view.itemAt(p.x, p.y);
    switch (p.type) {
    case Pointer::motion:
        // Leaving the rows keeps the last highlight, so Return still has an item to choose.
        if (k >= 0 && k != highlighted) {
            highlighted = k;
            invalidateWindow(self);
        }
        return;
    case Pointer::press:
        if (p.button == 4 || p.button == 5) {
            view.setTopItem(view.topItem() + (p.button == 4 ? -1 : 1));
            invalidateWindow(self);
        } else if (!inside) {
            box.closeDropped();  // a click outside closes the list, choosing nothing
        } else {
            pressedInside = true;
        }
        return;
    case Pointer::release:
        // The release of the click that dropped the list lands on the box:
        // the list stays open for the click that chooses.
        if (p.button == 1 && k >= 0)
            box.choose(k);
        return;
    }
}

void DroppedListPart::key(unsigned keysym) {
    if (keysym == kKeysymEscape) {
        box.closeDropped();
    } else if (keysym == kKeysymReturn || keysym == kKeysymKeypadEnter) {
        if (highlighted >= 0)
            box.choose(highlighted);
        else
            box.closeDropped();
    } else if (keysym == kKeysymUp || keysym == kKeysymDown) {
        // With 5 items, Down from 4 stays at 4; from -1, nothing highlighted, both keys lead to 0.
        // The upper bound is at least 0 because an empty list is never dropped.
        const int k = std::clamp(highlighted + (keysym == kKeysymUp ? -1 : 1), 0, view.count() - 1);
        if (k != highlighted) {
            highlighted = k;
            view.showItem(k);
            invalidateWindow(self);
        }
    }
}

void DroppedListPart::destroyed() {
    // For a list that went away by other means than closeDropped, such as with its box's window:
    // otherwise the next click would try to close it instead of opening a new one.
    if (box.dropped == self)
        box.dropped = 0;
}

// ---- the message box -------------------------------------------------------------

namespace {
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kBandHeight = kButtonHeight + 2 * 10;
constexpr Colour kPaper = widgets::colours::boxPaper;
constexpr Colour kBand = widgets::colours::boxBand;
constexpr Colour kText = widgets::colours::boxText;
constexpr Colour kButtonFace = widgets::colours::boxButtonFace;
constexpr Colour kButtonEdge = widgets::colours::boxButtonEdge;
constexpr Colour kButtonPressed = widgets::colours::boxButtonPressed;
constexpr Colour kSign = widgets::colours::boxSign;
}  // namespace

MessageBoxPart::MessageBoxPart(const char* text, const Font& font) : font(font) {
    const char* s = text != nullptr ? text : "";
    // Each newline starts a line, even at the end: "a\n" gives "a" and an empty line. Null or
    // empty text gives one empty line, so there is always a line to measure.
    for (;;) {
        const char* end = std::strchr(s, '\n');
        lines.emplace_back(s, end != nullptr ? std::size_t(end - s) : std::strlen(s));
        if (end == nullptr)
            break;
        s = end + 1;
    }
    int textWidth = 0;
    for (const std::string& line : lines)
        textWidth = std::max(textWidth, font.textWidth(line.c_str(), int(line.size())));
    const int textHeight = int(lines.size()) * font.height();
    w = std::max(kMargin * 3 + kIconSize + textWidth + kMargin, 200);
    h = kMargin * 2 + std::max(kIconSize, textHeight) + kBandHeight;
}

Rect MessageBoxPart::button() const {
    // The button is centred in the band: for h = 99 it spans 66 to 89. Painting and hit testing
    // both use this rectangle.
    const int top = h - kBandHeight + (kBandHeight - kButtonHeight) / 2;
    return rectAt(w - kMargin - kButtonWidth, top, kButtonWidth, kButtonHeight);
}

void MessageBoxPart::paint(Surface& s, const Rect&) {
    s.fillRect({0, 0, w, h - kBandHeight}, kPaper);
    s.fillRect({0, h - kBandHeight, w, h}, kBand);
    // The information sign: a blue disc with a white "i".
    const int cx = kMargin + kIconSize / 2, cy = kMargin + kIconSize / 2, r = kIconSize / 2;
    for (int dy = -r; dy < r; ++dy) {
        int half = 0;
        // Finds the widest half row inside the circle, measured at the row's middle. With r = 16
        // the top row gets 3, so 6 pixels, and the row at dy = 0 gets 15, so 30.
        while ((half + 1) * (half + 1) + (dy + 0.5) * (dy + 0.5) <= r * r)
            ++half;
        s.fillRect({cx - half, cy + dy, cx + half, cy + dy + 1}, kSign);
    }
    s.fillRect({cx - 2, cy - 10, cx + 2, cy - 6}, kPaper);
    s.fillRect({cx - 2, cy - 3, cx + 2, cy + 10}, kPaper);
    const int lineHeight = font.height();
    const int textHeight = int(lines.size()) * lineHeight;
    // Text lower than the sign is centred beside it: 15 high starts 8 below the margin. Taller
    // text starts at the margin.
    int y = kMargin + std::max(0, (kIconSize - textHeight) / 2);
    const int x = kMargin * 2 + kIconSize;
    TextStyle style;
    style.colour = kText;
    for (const std::string& line : lines) {
        s.drawText(line.c_str(), {x, y, w - kMargin, y + lineHeight}, font, style, textSingleLine);
        y += lineHeight;
    }
    const Rect b = button();
    s.fillRect(b, kButtonEdge);
    // Inset by one pixel, so the edge colour filled before remains as a border.
    s.fillRect({b.left + 1, b.top + 1, b.right - 1, b.bottom - 1}, pressed ? kButtonPressed : kButtonFace);
    s.drawText("OK", {b.left, b.top + (b.height() - lineHeight) / 2, b.right, b.bottom}, font, style,
               textCenter | textSingleLine);
}

void MessageBoxPart::pointer(const Pointer& p) {
    // Motion carries button 0 and ends here as well.
    if (p.button != 1)
        return;
    const bool onButton = button().contains(p.x, p.y);
    if (p.type == Pointer::press && onButton) {
        pressed = true;
        invalidateWindow(self);
    } else if (p.type == Pointer::release) {
        // Both press and release have to be on the button; letting go elsewhere cancels. finish
        // comes last because it destroys the window.
        const bool wasPressed = pressed;
        pressed = false;
        invalidateWindow(self);
        if (wasPressed && onButton)
            finish();
    }
}

void MessageBoxPart::key(unsigned keysym) {
    if (keysym == kKeysymReturn || keysym == kKeysymKeypadEnter || keysym == kKeysymEscape || keysym == kKeysymSpace)
        finish();
}

void MessageBoxPart::mapped() {
    Display& d = Display::instance();
    // The focus is set only now because the X server refuses it to a window that is not viewable.
    // When the box goes, the focus reverts to its parent.
    if (Window* w = d.find(self))
        xcb_set_input_focus(d.connection, XCB_INPUT_FOCUS_PARENT, w->id, XCB_CURRENT_TIME);
}

void MessageBoxPart::finish() {
    // Set before the window is destroyed, as the part may be freed with it.
    closed = true;
    Display::instance().destroy(self);
}

}  // namespace x11
