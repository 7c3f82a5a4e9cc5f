// The window services: kinds of windows, child and top-level windows, paint
// and invalidation, mouse messages, a periodic timer, owner-drawn drop-down
// lists, a popup menu with a submenu and check marks, a modal message box
// and a vertical scroll bar.
//
// One implementation per platform: platform/win32 (real Win32 windows),
// platform/x11 (an X11 connection of the plug-in's own) and
// platform/headless (windows in memory, with event injection for tests and
// off-screen rendering). The client decides everything a user sees and
// does; a backend only maps its windows onto these calls and hands the
// window's messages to the WindowHandler given at creation.
//
// Windows, lists and menus are named by handles, as the system names them
// (an HWND on Windows). A handle stays safe to pass after its window is
// gone: isWindow answers false for it and every other call does nothing.
//
// User interface thread: every call, and every handler call a backend makes.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Window.h"
#include "platform/gfx/Gfx.h"

using WindowHandle = std::uintptr_t;  // 0: none
using MenuHandle = std::uintptr_t;    // 0: none

// Key state of a mouse message (the values of Win32's MK_ flags).
enum KeyState : unsigned {
    keyLeftButton = 0x0001,
    keyRightButton = 0x0002,
    keyShift = 0x0004,
    keyControl = 0x0008,
    keyMiddleButton = 0x0010,
};

// Requests of a vertical scroll bar (the values of Win32's SB_ codes).
enum ScrollRequest : int {
    scrollLineUp = 0,
    scrollLineDown = 1,
    scrollPageUp = 2,
    scrollPageDown = 3,
    scrollThumbPosition = 4,
    scrollThumbTrack = 5,
    scrollTop = 6,
    scrollBottom = 7,
    scrollEnd = 8,
};

// One item of a drop-down list to draw: into `surface`, whose coordinates
// are those the system hands over for drawing (on Win32 the item's DC),
// within itemRect. item is -1 for a request without an item.
struct ListItemDrawing {
    Surface* surface;
    Rect itemRect;
    int item;
    bool highlighted;  // ODS_SELECTED
};

// What a window tells the object it belongs to. Every call has an empty
// default, so an object handles only what it needs.
class WindowHandler {
public:
    // The window needs `invalid` repainted: draw it into target, which has
    // the window's client size and coordinates (the clip is cleared).
    virtual void paint(Surface& target, const Rect& invalid) { (void)target, (void)invalid; }
    // Mouse messages in client coordinates (signed 16-bit values) with the key state.
    virtual void mouseDown(int x, int y, unsigned keys) { (void)x, (void)y, (void)keys; }
    virtual void mouseMove(int x, int y, unsigned keys) { (void)x, (void)y, (void)keys; }
    virtual void mouseUp(int x, int y, unsigned keys) { (void)x, (void)y, (void)keys; }
    // A context menu request at a screen position, each coordinate a signed
    // 16-bit value as the message carries it (negative on a monitor left of
    // or above the primary one). A request from the keyboard comes at the
    // window's client origin where the backend knows it (Win32), else as
    // 0xFFFF, 0xFFFF.
    virtual void contextMenu(int screenX, int screenY) { (void)screenX, (void)screenY; }
    // The periodic timer started on this window.
    virtual void timer(int timerId) { (void)timerId; }
    // A menu command chosen from a popup menu shown for this window.
    virtual void command(int commandId) { (void)commandId; }
    // The user changed the selection of a list of this window.
    virtual void listSelectionChanged(int listId) { (void)listId; }
    // A list of this window needs an item drawn.
    virtual void drawListItem(int listId, const ListItemDrawing& drawing) { (void)listId, (void)drawing; }
    // A request of the window's vertical scroll bar; thumbPosition is the
    // thumb's position for the thumb requests.
    virtual void scroll(int request, int thumbPosition) { (void)request, (void)thumbPosition; }
    // The window is being destroyed (by its owner, its parent or the
    // user); after this call the backend calls nothing more for it.
    virtual void destroyed() {}

protected:
    ~WindowHandler() = default;
};

// One item of a popup menu: a command, a separator or a submenu (whose
// items follow it, `children` of them).
struct MenuItem {
    enum Kind { command, separator, submenu } kind;
    const char* text;  // null for a separator
    int commandId;     // 0 unless a command
    int children;      // items of a submenu that follow it
};

