// The editor of the DLL beside this program, as a host opens it: through
// "main" and the dispatcher only, in a real top-level window of the test
// standing for the host's frame. What the window shows is compared with
// the DLL's own off-screen picture of the same state; input arrives as
// the system would deliver it, by sent and posted messages.
#include <windows.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/EditorPicture.h"
#include "core/Vst2.h"
#include "tests/support/RawValue.h"
#include "tests/win32/EditorHost.h"
#include "tests/win32/WindowTestKit.h"

using kit::check;

namespace {

constexpr int kWidth = 362;
constexpr int kHeight = 283;

// Control geometry of the skin (window coordinates).
constexpr int kThresholdX = 25 + 9;
constexpr int kThresholdTop = 118;
constexpr int kLargeTravel = 104;
constexpr int kSoftgateX = 334;
constexpr int kCurveX = 143, kCurveY = 234;

struct Editor {
    AEffect* effect = nullptr;
    HWND host = nullptr;
    HWND window = nullptr;
};

VstIntPtr dispatch(AEffect* e, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                   float opt = 0) {
    return e->dispatcher(e, opcode, index, value, ptr, opt);
}

Editor openEditor(AEffect* e, int x = 620, int y = 40) {
    Editor ed;
    ed.effect = e;
    ed.host = kit::createHostWindow(400, 320, x, y);
    KIT_EQ(dispatch(e, effEditOpen, 0, 0, ed.host), 1, "effEditOpen with the host's window answers 1");
    ed.window = FindWindowExA(ed.host, nullptr, "Hushwarden2", nullptr);
    UpdateWindow(ed.window);
    kit::pump(30);
    return ed;
}

void sendMouse(HWND w, UINT message, int x, int y, WPARAM keys) {
    SendMessageA(w, message, keys, MAKELPARAM(x, y));
}

void click(HWND w, int x, int y) {
    sendMouse(w, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    sendMouse(w, WM_LBUTTONUP, x, y, 0);
}

// The DLL's off-screen picture of the effect's present state.
std::vector<std::uint32_t> picture(AEffect* e) {
    std::vector<std::uint32_t> pixels(std::size_t(kWidth) * kHeight, 0);
    EditorPicture p{};
    p.size = sizeof p;
    p.width = kWidth;
    p.height = kHeight;
    p.stride = kWidth;
    p.pixels = pixels.data();
    if (dispatch(e, effVendorSpecific, kEditorPictureTag, kEditorDrawPicture, &p) != 1)
        pixels.clear();
    return pixels;
}

// Pixels of the window that differ from the picture, outside the two lists
// (their frames and buttons are the system's).
// hostIdles: the host calls effEditIdle first, as hosts do from their loop.
int differingPixels(const Editor& ed, bool hostIdles, int* firstX, int* firstY) {
    if (hostIdles)
        dispatch(ed.effect, effEditIdle);
    // The picture shows the display as the next tick draws it: let one pass.
    kit::pump(140);
    UpdateWindow(ed.window);
    const std::vector<std::uint32_t> expected = picture(ed.effect);
    const kit::Pixels shown = kit::readClient(ed.window);
    if (expected.empty() || shown.width != kWidth || shown.height != kHeight)
        return -1;
    std::vector<RECT> lists;
    for (int id : {1, 2}) {
        RECT r;
        GetWindowRect(GetDlgItem(ed.window, id), &r);
        MapWindowPoints(nullptr, ed.window, reinterpret_cast<POINT*>(&r), 2);
        lists.push_back(r);
    }
    int differ = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            bool inList = false;
            for (const RECT& r : lists)
                inList |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            if (!inList && shown.at(x, y) != expected[std::size_t(y) * kWidth + x]) {
                if (differ++ == 0 && firstX != nullptr) {
                    *firstX = x;
                    *firstY = y;
                }
            }
        }
    return differ;
}

void checkPicture(const Editor& ed, const char* what, bool hostIdles = true) {
    int x = -1, y = -1;
    const int differ = differingPixels(ed, hostIdles, &x, &y);
    check(differ == 0, what, differ, 0);
    if (differ > 0)
        std::printf("  first difference at (%d, %d)\n", x, y);
}

int handleRow(float threshold) {
    return kThresholdTop + int((double(threshold) - 1.0) / 59.0 * (kLargeTravel - 1.0));
}
float valueAtRow(int y) {
    return float(1.0 + double(y - kThresholdTop) / (kLargeTravel - 1.0) * 59.0);
}

std::string listItem(HWND list, int k) {
    char text[64] = {};
    SendMessageA(list, CB_GETLBTEXT, WPARAM(k), reinterpret_cast<LPARAM>(text));
    return text;
}

struct WindowSearch {
    const char* name;
    int found;
};

BOOL CALLBACK countChild(HWND h, LPARAM p) {
    auto* s = reinterpret_cast<WindowSearch*>(p);
    char name[64] = {};
    GetClassNameA(h, name, sizeof name);
    s->found += std::strcmp(name, s->name) == 0;
    return TRUE;
}

BOOL CALLBACK countTopLevel(HWND top, LPARAM p) {
    DWORD pid = 0;
    GetWindowThreadProcessId(top, &pid);
    if (pid != GetCurrentProcessId())
        return TRUE;
    countChild(top, p);
    EnumChildWindows(top, countChild, p);
    return TRUE;
}

// Windows of a class anywhere in this process, top-level or child.
int countWindows(const char* className) {
    WindowSearch search{className, 0};
    EnumWindows(countTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool classRegistered(HMODULE dll, const char* name) {
    WNDCLASSA c;
    return GetClassInfoA(dll, name, &c) != FALSE;
}

DWORD registryLookAhead() {
    DWORD value = 0xFFFFFFFF, size = sizeof value;
    RegGetValueA(HKEY_CURRENT_USER, "Software\\TavroPlugIns\\Hushwarden", "lookAhead", RRF_RT_REG_DWORD, nullptr,
                 &value, &size);
    return value;
}

// ---- the open editor -----------------------------------------------------------

void checkOpenWindowAndLists(const Editor& ed) {
    check(ed.window != nullptr, "the editor window is found by its class in the host's window");
    RECT r;
    GetClientRect(ed.window, &r);
    check(r.right == kWidth && r.bottom == kHeight, "the editor window is 362 x 283", r.right, r.bottom);
    GetWindowRect(ed.window, &r);
    POINT origin{0, 0};
    ClientToScreen(ed.host, &origin);
    check(r.left == origin.x && r.top == origin.y, "it sits at the host window's origin");
    char title[32] = {};
    GetWindowTextA(ed.window, title, sizeof title);
    kit::checkText(title, "Hushwarden", "the editor window's title");
    check(GetWindowLongPtrA(ed.window, GWLP_USERDATA) != 0, "the editor window's user data holds its object");

    HWND trigger = GetDlgItem(ed.window, 1), filter = GetDlgItem(ed.window, 2);
    check(trigger != nullptr && filter != nullptr, "the lists are found by their ids 1 and 2");
    KIT_EQ(GetWindowLongA(trigger, GWL_STYLE) & ~WS_DISABLED, 0x50000613, "the trigger list's styles");
    KIT_EQ(GetWindowLongA(filter, GWL_STYLE) & ~WS_DISABLED, 0x50000613, "the filter list's styles");
    RECT t;
    GetWindowRect(trigger, &t);
    MapWindowPoints(nullptr, ed.window, reinterpret_cast<POINT*>(&t), 2);
    check(t.left == 60 && t.top == 249 && t.right - t.left == 62, "the trigger list's box is at (60, 249), 62 wide");
    const int own = int(rawValue(ed.effect, 5));
    KIT_EQ(SendMessageA(trigger, CB_GETCOUNT, 0, 0), 17, "the trigger list holds 17 items");
    kit::checkText(listItem(trigger, own), "internal", "the own gate's item reads internal");
    kit::checkText(listItem(trigger, own == 0 ? 1 : 0), own == 0 ? "Gate 2" : "Gate 1", "another gate's item");
    kit::checkText(listItem(trigger, 16), "-----", "item 16 is no trigger");
    KIT_EQ(SendMessageA(trigger, CB_GETCURSEL, 0, 0), int(rawValue(ed.effect, 4)),
           "the trigger list selects the trigger source");
    KIT_EQ(SendMessageA(filter, CB_GETCOUNT, 0, 0), 4, "the filter list holds four items");
    kit::checkText(listItem(filter, 0) + listItem(filter, 1) + listItem(filter, 2) + listItem(filter, 3),
                   "allhighmidlow", "the filter list's items");
    KIT_EQ(SendMessageA(filter, CB_GETCURSEL, 0, 0), int(rawValue(ed.effect, 9)),
           "the filter list selects the trigger filter");
    checkPicture(ed, "the window shows the DLL's off-screen picture outside the lists");
}

void checkMouse(const Editor& ed) {
    AEffect* e = ed.effect;
    // A fine-step click below the threshold handle: one step down the scale.
    const float t0 = rawValue(e, 0);
    click(ed.window, kThresholdX, handleRow(t0) + 30);
    check(rawValue(e, 0) == t0 + 1.0f, "a click below the handle steps the threshold by 1",
          (long long)rawValue(e, 0), (long long)(t0 + 1));
    checkPicture(ed, "the fader's redraw matches the picture");
    // A drag: the handle follows the mouse with the left button held.
    const float t1 = rawValue(e, 0);
    const int from = handleRow(t1);
    sendMouse(ed.window, WM_LBUTTONDOWN, kThresholdX, from, MK_LBUTTON);
    for (int k = 1; k <= 4; ++k)
        sendMouse(ed.window, WM_MOUSEMOVE, kThresholdX, from + 8 * k, MK_LBUTTON);
    sendMouse(ed.window, WM_LBUTTONUP, kThresholdX, from + 32, 0);
    check(rawValue(e, 0) == valueAtRow(from + 32), "a drag sets the threshold of the row it ends on");
    sendMouse(ed.window, WM_MOUSEMOVE, kThresholdX, from + 60, MK_LBUTTON | MK_SHIFT);
    check(rawValue(e, 0) == valueAtRow(from + 32), "a move after the release drags nothing");
    checkPicture(ed, "after the drag the window matches the picture");

    // The softgate: a click three rows and more above the display's centre.
    click(ed.window, kSoftgateX, 137);
    check(rawValue(e, 7) == 31.25f, "a softgate click at row 137 sets 31.25");
    click(ed.window, kSoftgateX, 14);
    check(rawValue(e, 7) == 992.1875f, "at row 14, 992.1875");
    checkPicture(ed, "after the softgate clicks the window matches the picture");

    // The release curve button three times comes back to where it was.
    const float c0 = rawValue(e, 8);
    for (int k = 1; k <= 3; ++k) {
        click(ed.window, kCurveX, kCurveY);
        KIT_EQ(int(rawValue(e, 8)), (int(c0) + k) % 3, "each curve click takes the next curve");
        checkPicture(ed, "the curve button shows the curve's face");
    }
}

void checkLists(const Editor& ed) {
    AEffect* e = ed.effect;
    HWND trigger = GetDlgItem(ed.window, 1), filter = GetDlgItem(ed.window, 2);
    const int own = int(rawValue(e, 5));
    auto choose = [&](HWND list, int id, int k) {
        SendMessageA(list, CB_SETCURSEL, WPARAM(k), 0);
        SendMessageA(ed.window, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        dispatch(e, effEditIdle);
        kit::pump(0);
    };
    choose(trigger, 1, 16);
    KIT_EQ(int(rawValue(e, 4)), 16, "choosing ----- sets trigger source 16");
    check(!IsWindowEnabled(filter), "the filter list is disabled without the own trigger");
    checkPicture(ed, "with no trigger the window matches the picture");
    const int freeGate = own == 4 ? 5 : 4;
    choose(trigger, 1, freeGate);
    KIT_EQ(int(rawValue(e, 4)), own, "a gate no instance holds is refused: the own gate");
    KIT_EQ(SendMessageA(trigger, CB_GETCURSEL, 0, 0), own, "the list shows internal again");
    check(IsWindowEnabled(filter) != FALSE, "the filter list is enabled with the own trigger");
    choose(filter, 2, 2);
    KIT_EQ(int(rawValue(e, 9)), 2, "choosing mid sets trigger filter 2");
    checkPicture(ed, "after the list choices the window matches the picture");
}

void checkLookAhead(const Editor& ed) {
    AEffect* e = ed.effect;
    const struct {
        int command;
        DWORD ms;
    } cases[] = {{40004, 10}, {40003, 5}, {40002, 0}};
    int previous = -1;
    for (const auto& c : cases) {
        PostMessageA(ed.window, WM_COMMAND, WPARAM(c.command), 0);
        kit::pump(30);
        KIT_EQ(registryLookAhead(), c.ms, "the look-ahead command stores its value in the registry");
        if (c.ms == 0)
            KIT_EQ(e->initialDelay, 0, "0 ms: no initial delay");
        else
            check(e->initialDelay > 0 && e->initialDelay != previous, "the initial delay follows the look-ahead",
                  e->initialDelay, previous);
        previous = e->initialDelay;
    }
}

// What the shown context menu held, read while it tracks (from a timer of
// this thread, which the menu's loop runs), then the menu is dismissed.
struct MenuReading {
    bool shown = false;
    int checked = 0;  // the checked look-ahead command
    int items = 0;
} menuReading;

void CALLBACK readAndEndMenu(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND menuWindow = kit::findTopLevel("#32768", nullptr);
    menuReading.shown = menuWindow != nullptr;
    if (menuWindow != nullptr) {
        HMENU menu = reinterpret_cast<HMENU>(SendMessageA(menuWindow, MN_GETHMENU, 0, 0));
        menuReading.items = GetMenuItemCount(menu);
        for (int command : {40002, 40003, 40004})
            if (GetMenuState(menu, UINT(command), MF_BYCOMMAND) & MF_CHECKED)
                menuReading.checked = command;
    }
    EndMenu();
}

void checkContextMenu(const Editor& ed) {
    PostMessageA(ed.window, WM_COMMAND, 40003, 0);
    kit::pump(30);
    POINT at{200, 100};
    ClientToScreen(ed.window, &at);
    menuReading = {};
    SetTimer(nullptr, 0, 200, readAndEndMenu);
    SendMessageA(ed.window, WM_CONTEXTMENU, WPARAM(ed.window), MAKELPARAM(at.x, at.y));
    kit::pump(30);
    check(menuReading.shown, "a right click inside the editor shows the popup menu");
    KIT_EQ(menuReading.items, 4, "its first popup: Look Ahead, a separator, Info and Help");
    KIT_EQ(menuReading.checked, 40003, "with 5 ms checked");

    menuReading = {};
    SetTimer(nullptr, 0, 200, readAndEndMenu);
    SendMessageA(ed.window, WM_CONTEXTMENU, WPARAM(ed.window), MAKELPARAM(0xFFFF, 0xFFFF));
    kit::pump(300);
    check(!menuReading.shown, "a keyboard request (outside the window) shows no menu");
    PostMessageA(ed.window, WM_COMMAND, 40002, 0);
    kit::pump(30);
}

struct BoxReading {
    bool found = false;
    char text[256] = {};
};
DWORD WINAPI readAndDismissInfo(void* argument) {
    auto* r = static_cast<BoxReading*>(argument);
    HWND box = kit::findTopLevel("#32770", "Info", 5000);
    r->found = box != nullptr;
    if (box != nullptr) {
        GetDlgItemTextA(box, 0xFFFF, r->text, sizeof r->text);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    return 0;
}

void checkInfo(const Editor& ed) {
    BoxReading reading;
    HANDLE reader = CreateThread(nullptr, 0, readAndDismissInfo, &reading, 0, nullptr);
    SendMessageA(ed.window, WM_COMMAND, 40005, 0);
    WaitForSingleObject(reader, 10000);
    CloseHandle(reader);
    check(reading.found, "the Info box is found by its title");
    kit::checkText(reading.text, "Hushwarden version 2.3\n\nVST PlugIn Technology by Steinberg", "the Info text");
}

int scrollPosition(HWND h) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    GetScrollInfo(h, SB_VERT, &info);
    return info.nPos;
}

void checkHelp(const Editor& ed) {
    SendMessageA(ed.window, WM_COMMAND, 40006, 0);
    kit::pump(30);
    HWND help = kit::findTopLevel("HWHelp", "Hushwarden Help");
    check(help != nullptr, "Help opens the help window, found by class and title");
    if (help == nullptr)
        return;
    RECT r;
    GetWindowRect(help, &r);
    check(r.right - r.left == 360 && r.bottom - r.top == 484, "the help window is 360 x 484 outside");
    KIT_EQ(GetWindowLongA(help, GWL_STYLE) & 0x10EA0000, 0x10EA0000, "the help window's styles");
    check((GetWindowLongA(help, GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0, "with its own taskbar button");
    check(GetWindow(help, GW_OWNER) == ed.host, "owned by the host's window");
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(help, SB_VERT, &info);
    check(info.nMin == 0 && info.nMax == 120 && info.nPage == 34 && info.nPos == 0,
          "the scroll record: 0 to 120, a page of 34, at 0");
    kit::Pixels top = kit::readClient(help);
    KIT_EQ(top.at(top.width / 2, 60), 0xDCF2FFu, "the features heading band lies at rows 51 to 74");
    SendMessageA(help, WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    UpdateWindow(help);
    KIT_EQ(scrollPosition(help), 8, "a page down scrolls 8 lines");
    kit::Pixels scrolled = kit::readClient(help);
    KIT_EQ(scrolled.at(scrolled.width / 2, 60), 0xFFFFFFu, "the band has moved up with the text");

    ShowWindow(help, SW_MINIMIZE);
    kit::pump(30);
    SendMessageA(ed.window, WM_COMMAND, 40006, 0);
    kit::pump(30);
    check(!IsIconic(help) && IsWindow(help), "a second Help restores the same window");
    KIT_EQ(countWindows("HWHelp"), 1, "there is one help window");
    KIT_EQ(scrollPosition(help), 8, "still at its scroll position");

    PostMessageA(help, WM_CLOSE, 0, 0);
    kit::pump(50);
    check(!IsWindow(help), "the close box closes the help window");
    SendMessageA(ed.window, WM_COMMAND, 40006, 0);
    kit::pump(30);
    HWND again = kit::findTopLevel("HWHelp", "Hushwarden Help");
    check(again != nullptr, "Help after closing opens a new help window");
    if (again != nullptr) {
        KIT_EQ(scrollPosition(again), 0, "at position 0");
        PostMessageA(again, WM_CLOSE, 0, 0);
        kit::pump(30);
    }
}

// ---- what hosts do -------------------------------------------------------------

DWORD WINAPI closeEffect(void* effect) {
    auto* e = static_cast<AEffect*>(effect);
    dispatch(e, effClose);
    return 0;
}

void checkHostBehaviours(PluginEntry entry, HMODULE dll) {
    // The host destroys its window before effEditClose.
    {
        AEffect* e = entry(editorHost);
        Editor ed = openEditor(e);
        DestroyWindow(ed.host);
        kit::pump(50);
        KIT_EQ(countWindows("Hushwarden2"), 0, "the editor window goes with the host's");
        dispatch(e, effEditClose);
        // The class, refused while the dying window existed, goes with the
        // next editor's close.
        Editor next = openEditor(e);
        check(next.window != nullptr, "the editor opens again after its window went first");
        dispatch(e, effEditClose);
        DestroyWindow(next.host);
        kit::pump(50);
        check(!classRegistered(dll, "Hushwarden2"), "and the next close leaves no class behind");
        dispatch(e, effClose);
    }
    // After effEditClose: the window outlives the editor until the host's goes.
    {
        AEffect* e = entry(editorHost);
        Editor ed = openEditor(e);
        dispatch(e, effEditClose);
        kit::pump(200);
        const float softgate = rawValue(e, 7);
        SendMessageA(ed.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kSoftgateX, 20));
        check(rawValue(e, 7) == softgate, "a click on a closed editor's window reaches nothing");
        DestroyWindow(ed.host);
        kit::pump(50);
        KIT_EQ(countWindows("Hushwarden2"), 0, "no editor window is left");
        check(!classRegistered(dll, "Hushwarden2"), "and the class has gone with the last one");
        dispatch(e, effClose);
    }
    // effEditOpen twice without a close: one window.
    {
        AEffect* e = entry(editorHost);
        Editor ed = openEditor(e);
        KIT_EQ(dispatch(e, effEditOpen, 0, 0, ed.host), 1, "a second effEditOpen for the same window answers 1");
        HWND other = kit::createHostWindow(400, 320, 100, 500);
        KIT_EQ(dispatch(e, effEditOpen, 0, 0, other), 0, "one for another window answers 0");
        KIT_EQ(countWindows("Hushwarden2"), 1, "a second and third effEditOpen make no second window");
        check(FindWindowExA(other, nullptr, "Hushwarden2", nullptr) == nullptr, "the other window stays empty");
        dispatch(e, effEditClose);
        DestroyWindow(other);
        DestroyWindow(ed.host);
        dispatch(e, effClose);
    }
    // effEditIdle never called: the timer still brings a host's change to the screen.
    {
        AEffect* e = entry(editorHost);
        Editor ed = openEditor(e);
        e->setParameter(e, 0, 40.0f / 1000.0f);
        kit::pump(400);
        checkPicture(ed, "without effEditIdle a host's change is on the screen within a tick", false);
        dispatch(e, effEditClose);
        DestroyWindow(ed.host);
        dispatch(e, effClose);
    }
    // Two editors at once share the class; closing one leaves the other working.
    {
        AEffect* a = entry(editorHost);
        AEffect* b = entry(editorHost);
        Editor first = openEditor(a);
        Editor second = openEditor(b, 100, 500);
        KIT_EQ(countWindows("Hushwarden2"), 2, "two editors, two windows");
        dispatch(a, effEditClose);
        DestroyWindow(first.host);
        kit::pump(50);
        check(classRegistered(dll, "Hushwarden2"), "the class stays while the second editor is open");
        click(second.window, kSoftgateX, 137);
        check(rawValue(b, 7) == 31.25f, "the second editor still takes clicks");
        checkPicture(second, "and still draws what its picture shows");
        dispatch(b, effEditClose);
        DestroyWindow(second.host);
        kit::pump(50);
        check(!classRegistered(dll, "Hushwarden2"), "closing the second releases the class");
        dispatch(a, effClose);
        dispatch(b, effClose);
    }
    // The effect destroyed with its editor open, on another thread than the
    // window's while this one keeps its message loop going.
    {
        AEffect* e = entry(editorHost);
        Editor ed = openEditor(e);
        HANDLE thread = CreateThread(nullptr, 0, closeEffect, e, 0, nullptr);
        while (MsgWaitForMultipleObjects(1, &thread, FALSE, 5000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1)
            kit::pump(0);
        CloseHandle(thread);
        kit::pump(200);
        KIT_EQ(countWindows("Hushwarden2"), 0, "an effect deleted on another thread closes its editor window");
        KIT_EQ(countWindows("ComboBox"), 0, "and its lists");
        check(!classRegistered(dll, "Hushwarden2"), "and the class goes");
        DestroyWindow(ed.host);
    }
    // The effect destroyed with its editor open.
    {
        AEffect* e = entry(editorHost);
        Editor ed = openEditor(e);
        dispatch(e, effClose);
        kit::pump(200);
        KIT_EQ(countWindows("Hushwarden2"), 0, "destroying the effect closes its editor window");
        check(!classRegistered(dll, "Hushwarden2"), "and releases the class");
        check(IsWindow(ed.host) != FALSE, "the host's window stays");
        DestroyWindow(ed.host);
    }
}

void checkCycles(PluginEntry entry, HMODULE dll) {
    AEffect* e = entry(editorHost);
    HWND host = kit::createHostWindow(400, 320);
    auto cycle = [&] {
        dispatch(e, effEditOpen, 0, 0, host);
        HWND w = FindWindowExA(host, nullptr, "Hushwarden2", nullptr);
        UpdateWindow(w);
        SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kCurveX, kCurveY));
        dispatch(e, effEditIdle);
        kit::pump(0);
        dispatch(e, effEditClose);
        DestroyWindow(w);  // as a host that destroys its editor frame each time
        kit::pump(0);
    };
    for (int k = 0; k < 5; ++k)
        cycle();
    const DWORD gdi0 = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const DWORD user0 = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    for (int k = 0; k < 200; ++k)
        cycle();
    if (gdi0 != 0 || user0 != 0) {
        check(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS) <= gdi0, "200 editor cycles: no GDI growth");
        check(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS) <= user0, "200 editor cycles: no USER growth");
    }
    KIT_EQ(countWindows("Hushwarden2"), 0, "200 editor cycles leave no editor window");
    KIT_EQ(countWindows("ComboBox"), 0, "nor a list");
    check(!classRegistered(dll, "Hushwarden2"), "nor the class");
    DestroyWindow(host);
    dispatch(e, effClose);
}

}  // namespace

void runEditorWindowTests(PluginEntry entry, HMODULE dll) {
    AEffect* e = entry(editorHost);
    check(e != nullptr, "the DLL makes an effect");
    if (e == nullptr)
        return;
    dispatch(e, effSetBlockSizeAndSampleRate, 0, 512, nullptr, 44100);
    Editor ed = openEditor(e);
    if (ed.window == nullptr) {
        check(false, "the editor opens a window");
        dispatch(e, effClose);
        return;
    }
    check(classRegistered(dll, "Hushwarden2"), "the editor class is registered from the DLL's module");
    checkOpenWindowAndLists(ed);
    checkMouse(ed);
    checkLists(ed);
    checkLookAhead(ed);
    checkContextMenu(ed);
    checkInfo(ed);
    checkHelp(ed);
    dispatch(e, effEditClose);
    DestroyWindow(ed.host);
    dispatch(e, effClose);
    checkHostBehaviours(entry, dll);
    checkCycles(entry, dll);
}
