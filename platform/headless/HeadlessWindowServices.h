// The window services in memory: windows, lists, menus, timers, scroll bars
// and message boxes that exist only as records and pixels, for tests, the
// fuzzer and off-screen rendering. Nothing here touches a display.
//
// Use: install it before any window kind is acquired (an effect's help
// window acquires its kind at construction) and take it out after the last
// one is released:
//
//     HeadlessWindowServices services;
//     useWindowServices(&services);
//     WindowHandle host = services.createHostWindow(400, 300);
//     dispatcher(effEditOpen, 0, 0, services.hostParent(host), 0)
//     ... inject events, read pixels ...
//     useWindowServices(nullptr);
//
// Injection (each call delivers one message as a user or host would cause
// it, synchronously, to the window's handler; a call on a handle that is
// no live window does nothing and answers false):
//   mouseDown / mouseMove / mouseUp (client coordinates, key state)
//   click: press and release at one point; drag: press, moves along the
//     way, release, with the key state of the moves given
//   contextMenu (screen coordinates as the message carries them) and
//     rightClick (client coordinates, turned into screen coordinates)
//   setMenuAnswer: the command the next popup menu is answered with (0:
//     dismissed); the menu is drawn, recorded and then answered
//   chooseListItem: drops the list, highlights the item, selects it and
//     notifies the owner, as a user's choice does (refused when the list
//     is disabled or has no such item)
//   scroll: a request of the vertical scroll bar
//   advanceTime: every timer whose period has passed fires
//   destroyWindow (the contract's own): the host destroying its window,
//     with its children and the windows it owns
//   closeWindow: the user's close box; minimise: the minimise box
// Message boxes are answered at once (OK) and recorded in messageBoxes.
//
// Reading: snapshot (a window's pixels as the screen shows them, with its
// lists' closed boxes and, for a window with a scroll bar, the bar at the
// right), droppedListPixels, lastMenu (the popup as shown), and the counts
// of live windows, lists, timers and menus.
//
// User interface thread (the one thread of a test).
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/MemoryCanvas.h"
#include "platform/WindowServices.h"
#include "platform/gfx/Gfx.h"
#include "platform/widgets/WidgetRecords.h"
#include "platform/widgets/WindowMetrics.h"

class HeadlessWindowServices final : public WindowServices {
public:
    // The frame of a top-level window with a caption and a fixed (not
    // sizing) frame, as the classic Win32 metrics give it.
    static constexpr int kFrameWidth = widgets::metrics::kFrameWidth;
    static constexpr int kCaptionHeight = widgets::metrics::kCaptionHeight;
    static constexpr int kScrollBarWidth = widgets::metrics::kScrollBarWidth;
    static constexpr int kListBoxHeight = widgets::metrics::kListBoxHeight;

    HeadlessWindowServices();
    ~HeadlessWindowServices();
    HeadlessWindowServices(const HeadlessWindowServices&) = delete;
    HeadlessWindowServices& operator=(const HeadlessWindowServices&) = delete;

    // ---- the contract ---------------------------------------------------
    bool acquireWindowKind(const WindowKind& kind) override;
    void releaseWindowKind(const WindowKind& kind) override;
    WindowHandle createChildWindow(const WindowKind& kind, void* parent, int width, int height,
                                   WindowHandler* handler) override;
    WindowHandle createTopLevelWindow(const WindowKind& kind, WindowHandle owner, const char* title, int outerWidth,
                                      int outerHeight, WindowHandler* handler) override;
    bool isWindow(WindowHandle window) override;
    // A headless window's own id is its handle.
    std::uintptr_t nativeWindow(WindowHandle window) override { return isWindow(window) ? window : 0; }
    void setHandler(WindowHandle window, WindowHandler* handler) override;
    void destroyWindow(WindowHandle window) override;
    bool isWindowOfKind(const WindowKind& kind, WindowHandle window) override;
    void releaseSurfaces(WindowHandle window) override;
    Rect clientRect(WindowHandle window) override;
    bool clientContainsScreenPoint(WindowHandle window, int screenX, int screenY) override;
    void setFocus(WindowHandle window) override;
    void restoreAndActivate(WindowHandle window) override;
    void invalidate(WindowHandle window, const Rect& r) override;
    WindowCanvas* canvas(WindowHandle window) override;
    bool startTimer(WindowHandle window, int timerId, int periodMs) override;
    void stopTimer(WindowHandle window, int timerId) override;
    void setScrollBar(WindowHandle window, int minimum, int maximum, int page, int position) override;
    WindowHandle createDropList(WindowHandle parent, int listId, int left, int top, int width,
                                int droppedHeight) override;
    void listAddItem(WindowHandle list, const char* text) override;
    void listClear(WindowHandle list) override;
    int listCount(WindowHandle list) override;
    int listItemText(WindowHandle list, int k, char* text, int size) override;
    void listSelect(WindowHandle list, int k) override;
    int listSelection(WindowHandle list) override;
    void listEnable(WindowHandle list, bool enabled) override;
    MenuHandle createPopupMenu(const MenuItem* items, int count) override;
    void destroyMenu(MenuHandle menu) override;
    void checkMenuItem(MenuHandle menu, int commandId, bool checked) override;
    bool menuItemChecked(MenuHandle menu, int commandId) override;
    void trackPopupMenu(MenuHandle menu, WindowHandle owner, int screenX, int screenY) override;
    void messageBox(WindowHandle owner, const char* title, const char* text) override;