// The pointer over a window of a kind (the system's stock shapes).
enum class WindowCursor { arrow };
// The icon a window of a kind shows in its caption and task bar (the
// system's stock icons).
enum class WindowIcon { application, question };

// What the system shows of a window where its handler draws nothing (before
// a paint, after releaseSurfaces): a colour of its own or the system's
// window frame colour.
struct WindowBackground {
    bool systemFrame;
    Colour colour;  // unless systemFrame
    static constexpr WindowBackground frame() { return {true, {}}; }
    static constexpr WindowBackground solid(Colour c) { return {false, c}; }
};

// A kind of window (a window class on Win32): every window is made of a
// kind acquired beforehand. The name is the kind's identity, unique in the
// process; kinds live in the client's static storage.
struct WindowKind {
    const char* name;
    WindowCursor cursor;
    WindowIcon icon;
    WindowBackground background;
};

class WindowServices {
public:
    // A kind of window, acquired while its windows can exist and released
    // after (the backend may make what windows need, the Win32 common
    // controls, a display connection, on the way). False when the kind
    // cannot be had; each acquire that answered true pairs with a release.
    virtual bool acquireWindowKind(const WindowKind& kind) = 0;
    virtual void releaseWindowKind(const WindowKind& kind) = 0;

    // A visible child window of the kind in the host's window `parent`
    // (what the host hands over for the plug-in's window: an HWND on
    // Windows, an X11 window id on Linux, a headless window on the
    // headless backend) with the given client size, at the parent's
    // origin. 0 when it cannot be made (also for a parent that is no
    // window or a kind not acquired).
    virtual WindowHandle createChildWindow(const WindowKind& kind, void* parent, int width, int height,
                                           WindowHandler* handler) = 0;
    // A visible top-level window of the kind with a caption, a system
    // menu, a minimise box and a vertical scroll bar, its own taskbar
    // button, the given outer size, owned by the top-level window that
    // contains `owner`.
    virtual WindowHandle createTopLevelWindow(const WindowKind& kind, WindowHandle owner, const char* title,
                                              int outerWidth, int outerHeight, WindowHandler* handler) = 0;
    virtual bool isWindow(WindowHandle window) = 0;
    // The system's own id of a window (an X11 window id), for a host
    // interface that names a window by it; 0 where there is none.
    virtual std::uintptr_t nativeWindow(WindowHandle window) {
        (void)window;
        return 0;
    }
    // Points the window's messages at another handler (null: none, so a
    // window that outlives its owner calls into nothing).
    virtual void setHandler(WindowHandle window, WindowHandler* handler) = 0;
    // Destroys the window and its children; the handler hears destroyed().
    virtual void destroyWindow(WindowHandle window) = 0;
    // Whether the handle names a live window of the kind that these
    // services made. A handle the system has since given to another window
    // (a host's, say), a list, a window of another kind or no window
    // answers false.
    virtual bool isWindowOfKind(const WindowKind& kind, WindowHandle window) = 0;
    // The window's owner has left it (it lives on until its parent goes):
    // its surface and back buffers are freed and it shows nothing of the
    // owner's any more, only the class background; its canvas draws nothing.
    virtual void releaseSurfaces(WindowHandle window) = 0;
    virtual Rect clientRect(WindowHandle window) = 0;
    // Whether a screen point lies inside the window's client area.
    virtual bool clientContainsScreenPoint(WindowHandle window, int screenX, int screenY) = 0;
    virtual void setFocus(WindowHandle window) = 0;
    // Un-minimises the window and makes it the active window.
    virtual void restoreAndActivate(WindowHandle window) = 0;

    // Marks r (client coordinates) for the next paint; an empty r marks
    // the whole client area.
    virtual void invalidate(WindowHandle window, const Rect& r) = 0;
    // Drawing outside a paint (GetDC / ReleaseDC): the window's surface in
    // client coordinates, null when there is none; what was drawn reaches
    // the screen by endDraw. The canvas stays valid until the window's
    // handler has heard destroyed() (its alive() is false from then on).
    virtual WindowCanvas* canvas(WindowHandle window) = 0;

    // A periodic timer on the window: handler->timer(timerId) every period.
    // Stops when the window is destroyed.
    virtual bool startTimer(WindowHandle window, int timerId, int periodMs) = 0;
    virtual void stopTimer(WindowHandle window, int timerId) = 0;

    // The window's vertical scroll bar: range, page and position (redrawn).
    virtual void setScrollBar(WindowHandle window, int minimum, int maximum, int page, int position) = 0;

