/*
 * Simulates a window system in memory, so that code written against window handles can run without
 * a screen. Windows, drop lists and menus are records looked up by handle, and a handle that is no
 * longer known gives a neutral result. Nothing happens by itself: input is injected by calls such
 * as mouseDown, time passes in advanceTime, and painting happens in paintPending, which snapshot
 * runs first. Those calls go straight to the window's handler, which may call back in and create
 * or destroy windows. A window kind must be acquired before child or top-level windows of it can
 * be created, and the flags in fail make chosen creations fail.
 */
#include "platform/headless/HeadlessWindowServices.h"

#include <algorithm>

#include "platform/widgets/DropListPopup.h"
#include "platform/widgets/PopupMenuView.h"
#include "platform/widgets/ScrollBarView.h"

HeadlessWindowServices::HeadlessWindowServices() = default;

// Whatever is still open goes silently, as at the end of a process: the
// objects behind the handlers may be gone already.
HeadlessWindowServices::~HeadlessWindowServices() = default;

// Also finds a window that is being destroyed, since its record stays until destroyWindow erases
// it. The pointer is borrowed and ends with that erase, so code that has run a handler should look
// the handle up again.
HeadlessWindowServices::Window* HeadlessWindowServices::find(WindowHandle window) {
    auto it = windows.find(window);
    return it != windows.end() ? it->second.get() : nullptr;
}

// Events go through here so that a handler that has been told destroyed() hears nothing more,
// although its window can still be found.
WindowHandler* HeadlessWindowServices::handlerOf(WindowHandle window) {
    Window* w = find(window);
    return w != nullptr && !w->dying ? w->handler : nullptr;
}

// Handles count upwards and share their counter with the menus, so a stale handle does not come to
// mean a newer window, nor a menu handle a window.
WindowHandle HeadlessWindowServices::add(std::unique_ptr<Window> w) {
    const WindowHandle h = nextHandle++;
    windows.emplace(h, std::move(w));
    return h;
}

// ---- kinds -------------------------------------------------------------------

bool HeadlessWindowServices::acquireWindowKind(const WindowKind& kind) {
    if (kind.name == nullptr || fail.kind == kind.name)
        return false;
    kinds.insert(kind.name);
    return true;
}

// Acquisitions are not counted: one release forgets the name however often it was acquired.
// Windows already created keep their kindName and still answer to isWindowOfKind.
void HeadlessWindowServices::releaseWindowKind(const WindowKind& kind) {
    if (kind.name != nullptr)
        kinds.erase(kind.name);
}

// ---- windows -----------------------------------------------------------------

WindowHandle HeadlessWindowServices::createHostWindow(int width, int height, int screenX, int screenY) {
    // A host stands for a window supplied from outside: it needs no registered kind, and no
    // handler is set here, though setHandler can give it one.
    auto w = std::make_unique<Window>();
    w->kind = Kind::host;
    w->canvas = std::make_unique<MemoryCanvas>(width, height);
    w->screenX = screenX;
    w->screenY = screenY;
    w->title = "host";
    return add(std::move(w));
}

WindowHandle HeadlessWindowServices::createChildWindow(const WindowKind& kind, void* parent, int width, int height,
                                                       WindowHandler* handler) {
    // The parent is a handle of ours passed as a pointer; anything else is
    // no window.
    const WindowHandle p = reinterpret_cast<WindowHandle>(parent);
    Window* pw = find(p);
    // A dying parent is refused because destroyWindow gathers the dependants once; a child added
    // after that would outlive its parent. Lists cannot have children.
    if (pw == nullptr || pw->dying || pw->kind == Kind::list || !kindRegistered(kind.name) || fail.childWindow ||
        width <= 0 || height <= 0)
        return 0;
    auto w = std::make_unique<Window>();
    w->kind = Kind::child;
    w->kindName = kind.name;
    w->parent = p;
    w->handler = handler;
    w->canvas = std::make_unique<MemoryCanvas>(width, height);
    // Surface refuses a side above 16384 and fails when no memory is had. The record is then
    // dropped before it gets a handle, so nothing needs undoing.
    if (!w->canvas->surface.valid())
        return 0;
    // The child's client area starts at the parent's client origin.
    w->screenX = pw->screenX;
    w->screenY = pw->screenY;
    // The whole area starts out invalid, so that the first paintPending has something to paint.
    w->canvas->invalidate({0, 0, width, height});
    return add(std::move(w));
}

