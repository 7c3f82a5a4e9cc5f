// The window procedures of the editor's child window ("Hushwarden2") and of
// the help window ("HWHelp"): each message the contract names becomes one
// call on the window's handler, every other message goes to the default
// procedure.
#include <windows.h>
#include <windowsx.h>

#include <new>

#include "platform/gfx/GdiSurface.h"
#include "platform/win32/Win32ModuleHold.h"
#include "platform/win32/Win32Window.h"
#include "platform/win32/Win32WindowServices.h"

namespace win32 {

std::atomic<int> liveWindows{0};
std::atomic<int> liveTimers{0};
std::atomic<int> liveMenus{0};
std::atomic<int> liveBrushes{0};

namespace {

const char kRecordProperty[] = "HushwardenWindow";

// Child windows (the lists) are drawn by themselves: a blit of the back
// buffer leaves them alone, so they are not painted over and left so.
void excludeChildren(HWND hwnd, HDC dc) {
    for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
        ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
    }
}

void blit(HWND hwnd, HDC dc, const Surface& back, const RECT& r) {
    HDC source = gdiSurfaceDc(back);
    if (source == nullptr)
        return;
    GdiFlush();
    excludeChildren(hwnd, dc);
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, source, r.left, r.top, SRCCOPY);
}

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    Win32Window* w = recordOf(hwnd);
    WindowHandler* h = w != nullptr ? w->handler() : nullptr;
    const RECT& r = ps.rcPaint;
    if (dc != nullptr && h != nullptr && w->ensureBackBuffer()) {
        w->back.clearClip();
        w->painting = true;
        h->paint(w->back, Rect{int(r.left), int(r.top), int(r.right), int(r.bottom)});
        // The handler may have gone with the paint (a host that destroys
        // the window from inside it); the record is then gone too.
        if (recordOf(hwnd) == w) {
            w->painting = false;
            blit(hwnd, dc, w->back, r);
        }
    } else if (dc != nullptr && w != nullptr && w->back.valid()) {
        blit(hwnd, dc, w->back, r);
    } else if (dc != nullptr) {
        // A window its editor has left (the host destroys it later): the
        // class background, as nothing erases it otherwise.
        FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetClassLongPtrA(hwnd, GCLP_HBRBACKGROUND)));
    }
    EndPaint(hwnd, &ps);
}

// An owner-drawn list item: the item's pixels are copied into an
// off-screen DIB section in the item DC's coordinates, drawn there by the
// handler with the same drawing layer as every other surface (GDI text
// into DIB memory), and copied back.
void drawItem(Win32Window* w, WindowHandler* h, const DRAWITEMSTRUCT& d) {
    if (d.CtlType != ODT_COMBOBOX)
        return;
    const RECT& r = d.rcItem;
    if (r.right <= r.left || r.bottom <= r.top || r.left < 0 || r.top < 0)
        return;
    Surface& s = w->itemSurface;
    if (s.width() < r.right || s.height() < r.bottom) {
        const int width = s.width() > r.right ? s.width() : int(r.right);
        const int height = s.height() > r.bottom ? s.height() : int(r.bottom);
        if (!s.create(width, height))
            return;
    }
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    HDC item = gdiSurfaceDc(s);
    BitBlt(item, r.left, r.top, width, height, d.hDC, r.left, r.top, SRCCOPY);
    s.clearClip();
    const ListItemDrawing drawing{&s, Rect{int(r.left), int(r.top), int(r.right), int(r.bottom)}, int(d.itemID),
                                  (d.itemState & ODS_SELECTED) != 0};
    h->drawListItem(int(d.CtlID), drawing);
    GdiFlush();
    BitBlt(d.hDC, r.left, r.top, width, height, item, r.left, r.top, SRCCOPY);
}

// The wheel over the help window: the system's lines per notch (a page
// when it says so), a turn smaller than a notch kept until it adds up.
void wheel(HWND hwnd, WindowHandler* h, int delta) {
    Win32Window* w = recordOf(hwnd);
    if (w == nullptr)
        return;
    UINT lines = 3;
    SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    w->wheelRest += delta;
    const int notches = w->wheelRest / WHEEL_DELTA;
    w->wheelRest -= notches * WHEEL_DELTA;
    for (int k = 0; k < (notches < 0 ? -notches : notches); ++k) {
        if (lines == WHEEL_PAGESCROLL) {
            h->scroll(notches > 0 ? scrollPageUp : scrollPageDown, 0);
        } else {
            for (UINT line = 0; line < lines; ++line)
                h->scroll(notches > 0 ? scrollLineUp : scrollLineDown, 0);
        }
    }
}

