// The editor's popup menu: the module's menu resource when it has the
// structure asked for (it does, in the DLL), else the same built from the
// items; shown by TrackPopupMenu, whose chosen command reaches the owner
// window as WM_COMMAND.
#include <windows.h>

#include <cstring>

#include "platform/win32/Win32Window.h"
#include "platform/win32/Win32WindowServices.h"

namespace {

// Turns a contract handle into a live menu, or null when it is zero or already destroyed, so the
// calls below do nothing for such handles.
HMENU menuOf(MenuHandle menu) {
    HMENU m = reinterpret_cast<HMENU>(menu);
    return m != nullptr && IsMenu(m) ? m : nullptr;
}

// The module's menu resource (it has one), loaded; null when it has none.
BOOL CALLBACK loadFirstMenu(HMODULE module, LPCSTR, LPSTR name, LONG_PTR found) {
    *reinterpret_cast<HMENU*>(found) = LoadMenuA(module, name);
    // Returning FALSE ends the enumeration, so the first menu resource is the one loaded.
    return FALSE;
}
HMENU moduleMenu() {
    HMENU menu = nullptr;
    EnumResourceNamesA(win32::thisModule(), MAKEINTRESOURCEA(4) /* RT_MENU */, loadFirstMenu,
                       reinterpret_cast<LONG_PTR>(&menu));
    return menu;
}

// Whether `menu` holds exactly items[first .. first + count) at its level,
// submenus included.
bool sameStructure(HMENU menu, const MenuItem* items, int first, int count) {
    // position counts the entries of this level, while i runs through the flat list and jumps over
    // nested items. A submenu at i = 2 with 3 children moves i on to 6 but position only from 2 to
    // 3.
    int position = 0;
    for (int i = first; i < first + count; ++i, ++position) {
        const MenuItem& item = items[i];
        char text[128] = {};
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        // The structure is filled anew for each item because the call overwrites cch. The buffer
        // holds 127 characters and a terminator, so a longer label does not match and the menu is
        // built from the items instead.
        info.dwTypeData = text;
        info.cch = sizeof text;
        if (!GetMenuItemInfoA(menu, UINT(position), TRUE, &info))
            return false;
        switch (item.kind) {
        case MenuItem::separator:
            if ((info.fType & MFT_SEPARATOR) == 0)
                return false;
            break;
        case MenuItem::command:
            if (info.hSubMenu != nullptr || info.wID != UINT(item.commandId) || item.text == nullptr ||
                std::strcmp(text, item.text) != 0)
                return false;
            break;
        case MenuItem::submenu:
            if (info.hSubMenu == nullptr || item.text == nullptr || std::strcmp(text, item.text) != 0 ||
                !sameStructure(info.hSubMenu, items, i + 1, item.children))
                return false;
            i += item.children;
            break;
        }
    }
    // The loop proves only that the wanted items are there; comparing the counts also rejects a
    // menu with further items after them.
    return GetMenuItemCount(menu) == position;
}

// Appends items[first .. first + count) to menu; false when the system
// refuses one.
bool build(HMENU menu, const MenuItem* items, int first, int count) {
    for (int i = first; i < first + count; ++i) {
        const MenuItem& item = items[i];
        const char* text = item.text != nullptr ? item.text : "";
        switch (item.kind) {
        case MenuItem::separator:
            if (!AppendMenuA(menu, MF_SEPARATOR, 0, nullptr))
                return false;
            break;
        case MenuItem::command:
            if (!AppendMenuA(menu, MF_STRING, UINT_PTR(item.commandId), text))
                return false;
            break;
        case MenuItem::submenu: {
            HMENU sub = CreatePopupMenu();
            // A submenu is filled before it is attached. It belongs to its parent only once
            // AppendMenuA succeeds, so until then a failure must destroy it here. Items already
            // appended to menu stay there for the caller to destroy.
            if (sub == nullptr || !build(sub, items, i + 1, item.children) ||
                !AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text)) {
                if (sub != nullptr)
                    DestroyMenu(sub);
                return false;
            }
            // The recursive call has appended the children, so they are skipped here; otherwise
            // they would appear a second time at this level.
            i += item.children;
            break;
        }
        }
    }
    return true;
}

}  // namespace

// The handle is a menu bar whose one popup is what is shown: the shape of
// the resource.
MenuHandle Win32WindowServices::createPopupMenu(const MenuItem* items, int count) {
    if (items == nullptr || count <= 0)
        return 0;
    // LoadMenuA makes a new menu on each call, so every handle has its own check marks and must be
    // destroyed on its own.
    HMENU bar = moduleMenu();
    if (bar != nullptr) {
        HMENU popup = GetSubMenu(bar, 0);
        if (popup == nullptr || !sameStructure(popup, items, 0, count)) {
            DestroyMenu(bar);
            bar = nullptr;
        }
    }
    if (bar == nullptr) {
        bar = CreateMenu();
        HMENU popup = bar != nullptr ? CreatePopupMenu() : nullptr;
        // Each failure here leaves popup outside the bar, so both are destroyed separately. After
        // a successful append the bar owns the popup, and destroying the bar is enough.
        if (popup == nullptr || !build(popup, items, 0, count) ||
            !AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "")) {
            if (popup != nullptr)
                DestroyMenu(popup);
            if (bar != nullptr)
                DestroyMenu(bar);
            return 0;
        }
    }
    // Counted only once creation has succeeded, to pair with the decrement in destroyMenu.
    win32::liveMenus.fetch_add(1, std::memory_order_relaxed);
    return reinterpret_cast<MenuHandle>(bar);
}

void Win32WindowServices::destroyMenu(MenuHandle menu) {
    if (HMENU m = menuOf(menu)) {
        // DestroyMenu is recursive: the popup and its submenus go with the bar.
        DestroyMenu(m);
        win32::liveMenus.fetch_sub(1, std::memory_order_relaxed);
    }
}

void Win32WindowServices::checkMenuItem(MenuHandle menu, int commandId, bool checked) {
    // A lookup by command also searches submenus, so the bar's handle reaches items at any depth.
    if (HMENU m = menuOf(menu))
        CheckMenuItem(m, UINT(commandId), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

bool Win32WindowServices::menuItemChecked(MenuHandle menu, int commandId) {
    HMENU m = menuOf(menu);
    if (m == nullptr)
        return false;
    const UINT state = GetMenuState(m, UINT(commandId), MF_BYCOMMAND);
    // An unknown command gives UINT(-1), which has every bit set and would pass for checked if the
    // flag were tested alone.
    return state != UINT(-1) && (state & MF_CHECKED) != 0;
}

void Win32WindowServices::trackPopupMenu(MenuHandle menu, WindowHandle owner, int screenX, int screenY) {
    HMENU m = menuOf(menu);
    HWND o = reinterpret_cast<HWND>(owner);
    if (m == nullptr || o == nullptr || !IsWindow(o))
        return;
    // Only the popup at position 0 is shown, not the bar around it. The call returns once the menu
    // has closed.
    if (HMENU popup = GetSubMenu(m, 0))
        TrackPopupMenu(popup, TPM_RIGHTBUTTON, screenX, screenY, 0, o, nullptr);
}