WindowHandle HeadlessWindowServices::createTopLevelWindow(const WindowKind& kind, WindowHandle owner, const char* title,
                                                          int outerWidth, int outerHeight, WindowHandler* handler) {
    if (!kindRegistered(kind.name) || fail.topLevelWindow)
        return 0;
    // Owned by the top-level window that contains `owner` (none for 0).
    WindowHandle top = owner;
    // Climbs from a list or child through its parents until it meets a host or top-level window.
    // With a list on a child of a host as `owner`, the steps are list, child, host, and the host
    // becomes the owner.
    while (Window* o = find(top)) {
        if (o->kind != Kind::child && o->kind != Kind::list)
            break;
        top = o->parent;
    }
    // The climb also ends at a handle that names no window, including 0; the new window then has
    // no owner.
    if (find(top) == nullptr)
        top = 0;
    // The caller gives the outer size, but the canvas holds the client area alone, so a window too
    // small for its borders is refused here.
    const int width = widgets::metrics::clientWidth(outerWidth);
    const int height = widgets::metrics::clientHeight(outerHeight);
    if (width <= 0 || height <= 0)
        return 0;
    auto w = std::make_unique<Window>();
    w->kind = Kind::topLevel;
    w->kindName = kind.name;
    w->owner = top;
    w->handler = handler;
    w->canvas = std::make_unique<MemoryCanvas>(width, height);
    if (!w->canvas->surface.valid())
        return 0;
    w->title = title != nullptr ? title : "";
    w->hasScrollBar = true;
    // The stored position is that of the client area: an outer corner at (40, 40), moved in by the
    // frame and, downwards, by the caption as well.
    w->screenX = 40 + kFrameWidth;
    w->screenY = 40 + kFrameWidth + kCaptionHeight;
    w->canvas->invalidate({0, 0, width, height});
    const WindowHandle h = add(std::move(w));
    // A new top-level window becomes the active one at once; the focus stays where it was.
    active = h;
    return h;
}

bool HeadlessWindowServices::isWindow(WindowHandle window) { return find(window) != nullptr; }

// The handler is borrowed, not owned. Passing null silences the window without destroying it.
void HeadlessWindowServices::setHandler(WindowHandle window, WindowHandler* handler) {
    if (Window* w = find(window))
        w->handler = handler;
}

void HeadlessWindowServices::destroyWindow(WindowHandle window) {
    Window* w = find(window);
    if (w == nullptr || w->dying)
        return;
    // Set before the handler is called, so that a destroyWindow from within destroyed() returns at
    // once instead of recursing, and handlerOf stops delivering events.
    w->dying = true;
    // The window hears it first, then its children and the windows it owns.
    if (WindowHandler* h = w->handler)
        h->destroyed();
    w->canvas->destroy();
    // The handles are gathered first because each nested call erases from `windows`, which must
    // not happen while it is being walked. Gathering after destroyed() leaves out what the handler
    // has already destroyed itself, and a handle that goes before its turn is simply not found.
    std::vector<WindowHandle> dependants;
    for (const auto& [handle, other] : windows)
        if (other->parent == window || other->owner == window)
            dependants.push_back(handle);
    for (WindowHandle d : dependants)
        destroyWindow(d);
    // Focus and activation are dropped, not passed on to another window.
    if (focused == window)
        focused = 0;
    if (active == window)
        active = 0;
    // Erased last, because w points into the record. Until here isWindow still answers true, also
    // from inside destroyed().
    windows.erase(window);
}