// What both classes do alike; true when the message was handled.
bool commonMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    switch (message) {
    case WM_NCCREATE: {
        Win32Window* w = new (std::nothrow) Win32Window(hwnd);
        if (w == nullptr || !SetPropA(hwnd, kRecordProperty, w)) {
            delete w;
            result = FALSE;
            return true;
        }
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        liveWindows.fetch_add(1, std::memory_order_relaxed);
        windowMade();
        result = DefWindowProcA(hwnd, message, wParam, lParam);
        return true;
    }
    case WM_PAINT:
        paint(hwnd);
        return true;
    case Win32WindowServices::kStopTimerMessage:
        // From another thread, which cannot stop this window's timers itself.
        platformWindowServices().stopTimer(reinterpret_cast<WindowHandle>(hwnd), int(wParam));
        return true;
    case WM_ERASEBKGND:
        // Every paint covers its region from the back buffer.
        result = 1;
        return true;
    case WM_DESTROY:
        if (Win32Window* w = recordOf(hwnd)) {
            WindowHandler* h = w->handler();
            w->living = false;
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
            if (h != nullptr)
                h->destroyed();
        }
        result = DefWindowProcA(hwnd, message, wParam, lParam);
        return true;
    case WM_NCDESTROY:
        if (Win32Window* w = recordOf(hwnd)) {
            RemovePropA(hwnd, kRecordProperty);
            // The system has stopped the window's timers with it.
            for (unsigned bits = w->timers; bits != 0; bits &= bits - 1)
                liveTimers.fetch_sub(1, std::memory_order_relaxed);
            delete w;
            liveWindows.fetch_sub(1, std::memory_order_relaxed);
            result = DefWindowProcA(hwnd, message, wParam, lParam);
            windowGone();
            return true;
        }
        result = DefWindowProcA(hwnd, message, wParam, lParam);
        return true;
    default:
        return false;
    }
}

WindowHandler* handlerOf(HWND hwnd) {
    Win32Window* w = recordOf(hwnd);
    return w != nullptr ? w->handler() : nullptr;
}

// Keys belong to the host: once a list or the menu of `hwnd` is done with
// the keyboard focus, it goes back to the window that had it before (when
// that one is gone, unknown or another list of ours, to the top-level
// window holding ours).
void giveFocusBack(HWND hwnd, HWND before) {
    if (before == nullptr || !IsWindow(before) || IsChild(hwnd, before))
        before = GetAncestor(hwnd, GA_ROOT);
    if (before != nullptr)
        SetFocus(before);
}

// The press of `hwnd` ends: its hold on the mouse goes first. False when
// there was none.
bool endPress(HWND hwnd) {
    Win32Window* w = recordOf(hwnd);
    if (w == nullptr || !w->pressing)
        return false;
    w->pressing = false;
    if (GetCapture() == hwnd)
        ReleaseCapture();
    return true;
}

const char kListProcProperty[] = "HushwardenListProc";
const char kListFocusProperty[] = "HushwardenListFocus";

LRESULT CALLBACK listProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    ProcedureScope scope;
    auto original = reinterpret_cast<WNDPROC>(GetPropA(list, kListProcProperty));
    if (original == nullptr)
        return DefWindowProcA(list, message, wParam, lParam);
    if (message == WM_SETFOCUS)
        SetPropA(list, kListFocusProperty, reinterpret_cast<HANDLE>(wParam));
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        RemovePropA(list, kListProcProperty);
        RemovePropA(list, kListFocusProperty);
    }
    return CallWindowProcA(original, list, message, wParam, lParam);
}

}  // namespace

HINSTANCE thisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&windowProc), &module);
    return module;
}

void watchListFocus(HWND list) {
    const LONG_PTR original = GetWindowLongPtrA(list, GWLP_WNDPROC);
    if (original == 0 || !SetPropA(list, kListProcProperty, reinterpret_cast<HANDLE>(original)))
        return;
    SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&listProc));
}

HWND focusBeforeList(HWND list) { return static_cast<HWND>(GetPropA(list, kListFocusProperty)); }

Win32Window* recordOf(HWND window) {
    if (window == nullptr)
        return nullptr;
    return static_cast<Win32Window*>(GetPropA(window, kRecordProperty));
}

WindowHandler* Win32Window::handler() const {
    return living ? reinterpret_cast<WindowHandler*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)) : nullptr;
}

bool Win32Window::ensureBackBuffer() {
    if (surfacesReleased)
        return false;
    RECT c;
    GetClientRect(hwnd, &c);
    if (c.right <= 0 || c.bottom <= 0)
        return false;
    if (back.valid() && back.width() == c.right && back.height() == c.bottom)
        return true;
    if (!back.create(c.right, c.bottom))
        return false;
    InvalidateRect(hwnd, nullptr, FALSE);
    return true;
}

Surface* Win32Window::beginDraw() {
    if (!alive() || !ensureBackBuffer())
        return nullptr;
    back.clearClip();
    return &back;
}

void Win32Window::endDraw(Surface* surface) {
    if (surface != &back || painting || !alive())
        return;
    HDC dc = GetDC(hwnd);
    if (dc == nullptr)
        return;
    RECT all{0, 0, back.width(), back.height()};
    blit(hwnd, dc, back, all);
    ReleaseDC(hwnd, dc);
}