    // ---- the host's side ------------------------------------------------
    // A top-level window standing for the host's editor frame, its client
    // area at (screenX, screenY) on the screen.
    WindowHandle createHostWindow(int width, int height, int screenX = 100, int screenY = 80);
    // What the host hands to effEditOpen for that window.
    static void* hostParent(WindowHandle window) { return reinterpret_cast<void*>(window); }

    // ---- injection ------------------------------------------------------
    bool mouseDown(WindowHandle window, int x, int y, unsigned keys = keyLeftButton);
    bool mouseMove(WindowHandle window, int x, int y, unsigned keys = keyLeftButton);
    bool mouseUp(WindowHandle window, int x, int y, unsigned keys = 0);
    bool click(WindowHandle window, int x, int y);
    // Press at (x0, y0), moves in `steps` even steps to (x1, y1) with
    // moveKeys, release there.
    bool drag(WindowHandle window, int x0, int y0, int x1, int y1, unsigned moveKeys = keyLeftButton, int steps = 4);
    bool contextMenu(WindowHandle window, int screenX, int screenY);
    bool rightClick(WindowHandle window, int x, int y);
    void setMenuAnswer(int commandId) { menuAnswer = commandId; }
    bool chooseListItem(WindowHandle list, int k);
    bool scroll(WindowHandle window, int request, int thumbPosition = 0);
    void advanceTime(int ms);
    bool closeWindow(WindowHandle window) {
        const bool alive = isWindow(window);
        destroyWindow(window);
        return alive;
    }
    bool minimise(WindowHandle window);
    // Runs the window's paint when part of it is invalid; true when it ran.
    bool paintPending(WindowHandle window);

    // ---- reading --------------------------------------------------------
    // Paints what is pending, then copies the window's pixels into out
    // (created at the size): the client area, its lists' closed boxes at
    // their places, and a scroll bar at the right of a window that has one.
    bool snapshot(WindowHandle window, Surface& out);
    // The dropped list of a list (its frame and items, owner drawn, the
    // highlighted item lit), as it hangs below the closed box.
    bool droppedListPixels(WindowHandle list, int highlighted, Surface& out);
    Rect invalidArea(WindowHandle window);
    int paintCount(WindowHandle window);

    struct ShownMenu {
        MenuHandle menu = 0;
        WindowHandle owner = 0;
        int screenX = 0;
        int screenY = 0;
        int answer = 0;
        Surface image;  // the top level and, when the answer lies in a submenu, that submenu beside it
    };
    int menusShown() const { return shownMenus; }
    const ShownMenu& lastMenu() const { return shown; }

    struct MessageBoxRecord {
        WindowHandle owner;
        std::string title;
        std::string text;
    };
    const std::vector<MessageBoxRecord>& messageBoxes() const { return boxes; }

    int liveWindows() const;  // every live window of any kind, host windows included
    int liveLists() const;
    int liveTimers() const;
    int liveMenus() const { return int(menus.size()); }
    // Whether the kind of that name is acquired (as a Win32 class is
    // registered: the first acquire registers it, a release takes it away).
    bool kindRegistered(const char* name) const { return name != nullptr && kinds.count(name) != 0; }

    WindowHandle focusedWindow() const { return focused; }
    WindowHandle activeWindow() const { return active; }
    bool isMinimised(WindowHandle window);
    std::string windowTitle(WindowHandle window);
    WindowHandle ownerOf(WindowHandle window);
    // The top-level windows owned by `owner` (the help windows of a host).
    std::vector<WindowHandle> ownedWindows(WindowHandle owner);
    // The lists that are children of a window, in creation order.
    std::vector<WindowHandle> listsOf(WindowHandle window);
    bool listEnabled(WindowHandle list);
    struct ScrollBarState {
        int minimum, maximum, page, position;
    };
    ScrollBarState scrollBar(WindowHandle window);

    // Failure points for tests: the next creations of each kind fail while
    // the flag is set.
    struct Failures {
        std::string kind;  // acquiring the window kind of this name fails
        bool childWindow = false;
        bool topLevelWindow = false;
        bool list = false;
        bool menu = false;
        bool timer = false;
    } fail;

private:
    enum class Kind { host, child, topLevel, list };
    struct Timer {
        int period;
        int elapsed;
    };
    struct Window {
        Kind kind;
        WindowHandle parent = 0;
        WindowHandle owner = 0;
        WindowHandler* handler = nullptr;
        std::unique_ptr<MemoryCanvas> canvas;
        int screenX = 0;
        int screenY = 0;
        int left = 0;  // place in the parent's client area (lists)
        int top = 0;
        std::string title;
        std::string kindName;  // child and top-level windows
        bool minimised = false;
        bool dying = false;
        int paints = 0;
        std::map<int, Timer> timers;
        bool hasScrollBar = false;
        ScrollBarState bar{0, 0, 0, 0};
        // Lists.
        int listId = 0;
        int width = 0;
        int droppedHeight = 0;
        widgets::ListRecord list;
    };

    Window* find(WindowHandle window);
    WindowHandle add(std::unique_ptr<Window> w);
    WindowHandler* handlerOf(WindowHandle window);
    void drawClosedList(WindowHandle list, Surface& out, int x, int y);
    const Font& menuFont();

    std::map<WindowHandle, std::unique_ptr<Window>> windows;
    std::map<MenuHandle, widgets::MenuRecord> menus;
    WindowHandle nextHandle = 0x1000;
    std::set<std::string> kinds;
    WindowHandle focused = 0;
    WindowHandle active = 0;
    int menuAnswer = 0;
    int shownMenus = 0;
    ShownMenu shown;
    std::vector<MessageBoxRecord> boxes;
    std::unique_ptr<Font> font;
};
