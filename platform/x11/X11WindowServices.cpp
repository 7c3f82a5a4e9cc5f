// The window services of the Linux library: real X11 windows on the
// plug-in's own connection (X11Display.h says how and on which threads).
//
// The editor is a child of the window id the host hands to effEditOpen.
// A top-level window is a frame holding two children, the client (the
// handler's window) and the drawn scroll bar at its right; it is sized by
// its client area, which is the area Windows leaves inside the given outer
// size (a fixed frame and a caption of the classic metrics), so that the
// help text wraps the same; the window manager adds its own frame.
#include <algorithm>
#include <map>

#include "platform/SharedLifetime.h"
#include "platform/WindowServices.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11Parts.h"
#include "platform/x11/X11WindowServices.h"

namespace x11 {

namespace {

// WM_CLASS of a top-level window and of a message box: instance and class,
// each zero-terminated.
constexpr char kTopLevelClass[] = "hushwarden-help\0Hushwarden";
constexpr char kDialogClass[] = "hushwarden-info\0Hushwarden";

// The part of a list window, or null.
DropListPart* listPart(WindowHandle list) {
    Window* w = Display::instance().find(list);
    return w != nullptr ? dynamic_cast<DropListPart*>(w->part) : nullptr;
}

// The record of a list window, or null.
widgets::ListRecord* listRecord(WindowHandle list) {
    DropListPart* part = listPart(list);
    return part != nullptr ? &part->list : nullptr;
}

class X11WindowServices final : public WindowServices {
public:
    // A kind needs no display until a window of it is made: the connection
    // opens then (prepareWindows readies it beforehand, without a lock), and
    // it closes when no window needs it, at the latest with the last kind.
    bool acquireWindowKind(const WindowKind& kind) override {
        UiGuard guard;
        if (kind.name == nullptr)
            return false;
        connectionUsers.acquire([] { return true; });
        ++kindUsers[kind.name];
        ensureFont();
        return true;
    }

    void releaseWindowKind(const WindowKind& kind) override {
        UiGuard guard;
        auto it = kind.name != nullptr ? kindUsers.find(kind.name) : kindUsers.end();
        if (it == kindUsers.end())
            return;
        if (--it->second == 0)
            kindUsers.erase(it);
        // The last release closes the connection, destroying what windows
        // are left; before it, the connection goes when no window needs it.
        connectionUsers.release([] { Display::instance().closeIfUnused(true); });
        if (connectionUsers.users() > 0)
            Display::instance().closeIfUnused(false);
    }

    WindowHandle createChildWindow(const WindowKind& kind, void* parent, int width, int height,
                                   WindowHandler* handler) override {
        UiGuard guard;
        Display& d = Display::instance();
        const auto value = reinterpret_cast<std::uintptr_t>(parent);
        // A host's window id fits in 29 bits; anything else is no window.
        if (!acquired(kind) || value == 0 || value > 0x1FFFFFFFu || !d.ensureOpen())
            return 0;
        Window* w = d.create(Kind::child, xcb_window_t(value), 0, 0, 0, width, height, handler);
        if (w == nullptr) {
            closeWhenUnused();
            return 0;
        }
        w->kindName = kind.name;
        // A host that fits its window around the editor's (an LV2 host
        // embedding it) reads the size from here and leaves it as it is.
        d.setFixedSize(w->id, width, height);
        d.flush();
        return w->handle;
    }