// Hosts and lists are of no kind, and a dying window no longer counts, although isWindow still
// knows it.
bool HeadlessWindowServices::isWindowOfKind(const WindowKind& kind, WindowHandle window) {
    Window* w = find(window);
    return w != nullptr && !w->dying && (w->kind == Kind::child || w->kind == Kind::topLevel) && kind.name != nullptr &&
           w->kindName == kind.name;
}

// Frees the pixels but keeps the window: it still gets events, while its clientRect becomes empty
// because a released surface is 0 x 0.
void HeadlessWindowServices::releaseSurfaces(WindowHandle window) {
    Window* w = find(window);
    if (w != nullptr && w->kind != Kind::list)
        w->canvas->surface.release();
}

Rect HeadlessWindowServices::clientRect(WindowHandle window) {
    Window* w = find(window);
    if (w == nullptr)
        return {};
    // A list reports its closed box; the dropped height plays no part.
    if (w->kind == Kind::list)
        return {0, 0, w->width, kListBoxHeight};
    return w->canvas->surface.bounds();
}

bool HeadlessWindowServices::clientContainsScreenPoint(WindowHandle window, int screenX, int screenY) {
    Window* w = find(window);
    if (w == nullptr)
        return false;
    const Rect c = clientRect(window);
    // Screen points become client points by subtracting the client origin: with the origin at
    // (100, 50), the point (130, 60) is tested as (30, 10). The right and bottom edges are
    // outside.
    return c.contains(screenX - w->screenX, screenY - w->screenY);
}

// Records the focus without telling any handler.
void HeadlessWindowServices::setFocus(WindowHandle window) {
    if (find(window) != nullptr)
        focused = window;
}

void HeadlessWindowServices::restoreAndActivate(WindowHandle window) {
    if (Window* w = find(window)) {
        w->minimised = false;
        active = window;
    }
}

void HeadlessWindowServices::invalidate(WindowHandle window, const Rect& r) {
    Window* w = find(window);
    if (w == nullptr || w->kind == Kind::list)
        return;
    // An empty rectangle stands for the whole client area, so a caller whose computed area may be
    // empty must check before calling.
    w->canvas->invalidate(r.empty() ? w->canvas->surface.bounds() : r);
}

// The canvas belongs to the window and goes with it. A list has one too, but gets null here
// because its picture is composed on request.
WindowCanvas* HeadlessWindowServices::canvas(WindowHandle window) {
    Window* w = find(window);
    return w != nullptr && w->kind != Kind::list ? w->canvas.get() : nullptr;
}

// ---- timers and scroll bars --------------------------------------------------

bool HeadlessWindowServices::startTimer(WindowHandle window, int timerId, int periodMs) {
    Window* w = find(window);
    // A period of zero or less is refused because the loop in advanceTime subtracts the period
    // until less than one is left, and would never end.
    if (w == nullptr || w->dying || fail.timer || periodMs <= 0)
        return false;
    // Starting an id that is already running replaces its period and begins counting from 0 again.
    w->timers[timerId] = {periodMs, 0};
    return true;
}

void HeadlessWindowServices::stopTimer(WindowHandle window, int timerId) {
    if (Window* w = find(window))
        w->timers.erase(timerId);
}

void HeadlessWindowServices::setScrollBar(WindowHandle window, int minimum, int maximum, int page, int position) {
    Window* w = find(window);
    if (w == nullptr || !w->hasScrollBar)
        return;
    // The values are read back from a view of the window's height, so that scrollBar() and
    // snapshot use what the view made of them and not the raw arguments.
    widgets::ScrollBarView bar(w->canvas->surface.height());
    bar.set(minimum, maximum, page, position);
    w->bar = {bar.minimum(), bar.maximum(), bar.page(), bar.position()};
}

// ---- lists -------------------------------------------------------------------

