// Classes, windows, drawing, timers and the scroll bar of the Win32 window
// services; the lists and the menus are in Win32DropList.cpp and
// Win32PopupMenu.cpp.
#include "platform/win32/Win32WindowServices.h"

#include <windows.h>
#include <commctrl.h>

#include "platform/win32/Win32ModuleHold.h"
#include "platform/win32/Win32Window.h"

using namespace win32;

namespace {

HWND hwndOf(WindowHandle window) { return reinterpret_cast<HWND>(window); }
WindowHandle handleOf(HWND window) { return reinterpret_cast<WindowHandle>(window); }

// A window of ours that is still alive (its record says so).
Win32Window* liveRecord(WindowHandle window) {
    HWND hwnd = hwndOf(window);
    if (hwnd == nullptr || !IsWindow(hwnd))
        return nullptr;
    Win32Window* w = recordOf(hwnd);
    return w != nullptr && w->living ? w : nullptr;
}

// The kind's class; its cursor is the arrow, the one shape a kind names.
bool registerClass(const WindowKind& kind, HBRUSH background) {
    WNDCLASSA c{};
    c.style = 0;
    c.lpfnWndProc = windowProc;
    c.hInstance = thisModule();
    c.hIcon = LoadIconA(nullptr,
                        reinterpret_cast<LPCSTR>(kind.icon == WindowIcon::question ? IDI_QUESTION : IDI_APPLICATION));
    c.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    c.hbrBackground = background;
    c.lpszClassName = kind.name;
    return RegisterClassA(&c) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool classRegistered(const char* name) {
    WNDCLASSA c;
    return GetClassInfoA(thisModule(), name, &c) != FALSE;
}

bool onOwnThread(HWND window) { return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId(); }

// Called by the system on the window's thread for each period: posts the
// tick, so that it queues behind input like any other message.
void CALLBACK tickTimer(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    ProcedureScope scope;
    PostMessageA(hwnd, Win32WindowServices::kTickMessage, WPARAM(id - 1), 0);
}

// The system refuses to unregister a class while windows of it exist: the
// last editor closing from inside its window's WM_DESTROY (the host
// destroyed its window first), a top-level window still open when its kind
// is released, windows whose thread has yet to destroy them. The class then
// goes, with its brush, at the next call of ours after that window: a
// destruction through destroyWindow, the next acquiring, or the helper
// that lets the module go after the last window of ours (Win32ModuleHold).
// Until then it is one harmless registration without windows. That helper
// runs on a thread of its own: the bookkeeping is under a lock.
SRWLOCK classLock = SRWLOCK_INIT;

struct ClassLock {
    ClassLock() { AcquireSRWLockExclusive(&classLock); }
    ~ClassLock() { ReleaseSRWLockExclusive(&classLock); }
    ClassLock(const ClassLock&) = delete;
    ClassLock& operator=(const ClassLock&) = delete;
};

// The classes of the kinds acquired so far, by name, under classLock: a
// kind with a colour of its own keeps its brush while its class exists.
struct KindClass {
    char name[64];
    HBRUSH brush;
    bool pending;  // released, but the system kept the class
};
constexpr int kKindClasses = 8;
KindClass kindClasses[kKindClasses] = {};

KindClass* kindClass(const char* name, bool add) {
    for (KindClass& k : kindClasses)
        if (k.name[0] != '\0' && lstrcmpA(k.name, name) == 0)
            return &k;
    if (!add || lstrlenA(name) >= int(sizeof kindClasses[0].name))
        return nullptr;
    for (KindClass& k : kindClasses)
        if (k.name[0] == '\0') {
            lstrcpynA(k.name, name, int(sizeof k.name));
            return &k;
        }
    return nullptr;
}

void deleteBrush(KindClass& k) {
    if (k.brush != nullptr) {
        DeleteObject(k.brush);
        k.brush = nullptr;
        liveBrushes.fetch_sub(1, std::memory_order_relaxed);
    }
}

// True when the class is gone (or was never there).
bool tryUnregister(const char* name) {
    UnregisterClassA(name, thisModule());
    return !classRegistered(name);
}

// Under classLock.
void retryPendingUnregistering() {
    for (KindClass& k : kindClasses)
        if (k.pending && tryUnregister(k.name)) {
            k.pending = false;
            deleteBrush(k);
        }
}

}  // namespace

void win32::retryPendingClassRemoval() {
    ClassLock lock;
    retryPendingUnregistering();
}

// ---- kinds -------------------------------------------------------------------

// The first kind also starts the common controls, which the lists need.
bool Win32WindowServices::acquireWindowKind(const WindowKind& kind) {
    if (kind.name == nullptr)
        return false;
    InitCommonControls();
    ClassLock lock;
    retryPendingUnregistering();
    KindClass* k = kindClass(kind.name, true);
    if (k == nullptr)
        return false;
    k->pending = false;
    HBRUSH background = reinterpret_cast<HBRUSH>(COLOR_WINDOWFRAME + 1);
    if (!kind.background.systemFrame) {
        if (k->brush == nullptr) {
            const Colour c = kind.background.colour;
            k->brush = CreateSolidBrush(RGB(c.r, c.g, c.b));
            if (k->brush == nullptr)
                return false;
            liveBrushes.fetch_add(1, std::memory_order_relaxed);
        }
        background = k->brush;
    }
    return registerClass(kind, background);
}

void Win32WindowServices::releaseWindowKind(const WindowKind& kind) {
    if (kind.name == nullptr)
        return;
    ClassLock lock;
    KindClass* k = kindClass(kind.name, false);
    if (k == nullptr)
        return;
    // A class still in use by a window keeps its brush until it goes.
    k->pending = !tryUnregister(kind.name);
    if (!k->pending)
        deleteBrush(*k);
}

// ---- windows -----------------------------------------------------------------

WindowHandle Win32WindowServices::createChildWindow(const WindowKind& kind, void* parent, int width, int height,
                                                    WindowHandler* handler) {
    HWND p = static_cast<HWND>(parent);
    if (p == nullptr || !IsWindow(p) || width <= 0 || height <= 0 || kind.name == nullptr)
        return 0;
    HWND w = CreateWindowExA(0, kind.name, kChildWindowText, WS_CHILD | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, width,
                             height, p, nullptr, thisModule(), handler);
    return handleOf(w);
}

WindowHandle Win32WindowServices::createTopLevelWindow(const WindowKind& kind, WindowHandle owner, const char* title,
                                                       int outerWidth, int outerHeight, WindowHandler* handler) {
    if (kind.name == nullptr)
        return 0;
    HWND o = hwndOf(owner);
    // Owned by the top-level window that contains the given one.
    o = o != nullptr && IsWindow(o) ? GetAncestor(o, GA_ROOT) : nullptr;
    const DWORD style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VSCROLL;  // 0x10EA0000
    HWND w = CreateWindowExA(WS_EX_APPWINDOW, kind.name, title != nullptr ? title : "", style, CW_USEDEFAULT,
                             CW_USEDEFAULT, outerWidth, outerHeight, o, nullptr, thisModule(), handler);
    return handleOf(w);
}

bool Win32WindowServices::isWindow(WindowHandle window) { return window != 0 && IsWindow(hwndOf(window)); }

void Win32WindowServices::setHandler(WindowHandle window, WindowHandler* handler) {
    if (liveRecord(window) != nullptr)
        SetWindowLongPtrA(hwndOf(window), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(handler));
}

// A window of ours already being destroyed (its handler has heard
// destroyed() and is asking again from there) is left to finish. Only a
// window's own thread may destroy it: from another thread (an effect
// deleted off the user interface thread) the window is asked to close
// itself, which the default procedure does for our windows and the lists.
// The request is posted, never waited for: that thread may be waiting for
// this one. The window keeps the module loaded until it has gone.
void Win32WindowServices::destroyWindow(WindowHandle window) {
    HWND h = hwndOf(window);
    Win32Window* w = isWindow(window) ? recordOf(h) : nullptr;
    if (!isWindow(window) || (w != nullptr && !w->living)) {
        // Gone or going already.
    } else if (!onOwnThread(h)) {
        PostMessageA(h, WM_CLOSE, 0, 0);
    } else {
        DestroyWindow(h);
    }
    ClassLock lock;
    retryPendingUnregistering();
}

// Window handles come back: after many creations the system gives a
// destroyed window's handle to a new window, of any class, thread or
// process. So a handle is taken for one of our windows of a kind only when
// the window it names now belongs to this process, is of the kind's class
// registered by this module and carries the record this module made for it.
namespace {

// The record of a live window of ours that the handle names now: of this
// process, made by this module, with the record this module made for it.
Win32Window* ownWindow(HWND h) {
    if (h == nullptr || !IsWindow(h))
        return nullptr;
    DWORD process = 0;
    GetWindowThreadProcessId(h, &process);
    if (process != GetCurrentProcessId())
        return nullptr;
    if (reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(h, GWLP_HINSTANCE)) != thisModule())
        return nullptr;
    Win32Window* w = recordOf(h);
    return w != nullptr && w->hwnd == h && w->living ? w : nullptr;
}

}  // namespace