    WindowHandle createTopLevelWindow(const WindowKind& kind, WindowHandle owner, const char* title, int outerWidth,
                                      int outerHeight, WindowHandler* handler) override {
        UiGuard guard;
        Display& d = Display::instance();
        const int clientWidth = widgets::metrics::clientWidth(outerWidth);
        const int clientHeight = widgets::metrics::clientHeight(outerHeight);
        if (!acquired(kind) || clientWidth <= 0 || clientHeight <= 0 || !d.ensureOpen())
            return 0;
        const int width = clientWidth + widgets::ScrollBarView::kWidth;
        // Beside the host's top-level window that holds the owner: at its
        // right, else at its left, within the screen.
        Window* o = d.find(owner);
        const xcb_window_t ownerId = o != nullptr ? o->id : 0;
        const xcb_window_t top = o != nullptr ? d.topLevelAncestor(ownerId) : 0;
        const bool owned = top != 0 && top != ownerId;
        int x = 40, y = 40;
        bool placed = false;
        if (owned) {
            Rect host;
            if (d.rootGeometry(top, host)) {
                const int screenWidth = d.screen->width_in_pixels, screenHeight = d.screen->height_in_pixels;
                x = host.right + width <= screenWidth ? host.right : host.left - width;
                x = std::max(0, std::min(x, screenWidth - width));
                y = std::max(0, std::min(host.top, screenHeight - clientHeight));
                placed = true;
            }
        }
        Window* frame = d.create(Kind::frame, d.screen->root, 0, x, y, width, clientHeight, nullptr, false);
        if (frame == nullptr)
            return 0;
        const WindowHandle frameHandle = frame->handle;
        Window* client = d.create(Kind::child, frame->id, frameHandle, 0, 0, clientWidth, clientHeight, handler);
        auto bar = client != nullptr ? std::make_shared<ScrollBarPart>(client->handle, clientHeight) : nullptr;
        Window* barWindow = bar != nullptr ? d.create(Kind::child, frame->id, frameHandle, clientWidth, 0,
                                                      widgets::ScrollBarView::kWidth, clientHeight, bar.get())
                                           : nullptr;
        if (barWindow == nullptr) {
            if (client != nullptr)
                client->handler = nullptr;  // nothing of it was the caller's yet
            d.destroy(frameHandle);
            return 0;
        }
        bar->self = barWindow->handle;
        barWindow->part = bar.get();
        barWindow->ownedPart = bar;
        client->frame = frameHandle;
        barWindow->frame = frameHandle;
        frame = d.find(frameHandle);
        frame->kindName = kind.name;
        frame->client = client->handle;
        frame->scrollBar = barWindow->handle;

        d.setTitle(frame->id, title != nullptr ? title : "", kTopLevelClass, sizeof kTopLevelClass);
        d.setProtocols(frame->id);
        d.setFixedSize(frame->id, width, clientHeight, placed, x, y);
        // Owned by the host's top-level window: it goes when that goes.
        if (owned) {
            frame->ownerTop = top;
            const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(d.connection, top, XCB_CW_EVENT_MASK, &events);
        }
        xcb_map_window(d.connection, frame->id);
        d.flush();
        return frameHandle;
    }

    bool isWindow(WindowHandle window) override {
        UiGuard guard;
        return Display::instance().find(window) != nullptr;
    }

    std::uintptr_t nativeWindow(WindowHandle window) override {
        UiGuard guard;
        const Window* w = Display::instance().find(window);
        return w != nullptr ? w->id : 0;
    }

    void setHandler(WindowHandle window, WindowHandler* handler) override {
        UiGuard guard;
        Window* w = Display::instance().client(window);
        if (w != nullptr && w->part == nullptr)
            w->handler = handler;
    }

    void destroyWindow(WindowHandle window) override {
        UiGuard guard;
        Display& d = Display::instance();
        d.destroy(window);
        d.flush();
    }

    // Handles are the backend's own, never an X id and never given twice,
    // so only a window that these services made of the kind answers true.
    bool isWindowOfKind(const WindowKind& kind, WindowHandle window) override {
        UiGuard guard;
        Window* w = Display::instance().find(window);
        return w != nullptr && kind.name != nullptr && !w->kindName.empty() && w->kindName == kind.name;
    }

    void releaseSurfaces(WindowHandle window) override {
        UiGuard guard;
        Display& d = Display::instance();
        Window* w = d.find(window);
        if (w == nullptr || w->part != nullptr)
            return;
        w->surface.release();
        w->shown.release();
        w->invalid = {};
        // The server fills it with the background pixel from now on.
        xcb_clear_area(d.connection, 0, w->id, 0, 0, 0, 0);
        d.flush();
    }

    Rect clientRect(WindowHandle window) override {
        UiGuard guard;
        Window* w = Display::instance().client(window);
        return w != nullptr ? w->surface.bounds() : Rect{};
    }

    bool clientContainsScreenPoint(WindowHandle window, int screenX, int screenY) override {
        UiGuard guard;
        Display& d = Display::instance();
        Window* w = d.client(window);
        int x = 0, y = 0;
        if (w == nullptr || !d.origin(*w, x, y))
            return false;
        return rectAt(x, y, w->surface.width(), w->surface.height()).contains(screenX, screenY);
    }

    void setFocus(WindowHandle window) override {
        UiGuard guard;
        Display& d = Display::instance();
        if (Window* w = d.client(window)) {
            xcb_set_input_focus(d.connection, XCB_INPUT_FOCUS_PARENT, w->id, XCB_CURRENT_TIME);
            d.flush();
        }
    }