WindowHandle HeadlessWindowServices::createDropList(WindowHandle parent, int listId, int left, int top, int width,
                                                    int droppedHeight) {
    Window* pw = find(parent);
    if (pw == nullptr || pw->dying || pw->kind == Kind::list || fail.list || width <= 0)
        return 0;
    auto w = std::make_unique<Window>();
    w->kind = Kind::list;
    w->parent = parent;
    // A list needs a canvas even though canvas() hides it: destroyWindow and invalidArea use the
    // pointer without asking for the kind.
    w->canvas = std::make_unique<MemoryCanvas>(width, kListBoxHeight);
    w->listId = listId;
    // Left and top are relative to the parent's client area, where snapshot draws the closed box.
    w->left = left;
    w->top = top;
    w->width = width;
    // This height includes the closed box, which droppedListPixels takes off again.
    w->droppedHeight = droppedHeight;
    w->screenX = pw->screenX + left;
    w->screenY = pw->screenY + top;
    return add(std::move(w));
}

void HeadlessWindowServices::listAddItem(WindowHandle list, const char* text) {
    Window* w = find(list);
    if (w != nullptr && w->kind == Kind::list)
        w->list.add(text);
}

void HeadlessWindowServices::listClear(WindowHandle list) {
    Window* w = find(list);
    if (w != nullptr && w->kind == Kind::list)
        w->list.clear();
}

int HeadlessWindowServices::listCount(WindowHandle list) {
    Window* w = find(list);
    return w != nullptr && w->kind == Kind::list ? w->list.count() : 0;
}

int HeadlessWindowServices::listItemText(WindowHandle list, int k, char* text, int size) {
    // Emptied before the lookup, so that the caller has a terminated string even when the handle
    // is no list and the result is -1.
    if (text != nullptr && size > 0)
        text[0] = '\0';
    Window* w = find(list);
    return w != nullptr && w->kind == Kind::list ? w->list.itemText(k, text, size) : -1;
}

// A selection made by the program is not reported to the parent's handler; chooseListItem, which
// plays the user, does report it.
void HeadlessWindowServices::listSelect(WindowHandle list, int k) {
    Window* w = find(list);
    if (w != nullptr && w->kind == Kind::list)
        w->list.select(k);
}

int HeadlessWindowServices::listSelection(WindowHandle list) {
    Window* w = find(list);
    return w != nullptr && w->kind == Kind::list ? w->list.selection : -1;
}

void HeadlessWindowServices::listEnable(WindowHandle list, bool enabled) {
    Window* w = find(list);
    if (w != nullptr && w->kind == Kind::list)
        w->list.enabled = enabled;
}

bool HeadlessWindowServices::listEnabled(WindowHandle list) {
    Window* w = find(list);
    return w != nullptr && w->kind == Kind::list && w->list.enabled;
}

// Takes only the lists placed directly on this window, not those of its child windows.
std::vector<WindowHandle> HeadlessWindowServices::listsOf(WindowHandle window) {
    std::vector<WindowHandle> out;
    for (const auto& [handle, w] : windows)
        if (w->kind == Kind::list && w->parent == window)
            out.push_back(handle);
    return out;
}

// ---- menus -------------------------------------------------------------------

MenuHandle HeadlessWindowServices::createPopupMenu(const MenuItem* items, int count) {
    if (fail.menu || items == nullptr || count <= 0)
        return 0;
    const MenuHandle h = nextHandle++;
    menus[h].copyFrom(items, count);
    return h;
}

void HeadlessWindowServices::destroyMenu(MenuHandle menu) { menus.erase(menu); }

void HeadlessWindowServices::checkMenuItem(MenuHandle menu, int commandId, bool checked) {
    auto it = menus.find(menu);
    if (it != menus.end())
        it->second.check(commandId, checked);
}

bool HeadlessWindowServices::menuItemChecked(MenuHandle menu, int commandId) {
    auto it = menus.find(menu);
    return it != menus.end() && it->second.isChecked(commandId);
}

const Font& HeadlessWindowServices::menuFont() {
    // Made at the first menu and kept for the later ones.
    if (font == nullptr) {
        font = std::make_unique<Font>();
        widgets::createMenuFont(*font);
    }
    return *font;
}