bool Win32WindowServices::isWindowOfKind(const WindowKind& kind, WindowHandle window) {
    HWND h = hwndOf(window);
    if (kind.name == nullptr || h == nullptr || !IsWindow(h))
        return false;
    char name[sizeof kindClasses[0].name + 1] = {};
    if (GetClassNameA(h, name, int(sizeof name)) == 0 || lstrcmpA(name, kind.name) != 0)
        return false;
    return ownWindow(h) != nullptr;
}

// A child window only: a top-level window keeps its surfaces.
void Win32WindowServices::releaseSurfaces(WindowHandle window) {
    HWND h = hwndOf(window);
    if (ownWindow(h) == nullptr || (GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD) == 0)
        return;
    Win32Window* w = recordOf(hwndOf(window));
    w->surfacesReleased = true;
    w->back.release();
    w->itemSurface.release();
    InvalidateRect(w->hwnd, nullptr, FALSE);
}

Rect Win32WindowServices::clientRect(WindowHandle window) {
    RECT r;
    if (!isWindow(window) || !GetClientRect(hwndOf(window), &r))
        return {};
    return {int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

bool Win32WindowServices::clientContainsScreenPoint(WindowHandle window, int screenX, int screenY) {
    if (!isWindow(window))
        return false;
    POINT p{screenX, screenY};
    RECT r;
    if (!ScreenToClient(hwndOf(window), &p) || !GetClientRect(hwndOf(window), &r))
        return false;
    return PtInRect(&r, p) != FALSE;
}

void Win32WindowServices::setFocus(WindowHandle window) {
    if (isWindow(window))
        SetFocus(hwndOf(window));
}

void Win32WindowServices::restoreAndActivate(WindowHandle window) {
    if (!isWindow(window))
        return;
    HWND w = hwndOf(window);
    ShowWindow(w, SW_RESTORE);
    SetForegroundWindow(w);
    SetActiveWindow(w);
}

// ---- drawing -----------------------------------------------------------------

void Win32WindowServices::invalidate(WindowHandle window, const Rect& r) {
    if (Win32Window* w = liveRecord(window))
        w->invalidate(r);
}

WindowCanvas* Win32WindowServices::canvas(WindowHandle window) { return liveRecord(window); }

// ---- timers and the scroll bar -----------------------------------------------

bool Win32WindowServices::startTimer(WindowHandle window, int timerId, int periodMs) {
    Win32Window* w = liveRecord(window);
    if (w == nullptr || timerId < 1 || timerId > 31 || periodMs <= 0)
        return false;
    if (SetTimer(w->hwnd, UINT_PTR(timerId), UINT(periodMs), tickTimer) == 0)
        return false;
    const unsigned bit = 1u << timerId;
    if ((w->timers & bit) == 0) {
        w->timers |= bit;
        liveTimers.fetch_add(1, std::memory_order_relaxed);
    }
    return true;
}

void Win32WindowServices::stopTimer(WindowHandle window, int timerId) {
    Win32Window* w = liveRecord(window);
    if (w == nullptr || timerId < 1 || timerId > 31)
        return;
    if (!onOwnThread(w->hwnd)) {
        PostMessageA(w->hwnd, kStopTimerMessage, WPARAM(timerId), 0);
        return;
    }
    KillTimer(w->hwnd, UINT_PTR(timerId));
    const unsigned bit = 1u << timerId;
    if ((w->timers & bit) != 0) {
        w->timers &= ~bit;
        liveTimers.fetch_sub(1, std::memory_order_relaxed);
    }
}

void Win32WindowServices::setScrollBar(WindowHandle window, int minimum, int maximum, int page, int position) {
    if (!isWindow(window))
        return;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = minimum;
    info.nMax = maximum;
    info.nPage = page > 0 ? UINT(page) : 0;
    info.nPos = position;
    SetScrollInfo(hwndOf(window), SB_VERT, &info, TRUE);
}

// ---- message box -------------------------------------------------------------

void Win32WindowServices::messageBox(WindowHandle owner, const char* title, const char* text) {
    HWND o = isWindow(owner) ? hwndOf(owner) : nullptr;
    MessageBoxA(o, text != nullptr ? text : "", title != nullptr ? title : "", MB_OK | MB_ICONINFORMATION);
}

namespace {

int registeredClasses() {
    ClassLock lock;
    int n = 0;
    for (const KindClass& k : kindClasses)
        n += k.name[0] != '\0' && classRegistered(k.name) ? 1 : 0;
    return n;
}

}  // namespace

Win32WindowServices::Counts Win32WindowServices::counts() {
    return {liveWindows.load(std::memory_order_relaxed), liveTimers.load(std::memory_order_relaxed),
            liveMenus.load(std::memory_order_relaxed), liveBrushes.load(std::memory_order_relaxed),
            registeredClasses()};
}

WindowServices& platformWindowServices() {
    static Win32WindowServices services;
    return services;
}