void Win32Window::invalidate(const Rect& r) {
    if (!alive())
        return;
    if (r.empty()) {
        InvalidateRect(hwnd, nullptr, FALSE);
        return;
    }
    RECT rc{r.left, r.top, r.right, r.bottom};
    InvalidateRect(hwnd, &rc, FALSE);
}

namespace {

LRESULT childWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result;
    if (commonMessage(hwnd, message, wParam, lParam, result))
        return result;
    // A press ends with the button's release or when another window takes
    // the mouse, also for a window its editor has left meanwhile, which
    // must not keep the mouse from the host.
    const bool pressEnded = (message == WM_LBUTTONUP ||
                             (message == WM_CAPTURECHANGED && reinterpret_cast<HWND>(lParam) != hwnd)) &&
                            endPress(hwnd);
    WindowHandler* h = handlerOf(hwnd);
    if (h == nullptr)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    const unsigned keys = unsigned(wParam) & 0x1F;
    switch (message) {
    case WM_LBUTTONDOWN:
        // The window holds the mouse until the button comes up, inside or
        // outside it, so that every drag ends with its release.
        if (Win32Window* w = recordOf(hwnd)) {
            w->pressing = true;
            SetCapture(hwnd);
        }
        h->mouseDown(x, y, keys);
        return 0;
    case WM_MOUSEMOVE:
        h->mouseMove(x, y, keys);
        return 0;
    case WM_LBUTTONUP:
        h->mouseUp(x, y, keys);
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the mouse during a press (a menu, a dialog,
        // the system): the press ends there, at the pointer's position.
        if (pressEnded) {
            POINT p{};
            GetCursorPos(&p);
            ScreenToClient(hwnd, &p);
            h->mouseUp(int(p.x), int(p.y), 0);
        }
        return 0;
    case WM_CONTEXTMENU: {
        // Screen coordinates, negative on a monitor left of or above the
        // primary one; both halves 0xFFFF (-1, -1): asked for from the
        // keyboard, which the editor answers with no menu.
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        HWND before = GetFocus();
        h->contextMenu(int(at.x), int(at.y));
        if (before != hwnd && IsWindow(hwnd) && GetFocus() == hwnd)
            giveFocusBack(hwnd, before);
        return 0;
    }
    case WM_COMMAND:
        if (lParam != 0) {
            // From a child control: a list's selection change, and its
            // dropped part closing, after which the keys go back where they
            // went before the list took them.
            HWND list = reinterpret_cast<HWND>(lParam);
            if (HIWORD(wParam) == CBN_SELCHANGE)
                h->listSelectionChanged(LOWORD(wParam));
            else if (HIWORD(wParam) == CBN_CLOSEUP)
                PostMessageA(hwnd, Win32WindowServices::kFocusBackMessage, reinterpret_cast<WPARAM>(list), 0);
            return 0;
        }
        h->command(LOWORD(wParam));
        return 0;
    case WM_MEASUREITEM: {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (m->CtlType != ODT_COMBOBOX)
            break;
        m->itemHeight = m->itemID == UINT(-1) ? Win32WindowServices::kListFieldHeight
                                              : Win32WindowServices::kListItemHeight;
        return TRUE;
    }
    case WM_DRAWITEM: {
        const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (Win32Window* w = recordOf(hwnd))
            drawItem(w, h, *d);
        return TRUE;
    }
    case Win32WindowServices::kFocusBackMessage: {
        // Posted by a list's closing, so that the list has finished it first.
        HWND list = reinterpret_cast<HWND>(wParam);
        if (GetFocus() == list && GetParent(list) == hwnd)
            giveFocusBack(hwnd, focusBeforeList(list));
        return 0;
    }
    case Win32WindowServices::kTickMessage:
        // The tick carries the timer id less one, so the display timer's
        // (id 1) has both arguments 0.
        h->timer(int(wParam) + 1);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT topLevelWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result;
    if (commonMessage(hwnd, message, wParam, lParam, result))
        return result;
    WindowHandler* h = handlerOf(hwnd);
    if (h == nullptr)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_VSCROLL:
        h->scroll(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        wheel(hwnd, h, GET_WHEEL_DELTA_WPARAM(wParam));
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_PRIOR || wParam == VK_NEXT) {
            h->scroll(wParam == VK_PRIOR ? scrollPageUp : scrollPageDown, 0);
            return 0;
        }
        break;
    case Win32WindowServices::kTickMessage:
        h->timer(int(wParam) + 1);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ProcedureScope scope;
    // The style is set before the first message a window receives.
    if ((GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CHILD) != 0)
        return childWindowMessage(hwnd, message, wParam, lParam);
    return topLevelWindowMessage(hwnd, message, wParam, lParam);
}

}  // namespace win32