    // An owner-drawn drop-down list, a child of `parent`, with control id
    // `listId`, the closed box at (left, top) with the given width and the
    // dropped list `droppedHeight` pixels high. 0 when it cannot be made.
    virtual WindowHandle createDropList(WindowHandle parent, int listId, int left, int top, int width,
                                        int droppedHeight) = 0;
    virtual void listAddItem(WindowHandle list, const char* text) = 0;
    virtual void listClear(WindowHandle list) = 0;
    virtual int listCount(WindowHandle list) = 0;
    // Copies item k's text (cut to size - 1, zero-terminated); its length,
    // or -1 when there is no such item.
    virtual int listItemText(WindowHandle list, int k, char* text, int size) = 0;
    // Selects item k (-1: none) without notifying.
    virtual void listSelect(WindowHandle list, int k) = 0;
    virtual int listSelection(WindowHandle list) = 0;
    virtual void listEnable(WindowHandle list, bool enabled) = 0;

    // A popup menu built from a flat list of items (the submenus' items
    // follow their submenu); on Win32 the module's menu resource with the
    // same structure. 0 when it cannot be made.
    virtual MenuHandle createPopupMenu(const MenuItem* items, int count) = 0;
    virtual void destroyMenu(MenuHandle menu) = 0;
    virtual void checkMenuItem(MenuHandle menu, int commandId, bool checked) = 0;
    virtual bool menuItemChecked(MenuHandle menu, int commandId) = 0;
    // Shows the menu at a screen point for `owner`, tracking the right
    // button; a chosen command reaches owner's handler as command().
    virtual void trackPopupMenu(MenuHandle menu, WindowHandle owner, int screenX, int screenY) = 0;

    // A modal message box with the information icon and an OK button;
    // returns when it is closed.
    virtual void messageBox(WindowHandle owner, const char* title, const char* text) = 0;

    // Brackets a host's call into the client (open, close, idle, the
    // client's destruction): a backend that hands window messages to the
    // handlers on a thread of its own (X11) holds them off in between, so
    // that the client's state has one user interface thread at a time.
    // Pairs may nest. No-ops where the host's thread delivers the messages.
    virtual void enterUserInterface() {}
    virtual void leaveUserInterface() {}

    // A call out of the plug-in into the host on behalf of `owner` (the
    // client's record of the instance). It is never made while this thread
    // is inside the bracket above: a host may take a lock of its own around
    // its calls into the plug-in and in its callbacks, and would wait for ours while
    // we wait for its. Where the bracket is a no-op the call is made at
    // once; otherwise it waits for makeHostCalls. Whoever asks for a call
    // touches nothing of the owner after asking: the host may close it.
    virtual void callHost(const void* owner, std::function<void()> call) {
        (void)owner;
        call();
    }
    // Drops the calls still waiting for an owner that is going away.
    virtual void forgetHostCalls(const void* owner) { (void)owner; }
    // Makes the waiting calls, in the order asked; outside the bracket.
    virtual void makeHostCalls() {}
    // The host's idle call (inside the bracket): a backend that reads
    // input on a thread of its own hands it over here, so that a host that
    // idles the plug-in's window gets every window message, and every call
    // back, on its own thread.
    virtual void hostIdle() {}
    // Before a host call that may make windows, with no lock held: readies
    // what windows need and may take a while (the X11 connection, with a
    // bounded wait). False when windows cannot be made.
    virtual bool prepareWindows() { return true; }

protected:
    ~WindowServices() = default;
};

// The services of the platform the library is built for (Win32 in the
// DLLs, X11 in the Linux library; platformWindowServices, defined by the
// backend that is linked in), or those set by useWindowServices.
WindowServices& windowServices();
// Replaces the platform's services (tests, off-screen rendering); null
// goes back to the platform's own.
void useWindowServices(WindowServices* services);
WindowServices& platformWindowServices();

// One host call into the client, bracketed as enterUserInterface says, for
// the length of a scope.
class UserInterfaceCall {
public:
    UserInterfaceCall() : services(windowServices()) { services.enterUserInterface(); }
    ~UserInterfaceCall() { services.leaveUserInterface(); }
    UserInterfaceCall(const UserInterfaceCall&) = delete;
    UserInterfaceCall& operator=(const UserInterfaceCall&) = delete;

private:
    WindowServices& services;
};
