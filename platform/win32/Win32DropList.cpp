// The editor's drop-down lists: the system's COMBOBOX, owner drawn through
// the parent's WM_DRAWITEM (see Win32WindowProc.cpp). A list takes the
// keyboard focus when clicked; once its dropped part closes, the focus goes
// back to the window that had it (the host's), so keys never move a list.
#include <windows.h>

#include <string>

#include "platform/win32/Win32Window.h"
#include "platform/win32/Win32WindowServices.h"

namespace {

// WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED |
// CBS_HASSTRINGS | CBS_NOINTEGRALHEIGHT
constexpr DWORD kListStyle = 0x50000613;
static_assert(kListStyle ==
              (WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | CBS_NOINTEGRALHEIGHT));

// A list is any live window here; a handle that is gone does nothing.
HWND listOf(WindowHandle list) {
    HWND h = reinterpret_cast<HWND>(list);
    return h != nullptr && IsWindow(h) ? h : nullptr;
}

}  // namespace

WindowHandle Win32WindowServices::createDropList(WindowHandle parent, int listId, int left, int top, int width,
                                                 int droppedHeight) {
    HWND p = reinterpret_cast<HWND>(parent);
    if (p == nullptr || win32::recordOf(p) == nullptr || width <= 0 || droppedHeight <= 0)
        return 0;
    HWND list = CreateWindowExA(0, "COMBOBOX", "List", kListStyle, left, top, width, droppedHeight, p,
                                reinterpret_cast<HMENU>(INT_PTR(listId)), win32::thisModule(), nullptr);
    if (list != nullptr)
        win32::watchListFocus(list);
    return reinterpret_cast<WindowHandle>(list);
}

void Win32WindowServices::listAddItem(WindowHandle list, const char* text) {
    if (HWND h = listOf(list))
        SendMessageA(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : ""));
}

void Win32WindowServices::listClear(WindowHandle list) {
    if (HWND h = listOf(list))
        SendMessageA(h, CB_RESETCONTENT, 0, 0);
}

int Win32WindowServices::listCount(WindowHandle list) {
    HWND h = listOf(list);
    const LRESULT n = h != nullptr ? SendMessageA(h, CB_GETCOUNT, 0, 0) : 0;
    return n > 0 ? int(n) : 0;
}

int Win32WindowServices::listItemText(WindowHandle list, int k, char* text, int size) {
    if (text != nullptr && size > 0)
        text[0] = '\0';
    HWND h = listOf(list);
    if (h == nullptr || k < 0)
        return -1;
    const LRESULT length = SendMessageA(h, CB_GETLBTEXTLEN, WPARAM(k), 0);
    if (length < 0)
        return -1;
    std::string whole(std::size_t(length) + 1, '\0');
    const LRESULT got = SendMessageA(h, CB_GETLBTEXT, WPARAM(k), reinterpret_cast<LPARAM>(whole.data()));
    if (got < 0)
        return -1;
    if (text != nullptr && size > 0) {
        const int n = int(got) < size - 1 ? int(got) : size - 1;
        whole.copy(text, std::size_t(n));
        text[n] = '\0';
    }
    return int(got);
}

void Win32WindowServices::listSelect(WindowHandle list, int k) {
    if (HWND h = listOf(list))
        SendMessageA(h, CB_SETCURSEL, WPARAM(k < 0 ? -1 : k), 0);
}

int Win32WindowServices::listSelection(WindowHandle list) {
    HWND h = listOf(list);
    const LRESULT s = h != nullptr ? SendMessageA(h, CB_GETCURSEL, 0, 0) : CB_ERR;
    return s >= 0 ? int(s) : -1;
}

void Win32WindowServices::listEnable(WindowHandle list, bool enabled) {
    if (HWND h = listOf(list))
        EnableWindow(h, enabled ? TRUE : FALSE);
}