// Plays a whole menu session in one call: the answer set beforehand in menuAnswer is looked up,
// the menu is drawn into `shown` as it would look at the choice, and the command is sent to the
// owner. It does not wait for input.
void HeadlessWindowServices::trackPopupMenu(MenuHandle menu, WindowHandle owner, int screenX, int screenY) {
    auto it = menus.find(menu);
    if (it == menus.end() || find(owner) == nullptr)
        return;
    const widgets::MenuRecord& m = it->second;
    const int count = int(m.items.size());
    // The answer: a command of the menu, else dismissed.
    int answer = 0, answerIndex = -1;
    // Only command items can be the answer, so an id that belongs to no command of this menu
    // counts as a dismissal.
    for (int i = 0; i < count; ++i)
        if (menuAnswer != 0 && m.items[std::size_t(i)].kind == MenuItem::command &&
            m.items[std::size_t(i)].commandId == menuAnswer)
            answer = menuAnswer, answerIndex = i;
    // Used up even when it did not match, so that it cannot answer a later menu. An unknown menu
    // or owner returns before this and leaves it set.
    menuAnswer = 0;

    // Draw the top level and, when the answer lies in a submenu, that
    // submenu opened beside its item with the answer lit.
    const Font& f = menuFont();
    auto checked = [&m](int i) { return m.checkedAt(i); };
    widgets::PopupMenuView top(m.items.data(), 0, count, f);
    int topLit = -1, sub = -1, subLit = -1;
    // Entries are positions on the screen, and entries()[e] is the item's index in the flat list,
    // where a submenu's items follow it directly. A submenu at index 2 with 3 children covers
    // items 3 to 5; if the answer is item 4, that submenu's entry is lit and sub becomes 2.
    for (int e = 0; e < int(top.entries().size()); ++e) {
        const int i = top.entries()[std::size_t(e)];
        if (i == answerIndex)
            topLit = e;
        const MenuItem& item = m.items[std::size_t(i)];
        if (item.kind == MenuItem::submenu && answerIndex > i && answerIndex <= i + item.children)
            topLit = e, sub = i;
    }
    shown.image.release();
    if (sub >= 0) {
        widgets::PopupMenuView subView(m.items.data(), sub + 1, m.items[std::size_t(sub)].children, f);
        for (int e = 0; e < int(subView.entries().size()); ++e)
            if (subView.entries()[std::size_t(e)] == answerIndex)
                subLit = e;
        const int sx = top.submenuX(), sy = top.submenuY(topLit);
        // The picture must hold both parts: a top level 100 high and a submenu 80 high that starts
        // at 60 need a height of 140.
        shown.image.create(sx + subView.width(), std::max(top.height(), sy + subView.height()));
        // The views draw without being given a position, so each gets a surface of its own and is
        // then copied into place. The submenu is copied second, so that it lies on top where the
        // two overlap.
        Surface a(top.width(), top.height()), b(subView.width(), subView.height());
        top.draw(a, topLit, checked);
        subView.draw(b, subLit, checked);
        shown.image.copyFrom(0, 0, a.width(), a.height(), a, 0, 0);
        shown.image.copyFrom(sx, sy, b.width(), b.height(), b, 0, 0);
    } else {
        shown.image.create(top.width(), top.height());
        top.draw(shown.image, topLit, checked);
    }
    // The record is complete before the command is sent, so the handler can read it, open another
    // menu or destroy this one; m is not used after that.
    shown.menu = menu;
    shown.owner = owner;
    shown.screenX = screenX;
    shown.screenY = screenY;
    shown.answer = answer;
    ++shownMenus;
    // The chosen command reaches the owner after the menu has closed.
    if (answer != 0)
        if (WindowHandler* h = handlerOf(owner))
            h->command(answer);
}

void HeadlessWindowServices::messageBox(WindowHandle owner, const char* title, const char* text) {
    // Only recorded, with null strings stored as empty ones; the caller goes on at once, with no
    // answer to wait for.
    boxes.push_back({owner, title != nullptr ? title : "", text != nullptr ? text : ""});
}