    void restoreAndActivate(WindowHandle window) override {
        UiGuard guard;
        Display& d = Display::instance();
        Window* w = d.find(window);
        if (w == nullptr)
            return;
        // Mapping an iconic window restores it; then raise it and ask the
        // window manager to activate it.
        xcb_map_window(d.connection, w->id);
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(d.connection, w->id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = w->id;
        message.type = d.atoms.netActiveWindow;
        message.data.data32[0] = 1;  // from an application
        xcb_send_event(d.connection, 0, d.screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        d.flush();
    }

    void invalidate(WindowHandle window, const Rect& r) override {
        UiGuard guard;
        Display& d = Display::instance();
        if (Window* w = d.client(window))
            d.invalidate(*w, r);
    }

    WindowCanvas* canvas(WindowHandle window) override {
        UiGuard guard;
        Window* w = Display::instance().client(window);
        return w != nullptr ? &w->canvas : nullptr;
    }

    bool startTimer(WindowHandle window, int timerId, int periodMs) override {
        UiGuard guard;
        Window* w = Display::instance().client(window);
        if (w == nullptr || periodMs <= 0)
            return false;
        stopTimer(window, timerId);
        w->timers.push_back(
            {timerId, periodMs, std::chrono::steady_clock::now() + std::chrono::milliseconds(periodMs)});
        Display::instance().wake();
        return true;
    }

    void stopTimer(WindowHandle window, int timerId) override {
        UiGuard guard;
        if (Window* w = Display::instance().client(window))
            std::erase_if(w->timers, [timerId](const Timer& t) { return t.id == timerId; });
    }

    void setScrollBar(WindowHandle window, int minimum, int maximum, int page, int position) override {
        UiGuard guard;
        Display& d = Display::instance();
        Window* frame = d.find(window);
        Window* bar = frame != nullptr && frame->kind == Kind::frame ? d.find(frame->scrollBar) : nullptr;
        if (bar != nullptr)
            static_cast<ScrollBarPart*>(bar->part)->set(minimum, maximum, page, position);
    }

    WindowHandle createDropList(WindowHandle parent, int listId, int left, int top, int width,
                                int droppedHeight) override {
        UiGuard guard;
        Display& d = Display::instance();
        Window* owner = d.client(parent);
        if (owner == nullptr || width <= 0)
            return 0;
        auto part = std::make_shared<DropListPart>(owner->handle, listId, width, droppedHeight);
        Window* w = d.create(Kind::child, owner->id, owner->handle, left, top, width, DropListPart::kBoxHeight,
                             part.get());
        if (w == nullptr)
            return 0;
        part->self = w->handle;
        w->part = part.get();
        w->ownedPart = std::move(part);
        d.flush();
        return w->handle;
    }

    void listAddItem(WindowHandle list, const char* text) override {
        UiGuard guard;
        if (widgets::ListRecord* l = listRecord(list)) {
            l->add(text);
            invalidate(list, {});
        }
    }

    void listClear(WindowHandle list) override {
        UiGuard guard;
        if (DropListPart* l = listPart(list)) {
            l->closeDropped();
            l->list.clear();
            invalidate(list, {});
        }
    }

    int listCount(WindowHandle list) override {
        UiGuard guard;
        const widgets::ListRecord* l = listRecord(list);
        return l != nullptr ? l->count() : 0;
    }

    int listItemText(WindowHandle list, int k, char* text, int size) override {
        UiGuard guard;
        const widgets::ListRecord* l = listRecord(list);
        return l != nullptr ? l->itemText(k, text, size) : -1;
    }

    void listSelect(WindowHandle list, int k) override {
        UiGuard guard;
        if (widgets::ListRecord* l = listRecord(list)) {
            l->select(k);
            invalidate(list, {});
        }
    }

    int listSelection(WindowHandle list) override {
        UiGuard guard;
        const widgets::ListRecord* l = listRecord(list);
        return l != nullptr ? l->selection : -1;
    }

    void listEnable(WindowHandle list, bool enabled) override {
        UiGuard guard;
        if (DropListPart* l = listPart(list)) {
            if (!enabled)
                l->closeDropped();
            if (l->list.enabled != enabled) {
                l->list.enabled = enabled;
                invalidate(list, {});
            }
        }
    }

    MenuHandle createPopupMenu(const MenuItem* items, int count) override {
        UiGuard guard;
        if (items == nullptr || count <= 0)
            return 0;
        const MenuHandle h = nextMenu++;
        menus[h].copyFrom(items, count);
        return h;
    }

    void destroyMenu(MenuHandle menu) override {
        UiGuard guard;
        menus.erase(menu);
    }

    void checkMenuItem(MenuHandle menu, int commandId, bool checked) override {
        UiGuard guard;
        auto it = menus.find(menu);
        if (it != menus.end())
            it->second.check(commandId, checked);
    }

    bool menuItemChecked(MenuHandle menu, int commandId) override {
        UiGuard guard;
        auto it = menus.find(menu);
        return it != menus.end() && it->second.isChecked(commandId);
    }

    // Shows the menu and returns; the choice arrives later as command(),
    // after the menu has closed.
    void trackPopupMenu(MenuHandle menu, WindowHandle owner, int screenX, int screenY) override {
        UiGuard guard;
        Display& d = Display::instance();
        auto it = menus.find(menu);
        Window* o = d.client(owner);
        if (it == menus.end() || o == nullptr || !font.valid())
            return;
        MenuSession::open(std::make_shared<MenuSession>(it->second, o->handle, font), screenX, screenY);
        d.flush();
    }

    // Modal: input reaches only the box until it closes; timers and
    // paints of every window go on meanwhile, and the host's calls are
    // taken between events.
    void messageBox(WindowHandle owner, const char* title, const char* text) override {
        UiGuard guard;
        Display& d = Display::instance();
        if (!d.open() || !font.valid())
            return;
        auto part = std::make_shared<MessageBoxPart>(text, font);
        int x = 100, y = 100;
        Window* o = d.client(owner);
        if (o != nullptr && d.origin(*o, x, y)) {
            x += (o->surface.width() - part->width()) / 2;
            y += (o->surface.height() - part->height()) / 2;
        }
        Window* w = d.create(Kind::dialog, d.screen->root, o != nullptr ? o->handle : 0, std::max(x, 0), std::max(y, 0),
                             part->width(), part->height(), part.get(), false);
        if (w == nullptr)
            return;
        part->self = w->handle;
        w->part = part.get();
        w->ownedPart = part;
        d.setTitle(w->id, title != nullptr ? title : "", kDialogClass, sizeof kDialogClass);
        d.setProtocols(w->id);
        d.setFixedSize(w->id, part->width(), part->height());
        if (o != nullptr)
            if (const xcb_window_t top = d.topLevelAncestor(o->id))
                xcb_change_property(d.connection, XCB_PROP_MODE_REPLACE, w->id, XCB_ATOM_WM_TRANSIENT_FOR,
                                    XCB_ATOM_WINDOW, 32, 1, &top);
        xcb_change_property(d.connection, XCB_PROP_MODE_REPLACE, w->id, d.atoms.netWmWindowType, XCB_ATOM_ATOM, 32, 1,
                            &d.atoms.netWmWindowTypeDialog);
        xcb_change_property(d.connection, XCB_PROP_MODE_REPLACE, w->id, d.atoms.netWmState, XCB_ATOM_ATOM, 32, 1,
                            &d.atoms.netWmStateModal);
        xcb_map_window(d.connection, w->id);
        d.flush();
        const xcb_window_t outer = d.modalWindow;
        d.modalWindow = w->id;
        d.waitUntil([&] { return part->closed; });
        if (d.open() && !part->closed)
            d.destroy(part->self);
        d.modalWindow = outer;
    }

    void enterUserInterface() override { uiLock().lock(); }
    void leaveUserInterface() override { uiLock().unlock(); }

    void callHost(const void* owner, std::function<void()> call) override {
        if (uiLock().heldHere())
            Display::instance().hostCalls.add(owner, std::move(call));
        else
            call();
    }

    void forgetHostCalls(const void* owner) override { Display::instance().hostCalls.forget(owner); }

    void makeHostCalls() override {
        if (uiLock().heldHere())
            return;
        while (Display::instance().hostCalls.runOne()) {
        }
    }

    bool prepareWindows() override { return Display::instance().prepare(); }

    void hostIdle() override {
        UiGuard guard;
        Display::instance().hostIdle();
    }

    ~X11WindowServices() = default;

    State state() {
        UiGuard guard;
        Display& d = Display::instance();
        return {d.open(), d.windowCount(), d.errors.load()};
    }

private:
    void ensureFont() {
        if (!font.valid())
            widgets::createMenuFont(font);
    }

    bool acquired(const WindowKind& kind) const { return kind.name != nullptr && kindUsers.count(kind.name) != 0; }

    void closeWhenUnused() { Display::instance().closeIfUnused(connectionUsers.users() == 0); }

    SharedLifetime connectionUsers;  // the acquired kinds, every acquire counted
    std::map<std::string, int> kindUsers;
    std::map<MenuHandle, widgets::MenuRecord> menus;
    MenuHandle nextMenu = 1;
    Font font;  // menus and the message box
};

}  // namespace

namespace {
X11WindowServices& theServices() {
    static X11WindowServices services;
    return services;
}
}  // namespace

WindowServices& x11WindowServices() { return theServices(); }

State state() { return theServices().state(); }

}  // namespace x11

WindowServices& platformWindowServices() { return x11::x11WindowServices(); }
