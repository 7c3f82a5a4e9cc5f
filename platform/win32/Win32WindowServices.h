// The window services on Win32: real windows, the system's drop-down
// lists, menus from the module's resources, MessageBox and a real scroll
// bar. Every window of ours keeps its handler in its user data
// (GWLP_USERDATA, pointer-sized on both word sizes) and a back buffer, a
// DIB-section surface of its client size, that paints and direct drawing
// write into and that reaches the screen by BitBlt.
//
// User interface thread, as the contract says; each window's messages run
// on the thread that made it.
#pragma once

#include "platform/WindowServices.h"
#include "platform/widgets/DropListPopup.h"

class Win32WindowServices final : public WindowServices {
public:
    // The window text of a child window (what a host or a screen reader
    // reads of it).
    static constexpr const char* kChildWindowText = "Hushwarden";
    // The display tick message: the timer callback posts it, the window
    // procedure turns it into handler->timer.
    static constexpr unsigned kTickMessage = 0x0400 + 5;  // WM_USER + 5
    // Posted to a window of ours by a thread other than its own to stop one
    // of its timers (wParam the id), which only the window's thread may do.
    // Nothing waits for it: the window's thread may be waiting for the
    // poster (the window's handler is already gone, so nothing reaches it).
    static constexpr unsigned kStopTimerMessage = 0x0400 + 6;
    // Posted by a list of the editor window when its dropped part closes
    // (wParam the list): the keyboard focus goes back to where it was.
    static constexpr unsigned kFocusBackMessage = 0x0400 + 7;
    // The item heights answered for the owner-drawn lists: each item of the
    // dropped list as high as the software-drawn lists' items, and the
    // closed box's field so that the box keeps the labels below it free.
    static constexpr int kListItemHeight = widgets::DropListPopup::kItemHeight;
    static constexpr int kListFieldHeight = 14;

    // A kind is a window class of this module, named by the kind; an
    // acquire also makes sure the common controls have started.
    bool acquireWindowKind(const WindowKind& kind) override;
    void releaseWindowKind(const WindowKind& kind) override;

    WindowHandle createChildWindow(const WindowKind& kind, void* parent, int width, int height,
                                   WindowHandler* handler) override;
    WindowHandle createTopLevelWindow(const WindowKind& kind, WindowHandle owner, const char* title, int outerWidth,
                                      int outerHeight, WindowHandler* handler) override;
    bool isWindow(WindowHandle window) override;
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

    // What this backend holds right now, in the whole process: windows of
    // its kinds' classes (each with its back buffer; a list goes with its
    // parent), running timers, menus, class brushes and registered classes.
    // Leak checks compare these before and after.
    struct Counts {
        int windows;
        int timers;
        int menus;
        int brushes;
        int classes;
        bool operator==(const Counts&) const = default;
    };
    static Counts counts();
};