// ---- injection ---------------------------------------------------------------

bool HeadlessWindowServices::mouseDown(WindowHandle window, int x, int y, unsigned keys) {
    // Coordinates are cut to signed 16 bits, as a Win32 mouse message carries them: 40000 arrives
    // as -25536, and positions left of or above the window stay negative.
    WindowHandler* h = handlerOf(window);
    if (h != nullptr)
        h->mouseDown(std::int16_t(x), std::int16_t(y), keys);
    // Asked after the handler has run, because it may have destroyed the window. A window without
    // a handler still gives true.
    return isWindow(window);
}

bool HeadlessWindowServices::mouseMove(WindowHandle window, int x, int y, unsigned keys) {
    WindowHandler* h = handlerOf(window);
    if (h != nullptr)
        h->mouseMove(std::int16_t(x), std::int16_t(y), keys);
    return isWindow(window);
}

bool HeadlessWindowServices::mouseUp(WindowHandle window, int x, int y, unsigned keys) {
    WindowHandler* h = handlerOf(window);
    if (h != nullptr)
        h->mouseUp(std::int16_t(x), std::int16_t(y), keys);
    return isWindow(window);
}

bool HeadlessWindowServices::click(WindowHandle window, int x, int y) {
    // The button is released only if the window survived the press.
    return mouseDown(window, x, y, keyLeftButton) && mouseUp(window, x, y, 0);
}

bool HeadlessWindowServices::drag(WindowHandle window, int x0, int y0, int x1, int y1, unsigned moveKeys, int steps) {
    if (!mouseDown(window, x0, y0, keyLeftButton))
        return false;
    // At least one step, which also keeps the division below from dividing by zero.
    steps = std::max(steps, 1);
    // Multiplying before dividing makes the last move land exactly on the end point: from 10 to 20
    // in 4 steps gives 12, 15, 17, 20. If a move destroys the window, the remaining ones find no
    // handler and mouseUp returns false.
    for (int k = 1; k <= steps; ++k)
        mouseMove(window, x0 + (x1 - x0) * k / steps, y0 + (y1 - y0) * k / steps, moveKeys);
    return mouseUp(window, x1, y1, 0);
}

bool HeadlessWindowServices::contextMenu(WindowHandle window, int screenX, int screenY) {
    WindowHandler* h = handlerOf(window);
    // Here the coordinates arrive as unsigned 16-bit words, unlike those of the mouse calls: -8
    // becomes 65528, and the handler has to restore the sign itself.
    if (h != nullptr)
        h->contextMenu(screenX & 0xFFFF, screenY & 0xFFFF);
    return isWindow(window);
}

bool HeadlessWindowServices::rightClick(WindowHandle window, int x, int y) {
    Window* w = find(window);
    if (w == nullptr)
        return false;
    // Only the context menu request is sent, in screen coordinates; no button press or release
    // goes with it.
    return contextMenu(window, w->screenX + x, w->screenY + y);
}

bool HeadlessWindowServices::chooseListItem(WindowHandle list, int k) {
    Window* w = find(list);
    if (w == nullptr || w->kind != Kind::list || !w->list.enabled || k < 0 || k >= w->list.count())
        return false;
    // The user drops the list (drawn with the item lit), picks the item and
    // the list closes; a change of selection is told to the owner.
    Surface dropped;
    // The picture is thrown away; drawing it makes the parent's handler draw the visible items, as
    // a real drop would.
    droppedListPixels(list, k, dropped);
    const int before = w->list.selection;
    w->list.selection = k;
    // Copied out first, since the handler called below may destroy the list.
    const int id = w->listId;
    const WindowHandle parent = w->parent;
    // Picking the item that is already selected succeeds but tells the parent nothing.
    if (k != before)
        if (WindowHandler* h = handlerOf(parent))
            h->listSelectionChanged(id);
    return true;
}

