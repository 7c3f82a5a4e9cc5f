// What the Win32 backend keeps per window of its own classes, beside the
// handler in the window's user data: the back buffer that paints and
// direct drawing write into, and the canvas the editor draws on outside a
// paint. Found from the window by a window property; made in WM_NCCREATE,
// freed in WM_NCDESTROY.
#pragma once

#include <windows.h>

#include <atomic>

#include "platform/Window.h"
#include "platform/WindowServices.h"
#include "platform/gfx/Gfx.h"

namespace win32 {

// The module that holds this code: the plug-in DLL (the handle its entry
// point is given), or the program it is linked into.
HINSTANCE thisModule();

struct Win32Window final : WindowCanvas {
    explicit Win32Window(HWND window) : hwnd(window) {}

    bool alive() const override { return living && IsWindow(hwnd); }
    Surface* beginDraw() override;
    void endDraw(Surface* surface) override;
    void invalidate(const Rect& r) override;

    // The back buffer at the client's size (made again, and the whole
    // window marked for painting, when the size has changed); false when
    // it cannot be made.
    bool ensureBackBuffer();
    // The handler in the window's user data (null once the window is dying).
    WindowHandler* handler() const;

    HWND hwnd;
    bool living = true;
    // Inside the handler's paint: direct drawing reaches the screen with
    // the paint's own copy, not each time.
    bool painting = false;
    Surface back;
    // An off-screen copy of a list item being owner drawn, at least as large
    // as the item rectangle's right and bottom.
    Surface itemSurface;
    // Timers started on this window (bit k: id k, for ids 0..31), for the
    // backend's count.
    unsigned timers = 0;
    // A left press holds the mouse until it ends, wherever the button comes up.
    bool pressing = false;
    // A top-level window's wheel turns not yet a whole line.
    int wheelRest = 0;
    // Its owner has left it: no back buffer is made again, and paints show
    // the class background.
    bool surfacesReleased = false;
};

// The record of a window of ours; null for any other window.
Win32Window* recordOf(HWND window);

// The window procedure of every window kind: a child window (the one
// inside a host's window) takes the mouse, the lists and the menu commands;
// a top-level window the scroll bar, the wheel and the page keys.
LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The lists: the system's procedure behind one of ours, which remembers
// which window had the keyboard focus before the list took it.
void watchListFocus(HWND list);
// That window (null when none is known), for giving the focus back.
HWND focusBeforeList(HWND list);

// Removes the window classes the system refused to remove while windows of
// them still existed, now that they may be gone (any thread).
void retryPendingClassRemoval();

// Counters behind Win32WindowServices::counts.
extern std::atomic<int> liveWindows;
extern std::atomic<int> liveTimers;
extern std::atomic<int> liveMenus;
extern std::atomic<int> liveBrushes;

}  // namespace win32