bool HeadlessWindowServices::scroll(WindowHandle window, int request, int thumbPosition) {
    // The stored bar does not move here; it changes when the handler answers with setScrollBar.
    WindowHandler* h = handlerOf(window);
    if (h != nullptr)
        h->scroll(request, thumbPosition);
    return isWindow(window);
}

void HeadlessWindowServices::advanceTime(int ms) {
    // Ticks are gathered before any is delivered, because a handler may start or stop timers or
    // destroy windows, which would change the maps being walked.
    std::vector<std::pair<WindowHandle, int>> due;
    // Each full period gives one tick and the rest is kept: with a period of 100 and 30 already
    // elapsed, advancing by 250 makes 280, so two ticks are due and 80 remain. All ticks of one
    // timer come in a row, not mixed with others by time.
    for (auto& [handle, w] : windows)
        for (auto& [id, t] : w->timers)
            for (t.elapsed += ms; t.elapsed >= t.period; t.elapsed -= t.period)
                due.emplace_back(handle, id);
    for (const auto& [handle, id] : due) {
        Window* w = find(handle);
        // Checked again for each tick, so that a timer stopped or a window destroyed by an earlier
        // tick gets no more.
        if (w != nullptr && w->timers.count(id) != 0)
            if (WindowHandler* h = handlerOf(handle))
                h->timer(id);
    }
}

bool HeadlessWindowServices::minimise(WindowHandle window) {
    Window* w = find(window);
    if (w == nullptr || w->kind != Kind::topLevel)
        return false;
    // Undone by restoreAndActivate. Painting and input do not ask for this flag.
    w->minimised = true;
    if (active == window)
        active = 0;
    return true;
}

bool HeadlessWindowServices::paintPending(WindowHandle window) {
    Window* w = find(window);
    if (w == nullptr || w->kind == Kind::list)
        return false;
    // Taken before the handler runs, so that what it invalidates while painting is kept for the
    // next paint. The area is forgotten even when there is no handler to paint it.
    const Rect invalid = w->canvas->takeInvalidArea();
    if (invalid.empty() || w->handler == nullptr || w->dying)
        return false;
    // The handler draws into the window's own surface, where the controls
    // draw between paints too; it draws everything, which a system would
    // clip to the invalid area (the result on the screen is the same, as
    // the handler draws the whole window consistently).
    Surface& screen = w->canvas->surface;
    // Exclusions left over from drawing between paints would leave holes in the picture, and those
    // the handler sets must not limit later drawing, so the clip is lifted on both sides of the
    // paint.
    screen.clearClip();
    ++w->paints;
    w->handler->paint(screen, invalid);
    screen.clearClip();
    return true;
}

// ---- reading -----------------------------------------------------------------

void HeadlessWindowServices::drawClosedList(WindowHandle list, Surface& out, int x, int y) {
    Window* w = find(list);
    if (w == nullptr)
        return;
    // The box is drawn at its own origin, since the handler gets its field in box coordinates, and
    // is then copied to (x, y).
    Surface box(w->width, kListBoxHeight);
    widgets::DropListBox::draw(box, w->width, kListBoxHeight, w->list.enabled);
    // The list holds the selection, but the parent's handler draws the item. The selection is
    // passed on as it is, so the handler must cope with the value for none.
    if (WindowHandler* h = handlerOf(w->parent)) {
        const ListItemDrawing d{&box, widgets::DropListBox::fieldRect(w->width, kListBoxHeight), w->list.selection,
                                false};
        h->drawListItem(w->listId, d);
    }
    out.copyFrom(x, y, box.width(), box.height(), box, 0, 0);
}

bool HeadlessWindowServices::snapshot(WindowHandle window, Surface& out) {
    Window* w = find(window);
    if (w == nullptr)
        return false;
    if (w->kind == Kind::list) {
        if (!out.create(w->width, kListBoxHeight))
            return false;
        drawClosedList(window, out, 0, 0);
        return true;
    }
    // Taking a snapshot is not a pure read: it runs a pending paint and uses up the invalid area.
    paintPending(window);
    if ((w = find(window)) == nullptr)
        return false;
    const Surface& client = w->canvas->surface;
    const int barWidth = w->hasScrollBar ? kScrollBarWidth : 0;
    // The scroll bar is no part of the client surface, so the picture is wider by the bar, which
    // is drawn to the right of the client area.
    if (!out.create(client.width() + barWidth, client.height()))
        return false;
    out.copyFrom(0, 0, client.width(), client.height(), client, 0, 0);
    // Closed lists go over the copied client pixels. Child windows of other kinds are not drawn
    // in; each has its own snapshot.
    for (WindowHandle list : listsOf(window)) {
        Window* l = find(list);
        drawClosedList(list, out, l->left, l->top);
    }
    if (w->hasScrollBar) {
        widgets::ScrollBarView bar(client.height());
        bar.set(w->bar.minimum, w->bar.maximum, w->bar.page, w->bar.position);
        bar.draw(out, client.width(), 0);
    }
    return true;
}

bool HeadlessWindowServices::droppedListPixels(WindowHandle list, int highlighted, Surface& out) {
    Window* w = find(list);
    if (w == nullptr || w->kind != Kind::list)
        return false;
    widgets::DropListPopup popup(w->width, w->droppedHeight - kListBoxHeight, w->list.count());
    // With a negative `highlighted` the popup is scrolled to the selection instead, and no item is
    // drawn lit.
    popup.showItem(highlighted >= 0 ? highlighted : w->list.selection);
    if (!out.create(popup.width(), popup.height()))
        return false;
    popup.drawFrame(out);
    // Taken before the handler runs; the loop then needs nothing from the list's record, and the
    // handler is looked up for each item in case the parent goes meanwhile.
    const int id = w->listId;
    const WindowHandle parent = w->parent;
    for (int k = popup.topItem(); k < popup.topItem() + popup.visibleItems(); ++k)
        if (WindowHandler* h = handlerOf(parent))
            h->drawListItem(id, {&out, popup.itemRect(k), k, k == highlighted});
    return true;
}

Rect HeadlessWindowServices::invalidArea(WindowHandle window) {
    Window* w = find(window);
    // Reads the area without clearing it, so a pending paint stays pending.
    return w != nullptr ? w->canvas->invalidArea : Rect{};
}

int HeadlessWindowServices::paintCount(WindowHandle window) {
    Window* w = find(window);
    return w != nullptr ? w->paints : 0;
}

// Counts hosts and lists too, as well as windows still being destroyed.
int HeadlessWindowServices::liveWindows() const { return int(windows.size()); }

int HeadlessWindowServices::liveLists() const {
    int n = 0;
    for (const auto& [handle, w] : windows)
        n += w->kind == Kind::list ? 1 : 0;
    return n;
}

int HeadlessWindowServices::liveTimers() const {
    int n = 0;
    for (const auto& [handle, w] : windows)
        n += int(w->timers.size());
    return n;
}

bool HeadlessWindowServices::isMinimised(WindowHandle window) {
    Window* w = find(window);
    return w != nullptr && w->minimised;
}

std::string HeadlessWindowServices::windowTitle(WindowHandle window) {
    Window* w = find(window);
    return w != nullptr ? w->title : std::string();
}

WindowHandle HeadlessWindowServices::ownerOf(WindowHandle window) {
    Window* w = find(window);
    return w != nullptr ? w->owner : 0;
}

// Finds direct ownership only; passing 0 gives the top-level windows that have no owner.
std::vector<WindowHandle> HeadlessWindowServices::ownedWindows(WindowHandle owner) {
    std::vector<WindowHandle> out;
    for (const auto& [handle, w] : windows)
        if (w->owner == owner && w->kind == Kind::topLevel)
            out.push_back(handle);
    return out;
}

HeadlessWindowServices::ScrollBarState HeadlessWindowServices::scrollBar(WindowHandle window) {
    Window* w = find(window);
    return w != nullptr ? w->bar : ScrollBarState{0, 0, 0, 0};
}
