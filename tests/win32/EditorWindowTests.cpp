// The editor of the DLL beside this program, as a host opens it: through
// "main" and the dispatcher only, in a real top-level window of the test
// standing for the host's frame. What the window shows is compared with
// the DLL's own off-screen picture of the same state; input arrives as
// the system would deliver it, by sent and posted messages, and as the
// user makes it, through SendInput.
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

// Client size of the editor window. The off-screen picture uses the same two numbers, so a pixel
// at (x, y) lies at index y * 362 + x in it, and differingPixels gives up with -1 when the window
// has another size.
constexpr int kWidth = 362;
constexpr int kHeight = 283;

// Control geometry of the skin (window coordinates).
constexpr int kThresholdX = 25 + 9;
// Threshold rows run downwards with the value: the first row of the travel, 118, stands for 1 and
// the last, 118 + 104 - 1 = 221, for 60. handleRow and valueAtRow both rest on this.
constexpr int kThresholdTop = 118;
constexpr int kLargeTravel = 104;
constexpr int kSoftgateX = 334;
constexpr int kCurveX = 143, kCurveY = 234;

// One open editor: the effect, the test's own top-level window and the DLL's child window in it.
// Nothing is released by a destructor, so each test closes the editor, destroys the host window
// and closes the effect itself, in the order it wants to try out.
struct Editor {
    AEffect* effect = nullptr;
    HWND host = nullptr;
    HWND window = nullptr;
};

// Forwards to the effect's dispatcher with index before value, so a window handle for effEditOpen
// comes fifth, after two zeros.
VstIntPtr dispatch(AEffect* e, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                   float opt = 0) {
    return e->dispatcher(e, opcode, index, value, ptr, opt);
}

// Opens the editor in a fresh host window and finds the child by its class name, as the dispatcher
// hands back no handle. The window member is null when no such child exists. A second editor is
// given another position by the callers, so that real mouse input does not land on the wrong one.
Editor openEditor(AEffect* e, int x = 620, int y = 40) {
    Editor ed;
    ed.effect = e;
    ed.host = kit::createHostWindow(400, 320, x, y);
    KIT_EQ(dispatch(e, effEditOpen, 0, 0, ed.host), 1, "effEditOpen with the host's window answers 1");
    ed.window = FindWindowExA(ed.host, nullptr, "Hushwarden2", nullptr);
    // Paints what is due at once; the pump after it lets posted messages and timers run before a
    // test looks at the window.
    UpdateWindow(ed.window);
    kit::pump(30);
    return ed;
}

// SendMessageA returns after the window procedure has handled the message, so a test can read the
// parameter straight afterwards without pumping. The coordinates are the editor window's own, and
// the real pointer does not move.
void sendMouse(HWND w, UINT message, int x, int y, WPARAM keys) { SendMessageA(w, message, keys, MAKELPARAM(x, y)); }

void click(HWND w, int x, int y) {
    sendMouse(w, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    // The key flags tell the state after the event, so the release carries no MK_LBUTTON.
    sendMouse(w, WM_LBUTTONUP, x, y, 0);
}

// Input as the user makes it: SendInput moves the pointer and presses
// buttons and keys, and the system delivers each to the window under the
// pointer, the one holding the mouse or the one with the keyboard focus.
namespace real {

POINT onScreen(HWND window, int x, int y) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    return p;
}

// Sends one mouse event at a screen position. The position goes along with button and wheel events
// too, so a press does not depend on where an earlier step left the pointer.
void mouse(DWORD flags, POINT at, DWORD data = 0) {
    const LONGLONG cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    INPUT in{};
    in.type = INPUT_MOUSE;
    // Absolute coordinates divide the primary screen into 65536 parts, and the division here
    // rounds up so that the way back to pixels, which rounds down, hits the same pixel. On a
    // screen 1920 wide, x = 100 becomes 3414, and 3414 * 1920 / 65536 is 100.02; rounded down to
    // 3413 it would give 99.99 and so pixel 99.
    in.mi.dx = LONG((LONGLONG(at.x) * 65536 + cx - 1) / cx);
    in.mi.dy = LONG((LONGLONG(at.y) * 65536 + cy - 1) / cy);
    in.mi.mouseData = data;
    in.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof in);
    // SendInput only queues the event. Without this pump the editor, whose window belongs to this
    // thread, would not have handled it when the caller checks the result.
    kit::pump(30);
}
void moveTo(POINT at) { mouse(0, at); }
void press(POINT at) { mouse(MOUSEEVENTF_LEFTDOWN, at); }
void release(POINT at) { mouse(MOUSEEVENTF_LEFTUP, at); }
void click(POINT at) {
    press(at);
    release(at);
}
void rightClick(POINT at) {
    mouse(MOUSEEVENTF_RIGHTDOWN, at);
    mouse(MOUSEEVENTF_RIGHTUP, at);
}
// A turn towards the user is a negative delta. It passes through the unsigned mouseData field bit
// for bit, and the system reads it as signed again.
void wheel(POINT at, int delta) { mouse(MOUSEEVENTF_WHEEL, at, DWORD(delta)); }

// Press and release go in one SendInput call, so no other input can come between them. They reach
// whichever window has the keyboard focus, which is what the focus checks rely on.
void key(WORD vk) {
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = vk;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof in[0]);
    kit::pump(30);
}

// The host's window takes the keyboard, as after a click into it.
void focusHost(HWND host) {
    // Keystrokes from SendInput go to the foreground window's thread, and SetFocus then picks the
    // window within that thread; both are needed before a test sends keys.
    SetForegroundWindow(host);
    SetActiveWindow(host);
    SetFocus(host);
    kit::pump(30);
}

}  // namespace real

// The DLL's off-screen picture of the effect's present state.
std::vector<std::uint32_t> picture(AEffect* e) {
    // An empty result means that the effect refused to draw; differingPixels turns it into a
    // failure instead of comparing with a blank picture.
    std::vector<std::uint32_t> pixels(std::size_t(kWidth) * kHeight, 0);
    EditorPicture p{};
    p.size = sizeof p;
    p.width = kWidth;
    p.height = kHeight;
    // The stride counts pixels, not bytes, and equals the width, so the rows follow each other
    // without a gap.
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
    // Returns the number of differing pixels, or -1 when there is nothing to compare. With
    // hostIdles false, the window's own timer has to bring the change to the screen, which is what
    // the test without effEditIdle needs.
    if (hostIdles)
        dispatch(ed.effect, effEditIdle);
    // The picture shows the display as the next tick draws it: let one pass.
    kit::pump(140);
    // No messages are pumped from here until both pictures are taken, so no timer tick can change
    // the display between the off-screen drawing and the reading of the window.
    UpdateWindow(ed.window);
    const std::vector<std::uint32_t> expected = picture(ed.effect);
    const kit::Pixels shown = kit::readClient(ed.window);
    if (expected.empty() || shown.width != kWidth || shown.height != kHeight)
        return -1;
    std::vector<RECT> lists;
    for (int id : {1, 2}) {
        RECT r;
        GetWindowRect(GetDlgItem(ed.window, id), &r);
        // The rectangle is converted from screen to window coordinates as two points, its top left
        // and bottom right corners.
        MapWindowPoints(nullptr, ed.window, reinterpret_cast<POINT*>(&r), 2);
        lists.push_back(r);
    }
    int differ = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            bool inList = false;
            // The right and bottom edges lie just outside a rectangle, hence the strict
            // comparison; the first row and column past a list are compared again.
            for (const RECT& r : lists)
                inList |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            if (!inList && shown.at(x, y) != expected[std::size_t(y) * kWidth + x]) {
                // The count before the increment is 0 for the first mismatch only, so the reported
                // position is the topmost one, and the leftmost in its row.
                if (differ++ == 0 && firstX != nullptr) {
                    *firstX = x;
                    *firstY = y;
                }
            }
        }
    return differ;
}

// A result of -1 fails the check as well, as only 0 passes, but it comes without a position
// because no pixel was compared.
void checkPicture(const Editor& ed, const char* what, bool hostIdles = true) {
    int x = -1, y = -1;
    const int differ = differingPixels(ed, hostIdles, &x, &y);
    check(differ == 0, what, differ, 0);
    if (differ > 0)
        std::printf("  first difference at (%d, %d)\n", x, y);
}

// Spreads the values 1 to 60 evenly over 103 steps and cuts the fraction off: a threshold of 30
// gives 29 / 59 * 103 = 50.6, so row 118 + 50 = 168.
int handleRow(float threshold) { return kThresholdTop + int((double(threshold) - 1.0) / 59.0 * (kLargeTravel - 1.0)); }
// The value a drag ending on this row should set. It does not undo handleRow exactly: 30 sits on
// row 168, but row 168 stands for 1 + 50 / 103 * 59, about 29.64. The tests compare its result
// with ==, so a change in the arithmetic here can break them by the last bit.
float valueAtRow(int y) { return float(1.0 + double(y - kThresholdTop) / (kLargeTravel - 1.0) * 59.0); }

std::string listItem(HWND list, int k) {
    char text[64] = {};
    // CB_GETLBTEXT is given no buffer size, so an item's text must stay below 64 characters.
    SendMessageA(list, CB_GETLBTEXT, WPARAM(k), reinterpret_cast<LPARAM>(text));
    return text;
}

// Passed by address through the LPARAM of the enumeration callbacks, which have no other way to
// get the name looked for or to hand the count back.
struct WindowSearch {
    const char* name;
    int found;
};

BOOL CALLBACK countChild(HWND h, LPARAM p) {
    auto* s = reinterpret_cast<WindowSearch*>(p);
    char name[64] = {};
    GetClassNameA(h, name, sizeof name);
    // The whole name is compared, so a search for ComboBox leaves out the drop-down windows of the
    // lists, whose system class is ComboLBox. A comparison adds 1 or 0.
    s->found += std::strcmp(name, s->name) == 0;
    // TRUE keeps the enumeration going; FALSE would stop it at the first window.
    return TRUE;
}

BOOL CALLBACK countTopLevel(HWND top, LPARAM p) {
    DWORD pid = 0;
    GetWindowThreadProcessId(top, &pid);
    // EnumWindows goes over the whole desktop, so windows of other processes, such as another host
    // with the same plug-in, are left out here.
    if (pid != GetCurrentProcessId())
        return TRUE;
    countChild(top, p);
    // EnumChildWindows goes down through all levels, so the lists inside an editor window inside a
    // host window are counted as well. The top-level window itself is not among them and is
    // counted just before.
    EnumChildWindows(top, countChild, p);
    return TRUE;
}

// Windows of a class anywhere in this process, top-level or child.
int countWindows(const char* className) {
    WindowSearch search{className, 0};
    EnumWindows(countTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The lookup takes the module as well as the name, so a class of the same name registered by this
// program is not mistaken for the DLL's.
bool classRegistered(HMODULE dll, const char* name) {
    WNDCLASSA c;
    return GetClassInfoA(dll, name, &c) != FALSE;
}

DWORD registryLookAhead() {
    // The starting value is one that no look-ahead case expects, so an entry that is missing or of
    // another type does not pass for 0 ms.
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
    // The disabled bit is masked out because it follows the trigger source: checkLists sees the
    // filter list disabled while the trigger is not the own gate.
    KIT_EQ(GetWindowLongA(trigger, GWL_STYLE) & ~WS_DISABLED, 0x50000613, "the trigger list's styles");
    KIT_EQ(GetWindowLongA(filter, GWL_STYLE) & ~WS_DISABLED, 0x50000613, "the filter list's styles");
    RECT t;
    GetWindowRect(trigger, &t);
    MapWindowPoints(nullptr, ed.window, reinterpret_cast<POINT*>(&t), 2);
    check(t.left == 60 && t.top == 249 && t.right - t.left == 62, "the trigger list's box is at (60, 249), 62 wide");
    // Parameter 5 gives the effect's own gate, counted from 0, while the item texts count from 1:
    // item 0 reads Gate 1. The own gate's item reads internal instead, so the neighbouring item
    // checked below depends on which gate this instance got.
    const int own = int(rawValue(ed.effect, 5));
    KIT_EQ(SendMessageA(trigger, CB_GETCOUNT, 0, 0), 17, "the trigger list holds 17 items");
    kit::checkText(listItem(trigger, own), "internal", "the own gate's item reads internal");
    kit::checkText(listItem(trigger, own == 0 ? 1 : 0), own == 0 ? "Gate 2" : "Gate 1", "another gate's item");
    kit::checkText(listItem(trigger, 16), "-----", "item 16 is no trigger");
    KIT_EQ(SendMessageA(trigger, CB_GETCURSEL, 0, 0), int(rawValue(ed.effect, 4)),
           "the trigger list selects the trigger source");
    KIT_EQ(SendMessageA(filter, CB_GETCOUNT, 0, 0), 4, "the filter list holds four items");
    // The four texts are joined so that one comparison covers both their wording and their order.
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
    // Larger values lie further down, so a click 30 rows below the handle raises the threshold. It
    // is a single step of 1, not a jump to the row that was clicked.
    click(ed.window, kThresholdX, handleRow(t0) + 30);
    check(rawValue(e, 0) == t0 + 1.0f, "a click below the handle steps the threshold by 1", (long long)rawValue(e, 0),
          (long long)(t0 + 1));
    checkPicture(ed, "the fader's redraw matches the picture");
    // A drag: the handle follows the mouse with the left button held.
    const float t1 = rawValue(e, 0);
    const int from = handleRow(t1);
    sendMouse(ed.window, WM_LBUTTONDOWN, kThresholdX, from, MK_LBUTTON);
    // Four moves of 8 rows end at the release row, 32 below the start. The press is on the
    // handle's own row, so the final value is that of the row under the mouse.
    for (int k = 1; k <= 4; ++k)
        sendMouse(ed.window, WM_MOUSEMOVE, kThresholdX, from + 8 * k, MK_LBUTTON);
    sendMouse(ed.window, WM_LBUTTONUP, kThresholdX, from + 32, 0);
    check(rawValue(e, 0) == valueAtRow(from + 32), "a drag sets the threshold of the row it ends on");
    // The message still claims that the left button is down. It must change nothing, since a drag
    // begins with a press and not with the key flags of a move.
    sendMouse(ed.window, WM_MOUSEMOVE, kThresholdX, from + 60, MK_LBUTTON | MK_SHIFT);
    check(rawValue(e, 0) == valueAtRow(from + 32), "a move after the release drags nothing");
    checkPicture(ed, "after the drag the window matches the picture");

    // The softgate: a click three rows and more above the display's centre.
    click(ed.window, kSoftgateX, 137);
    // Both expected values fit a float exactly, so == is fair here. They also agree on one scale:
    // rows 137 and 14 are 123 apart, and 123 * 7.8125 is 960.9375, the difference between 992.1875
    // and 31.25.
    check(rawValue(e, 7) == 31.25f, "a softgate click at row 137 sets 31.25");
    click(ed.window, kSoftgateX, 14);
    check(rawValue(e, 7) == 992.1875f, "at row 14, 992.1875");
    checkPicture(ed, "after the softgate clicks the window matches the picture");

    // The release curve button three times comes back to where it was.
    const float c0 = rawValue(e, 8);
    for (int k = 1; k <= 3; ++k) {
        click(ed.window, kCurveX, kCurveY);
        // There are three curves, so from curve 1 the clicks give 2, 0 and 1. After the third the
        // parameter has its first value again.
        KIT_EQ(int(rawValue(e, 8)), (int(c0) + k) % 3, "each curve click takes the next curve");
        checkPicture(ed, "the curve button shows the curve's face");
    }
}

void checkLists(const Editor& ed) {
    AEffect* e = ed.effect;
    HWND trigger = GetDlgItem(ed.window, 1), filter = GetDlgItem(ed.window, 2);
    const int own = int(rawValue(e, 5));
    // CB_SETCURSEL changes the selection without telling the parent window, so the CBN_SELCHANGE
    // notification that a user's choice would cause is sent by hand. The idle call then gives the
    // editor the chance to bring its controls up to date.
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
    // Gate 4 or, if that is the own one, gate 5, so the choice is never the own gate; otherwise
    // the fall back to it would prove nothing.
    const int freeGate = own == 4 ? 5 : 4;
    choose(trigger, 1, freeGate);
    KIT_EQ(int(rawValue(e, 4)), own, "a gate no instance holds is refused: the own gate");
    KIT_EQ(SendMessageA(trigger, CB_GETCURSEL, 0, 0), own, "the list shows internal again");
    check(IsWindowEnabled(filter) != FALSE, "the filter list is enabled with the own trigger");
    choose(filter, 2, 2);
    KIT_EQ(int(rawValue(e, 9)), 2, "choosing mid sets trigger filter 2");
    checkPicture(ed, "after the list choices the window matches the picture");
}

// A press holds the mouse: the drag follows the pointer outside the
// window and ends where the button comes up, or when another window takes
// the mouse; a later press starts afresh.
void checkDragsEndWithTheirRelease(const Editor& ed) {
    AEffect* e = ed.effect;
    real::focusHost(ed.host);
    // setParameter takes the raw value divided by 1000, so this is a threshold of 30, whose handle
    // is on row 168.
    e->setParameter(e, 0, 30.0f / 1000.0f);
    dispatch(e, effEditIdle);
    kit::pump(30);
    const int row = handleRow(rawValue(e, 0));
    const POINT handle = real::onScreen(ed.window, kThresholdX, row);
    real::moveTo(handle);
    // Checks the conversion in mouse() on this screen first; if the pointer were a pixel off, the
    // row values expected below would fail for a reason that has nothing to do with the editor.
    POINT cursor{};
    GetCursorPos(&cursor);
    check(cursor.x == handle.x && cursor.y == handle.y, "the pointer goes where it is sent", cursor.x, handle.x);
    real::press(handle);
    // GetCapture reports on the calling thread only. It works here because the editor window was
    // made on this thread, when the test opened it.
    check(GetCapture() == ed.window, "a press on a fader holds the mouse for the editor window");
    real::moveTo({handle.x, handle.y + 20});
    // From row 168 to 188: 1 + 70 / 103 * 59, about 41.1.
    check(rawValue(e, 0) == valueAtRow(row + 20), "the real drag follows the pointer");
    RECT frame;
    GetWindowRect(ed.host, &frame);
    // Left of the host's frame and below it, so the moves arrive only while the editor holds the
    // mouse. The row is far past 221, and the value has to stop at 60.
    const POINT outside{frame.left - 80, frame.bottom + 60};
    real::moveTo(outside);
    KIT_EQ(rawValue(e, 0), 60.0f, "dragged out below the window, the threshold follows to its bottom");
    real::release(outside);
    check(GetCapture() == nullptr, "the release outside the window lets the mouse go");
    // The click that once moved the threshold: on the gate state display,
    // the button wobbling two rows before it comes up.
    const POINT gate = real::onScreen(ed.window, kSoftgateX, 137);
    real::press(gate);
    real::moveTo({gate.x, gate.y + 2});
    real::release({gate.x, gate.y + 2});
    KIT_EQ(rawValue(e, 0), 60.0f, "a later click with a wobble on the gate state display leaves the threshold");
    // The softgate keeps the value of the pressed row 137, not that of row 139 where the button
    // came up.
    check(rawValue(e, 7) == 31.25f, "and sets the softgate of its row");

    // Another window takes the mouse in the middle of a drag.
    const POINT top = real::onScreen(ed.window, kThresholdX, handleRow(60.0f));
    real::press(top);
    // Taking the capture makes the system tell the editor window that it has lost the mouse. The
    // release of the capture below matters as well: it lets the next move reach the editor again,
    // as the window under the pointer, with the button still held.
    SetCapture(ed.host);
    kit::pump(30);
    ReleaseCapture();
    // Had the drag survived, 40 rows up from row 221 would set about 37.1 instead of 60.
    real::moveTo({top.x, top.y - 40});
    KIT_EQ(rawValue(e, 0), 60.0f, "once another window took the mouse, moving with the button held drags nothing");
    real::release({top.x, top.y - 40});
    KIT_EQ(rawValue(e, 0), 60.0f, "nor does the release");
    checkPicture(ed, "after the real drags the window matches the picture");
}

void checkLookAhead(const Editor& ed) {
    AEffect* e = ed.effect;
    const struct {
        int command;
        // The order makes each delay differ from the one before and ends at 0 ms, so the registry
        // entry and the effect are left without look-ahead.
        DWORD ms;
    } cases[] = {{40004, 10}, {40003, 5}, {40002, 0}};
    // No initial delay above 0 equals -1, so the first case passes by its sign alone; the later
    // ones must also differ from the case before.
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
    // Stays false when the timer finds no menu window. The tests reset the whole record before
    // each request, as an earlier menu's reading would otherwise count for the new one.
    bool shown = false;
    int checked = 0;  // the checked look-ahead command
    int items = 0;
    RECT rect{};  // where the menu's window was
} menuReading;

void CALLBACK readAndEndMenu(HWND, UINT, UINT_PTR id, DWORD) {
    // A timer repeats until it is killed, and this one has to fire once. It belongs to no window,
    // so the id passed in is the one the system chose.
    KillTimer(nullptr, id);
    HWND menuWindow = kit::findTopLevel("#32768", nullptr);
    menuReading.shown = menuWindow != nullptr;
    if (menuWindow != nullptr) {
        GetWindowRect(menuWindow, &menuReading.rect);
        // The menu window is asked for its menu handle, as the test has no access to the one the
        // DLL loaded. #32768 is the system's class for popup menus.
        HMENU menu = reinterpret_cast<HMENU>(SendMessageA(menuWindow, MN_GETHMENU, 0, 0));
        menuReading.items = GetMenuItemCount(menu);
        for (int command : {40002, 40003, 40004})
            if (GetMenuState(menu, UINT(command), MF_BYCOMMAND) & MF_CHECKED)
                menuReading.checked = command;
    }
    // Ends the menu's own loop. Until then the SendMessageA or pump that led to the menu does not
    // return.
    EndMenu();
}

void checkContextMenu(const Editor& ed) {
    // Sets 5 ms first, because checkLookAhead ended at 0 ms and the check mark should be seen on a
    // command chosen here.
    PostMessageA(ed.window, WM_COMMAND, 40003, 0);
    kit::pump(30);
    POINT at{200, 100};
    ClientToScreen(ed.window, &at);
    menuReading = {};
    // The timer must be running before the request is sent: the call below comes back only after
    // the menu has closed, and the timer is what closes it.
    SetTimer(nullptr, 0, 200, readAndEndMenu);
    SendMessageA(ed.window, WM_CONTEXTMENU, WPARAM(ed.window), MAKELPARAM(at.x, at.y));
    kit::pump(30);
    check(menuReading.shown, "a right click inside the editor shows the popup menu");
    KIT_EQ(menuReading.items, 4, "its first popup: Look Ahead, a separator, Info and Help");
    KIT_EQ(menuReading.checked, 40003, "with 5 ms checked");

    // Back to 0 ms, the setting checkLookAhead left behind.
    PostMessageA(ed.window, WM_COMMAND, 40002, 0);
    kit::pump(30);
}

// Screen coordinates of a menu request are two signed 16-bit halves: a
// window on a monitor left of or above the primary one gets its menu too.
// A request from the keyboard (both halves 0xFFFF) shows none.
void checkMenuOnEveryMonitor(PluginEntry entry) {
    AEffect* e = entry(editorHost);
    const struct {
        int hostX, hostY;
        bool keyboard;
        const char* what;
    } cases[] = {
        {-700, 40, false, "a right click on a window left of the primary monitor shows the menu"},
        {300, -260, false, "one above the primary monitor too"},
        {-700, -260, false, "and left of and above it"},
        {620, 40, true, "a request from the keyboard shows no menu"},
    };
    // The effect stays while each case gets a new host window and editor, as the position of the
    // host's window is what is being tried.
    for (const auto& c : cases) {
        Editor ed = openEditor(e, c.hostX, c.hostY);
        const POINT at = real::onScreen(ed.window, 200, 100);
        if (!c.keyboard)
            check(at.x < 0 || at.y < 0, "the point lies off the primary monitor", at.x, at.y);
        menuReading = {};
        const UINT_PTR timer = SetTimer(nullptr, 0, 200, readAndEndMenu);
        // MAKELPARAM keeps the lower 16 bits of each coordinate: x = -500 travels as 0xFE0C, which
        // read without its sign would be 65036, far off to the right.
        SendMessageA(ed.window, WM_CONTEXTMENU, WPARAM(ed.window),
                     c.keyboard ? MAKELPARAM(0xFFFF, 0xFFFF) : MAKELPARAM(at.x, at.y));
        // Without a menu the request returns at once, so the pump has to outlast the timer's 200
        // ms for the reading to be made at all. With a menu, the timer has already fired inside
        // the menu's loop.
        kit::pump(c.keyboard ? 300 : 30);
        KillTimer(nullptr, timer);
        check(menuReading.shown != c.keyboard, c.what);
        dispatch(e, effEditClose);
        DestroyWindow(ed.host);
        kit::pump(30);
    }
    dispatch(e, effClose);
}

// Keys belong to the host: after a list's choice, or its closing without
// one, the keyboard focus is where it was before the click, so that End,
// Home and the arrows change nothing; the same after the context menu.
void checkListsGiveTheKeysBack(const Editor& ed) {
    AEffect* e = ed.effect;
    const int own = int(rawValue(e, 5));
    const struct {
        int id;
        int parameter;
        float before;  // the parameter's raw value first
        int item;      // the item chosen by mouse
        const char* what;
    } cases[] = {
        {2, 9, 0.0f, 2, "the filter list"},
        {1, 4, 16.0f, own, "the trigger list"},
    };
    for (const auto& c : cases) {
        // The starting value differs from the item to be chosen, so the check after the click
        // cannot pass by itself. The filter case comes first and needs its list enabled, which
        // holds as checkLists leaves the own trigger selected.
        e->setParameter(e, c.parameter, c.before / 1000.0f);
        if (c.id == 1)
            e->setParameter(e, 9, 0.0f);
        dispatch(e, effEditIdle);
        kit::pump(30);
        real::focusHost(ed.host);
        HWND list = GetDlgItem(ed.window, c.id);
        RECT box;
        GetWindowRect(list, &box);
        const POINT boxMiddle{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
        real::click(boxMiddle);
        // The dropped list is a window of its own, not a child of the editor window, so its handle
        // has to be asked for. The structure's size must be filled in before the call.
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        GetComboBoxInfo(list, &info);
        check(info.hwndList != nullptr && IsWindowVisible(info.hwndList), "a click on a list drops it");
        RECT item{};
        SendMessageA(info.hwndList, LB_GETITEMRECT, WPARAM(c.item), reinterpret_cast<LPARAM>(&item));
        // The item's rectangle is relative to the dropped list, while real clicks need screen
        // coordinates.
        MapWindowPoints(info.hwndList, nullptr, reinterpret_cast<POINT*>(&item), 2);
        real::click({(item.left + item.right) / 2, (item.top + item.bottom) / 2});
        KIT_EQ(int(rawValue(e, c.parameter)), c.item, c.what);
        check(GetFocus() == ed.host, "after a mouse choice the keys go back to the window that had them");
        // Were the focus still on the list, these keys would move its selection: End alone would
        // take the last item.
        for (WORD vk : {VK_END, VK_HOME, VK_DOWN, VK_UP, VK_NEXT})
            real::key(vk);
        KIT_EQ(int(rawValue(e, c.parameter)), c.item, "End, Home and the arrows change nothing");
        KIT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), c.item, "and the list still shows the choice");

        // The first click drops the list and the second closes it, with no item touched in
        // between.
        real::click(boxMiddle);
        real::click(boxMiddle);
        check(!IsWindowVisible(info.hwndList), "a second click on the box closes the dropped list");
        check(GetFocus() == ed.host, "closed without a choice, the keys go back too");
        real::key(VK_END);
        KIT_EQ(int(rawValue(e, c.parameter)), c.item, "and End changes nothing");
    }

    real::focusHost(ed.host);
    menuReading = {};
    // Started before the click because the menu may run its loop inside the click's own pump; the
    // longer pump afterwards covers the case that it comes up later.
    SetTimer(nullptr, 0, 200, readAndEndMenu);
    real::rightClick(real::onScreen(ed.window, 200, 100));
    kit::pump(300);
    check(menuReading.shown, "a real right click shows the context menu");
    check(GetFocus() == ed.host, "once the menu has closed, the keys go back to the host's window");
}

struct BoxReading {
    bool found = false;
    char text[256] = {};
};
// Runs on a thread of its own because the Info command does not return while its box is open, so
// the sending thread could not dismiss it.
DWORD WINAPI readAndDismissInfo(void* argument) {
    auto* r = static_cast<BoxReading*>(argument);
    HWND box = kit::findTopLevel("#32770", "Info", 5000);
    r->found = box != nullptr;
    if (box != nullptr) {
        // A system message box gives its text control the id 0xFFFF.
        GetDlgItemTextA(box, 0xFFFF, r->text, sizeof r->text);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    return 0;
}

void checkInfo(const Editor& ed) {
    BoxReading reading;
    HANDLE reader = CreateThread(nullptr, 0, readAndDismissInfo, &reading, 0, nullptr);
    SendMessageA(ed.window, WM_COMMAND, 40005, 0);
    // Ten seconds outlast the five that the reader spends looking for the box, so the reader has
    // ended before its result is read. The record lives on this stack and is shared without a
    // lock, which makes the wait necessary.
    WaitForSingleObject(reader, 10000);
    CloseHandle(reader);
    check(reading.found, "the Info box is found by its title");
    kit::checkText(reading.text, "Hushwarden version 2.3\n\nVST PlugIn Technology by Steinberg", "the Info text");
}

int scrollPosition(HWND h) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    // Only the position is asked for; the other members of the record stay 0.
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
    // The last position a scroll bar allows is the maximum less the page plus one: 120 - 34 + 1 =
    // 87.
    check(info.nMin == 0 && info.nMax == 120 && info.nPage == 34 && info.nPos == 0,
          "the scroll record: 0 to 120, a page of 34, at 0");
    kit::Pixels top = kit::readClient(help);
    KIT_EQ(top.at(top.width / 2, 60), 0xDCF2FFu, "the features heading band lies at rows 51 to 74");
    // The scroll steps of 8 lines are the help window's own, apart from the page of 34 in the
    // scroll record.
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

    // The wheel and the page keys, as the user turns and presses them.
    const POINT inside = real::onScreen(help, 150, 200);
    real::click(inside);
    check(GetFocus() == help, "a click into the help window gives it the keyboard");
    // Three lines stay in force if the system cannot be asked. The setting may also mean a whole
    // page per notch, a special value that is no line count, and then the expected step is the
    // window's 8 lines.
    UINT lines = 3;
    SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    const int notch = lines == WHEEL_PAGESCROLL ? 8 : int(lines);
    real::wheel(inside, -WHEEL_DELTA);
    KIT_EQ(scrollPosition(help), 8 + notch, "a wheel notch towards the user scrolls the system's lines down");
    real::wheel(inside, WHEEL_DELTA);
    KIT_EQ(scrollPosition(help), 8, "one away from the user scrolls them back up");
    real::key(VK_NEXT);
    KIT_EQ(scrollPosition(help), 16, "Page Down scrolls a page of 8 lines");
    real::key(VK_PRIOR);
    // Two pages up from 16: first to 8, then to 0.
    real::key(VK_PRIOR);
    KIT_EQ(scrollPosition(help), 0, "Page Up scrolls back, down to the top");
    real::key(VK_NEXT);
    KIT_EQ(scrollPosition(help), 8, "Page Down again");
    UpdateWindow(help);
    const kit::Pixels wheeled = kit::readClient(help);
    KIT_EQ(wheeled.at(wheeled.width / 2, 60), 0xFFFFFFu, "and the text shows scrolled");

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
    // Thread body that closes the effect away from the thread that made its windows. The effect
    // must not be used after it has run.
    auto* e = static_cast<AEffect*>(effect);
    dispatch(e, effClose);
    return 0;
}

// Each block makes its own effects and leaves no editor open. The window counts and class checks
// cover the whole process, so anything left over from one block would make a later one fail.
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
    // The host closes the editor in the middle of a press: its window, left
    // behind, still lets the mouse go at the release.
    // (Another editor stays open, so the last close does not destroy it.)
    {
        AEffect* other = entry(editorHost);
        Editor open = openEditor(other, 100, 500);
        AEffect* e = entry(editorHost);
        Editor ed = openEditor(e);
        const POINT handle = real::onScreen(ed.window, kThresholdX, handleRow(rawValue(e, 0)));
        real::press(handle);
        // The close comes between press and release, so the release reaches a window whose editor
        // is already gone and which still holds the mouse.
        dispatch(e, effEditClose);
        check(IsWindow(ed.window) != FALSE, "the closed editor's window stays with the host's");
        real::release({handle.x, handle.y + 30});
        check(GetCapture() == nullptr, "an editor closed during a press lets the mouse go at the release");
        DestroyWindow(ed.host);
        dispatch(e, effClose);
        dispatch(other, effEditClose);
        DestroyWindow(open.host);
        dispatch(other, effClose);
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
        // Neither openEditor nor the comparison below calls effEditIdle here, so only the window's
        // timer can have drawn the new threshold.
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
        // The first editor's close must not take anything shared with it, so the second is tried
        // with input as well as with drawing.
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
        // Windows can be destroyed only by the thread that made them, so this one has to keep
        // handling messages while the other closes the effect. The wait answers WAIT_OBJECT_0 + 1
        // when messages are there, and the loop ends once the thread has finished or nothing has
        // come for five seconds.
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
        // Only the press is sent, with no release, so each cycle closes the editor with a button
        // still down.
        SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kCurveX, kCurveY));
        dispatch(e, effEditIdle);
        kit::pump(0);
        dispatch(e, effEditClose);
        DestroyWindow(w);  // as a host that destroys its editor frame each time
        kit::pump(0);
    };
    // What is allocated once and kept shows up in these first cycles, so the counts taken after
    // them can be held to no growth at all.
    for (int k = 0; k < 5; ++k)
        cycle();
    const DWORD gdi0 = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const DWORD user0 = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    for (int k = 0; k < 200; ++k)
        cycle();
    // GetGuiResources answers 0 when it has no figures; the comparison would then mean nothing and
    // is left out.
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

// The effect deleted on another thread while the windows' thread waits for
// it and handles no message; then the host unloads the library before that
// thread gets back to its loop. The windows go once it does, and the
// library with the last of them. Last of all: it unloads the DLL.
void checkDeletedWhileTheWindowsThreadWaits(PluginEntry entry, HMODULE dll) {
    AEffect* e = entry(editorHost);
    Editor ed = openEditor(e);
    SendMessageA(ed.window, WM_COMMAND, 40006, 0);
    kit::pump(30);
    check(countWindows("HWHelp") == 1 && countWindows("ComboBox") == 2, "the editor and its help window are open");
    HANDLE thread = CreateThread(nullptr, 0, closeEffect, e, 0, nullptr);
    const DWORD start = GetTickCount();
    // This wait handles no messages, unlike the loop in checkHostBehaviours. Closing the effect
    // therefore has to come to an end without any answer from the windows' thread, and ten seconds
    // is the limit for it.
    const DWORD waited = WaitForSingleObject(thread, 10000);
    // The unsigned difference stays right even if the tick count wraps to 0 in between.
    const DWORD took = GetTickCount() - start;
    CloseHandle(thread);
    check(waited == WAIT_OBJECT_0, "the effect is deleted on another thread while this one waits for it");
    std::printf("note: deleting the effect took %lu ms while the windows' thread waited\n",
                static_cast<unsigned long>(took));
    // Gives back the host's hold on the library. That it is still loaded afterwards shows another
    // reference to it, and GetModuleHandleA adds none of its own, so asking does not disturb the
    // count.
    FreeLibrary(dll);
    check(GetModuleHandleA("hushwarden.dll") != nullptr,
          "unloaded by the host while windows of it wait for their thread, the library stays");
    const DWORD back = GetTickCount();
    // Pumping lets this thread handle what was left waiting for it. The limit of five seconds
    // makes a library that never unloads a failed check instead of an endless loop.
    while (GetModuleHandleA("hushwarden.dll") != nullptr && GetTickCount() - back < 5000)
        kit::pump(20);
    KIT_EQ(countWindows("Hushwarden2"), 0, "back in its loop, the thread destroys the editor window");
    KIT_EQ(countWindows("ComboBox"), 0, "its lists");
    KIT_EQ(countWindows("HWHelp"), 0, "and the help window");
    check(GetModuleHandleA("hushwarden.dll") == nullptr, "and the library unloads after the last of them");
    check(!classRegistered(dll, "Hushwarden2") && !classRegistered(dll, "HWHelp"), "leaving no class behind");
    check(IsWindow(ed.host) != FALSE, "the host's window stays");
    DestroyWindow(ed.host);
}

}  // namespace

// The first half runs on one effect and one editor, and its checks build on each other's state:
// checkListsGiveTheKeysBack needs the trigger that checkLists leaves. That editor is closed before
// the rest, which checks that no editor window or class remains. After the last call neither the
// entry nor the module may be used.
void runEditorWindowTests(PluginEntry entry, HMODULE dll) {
    AEffect* e = entry(editorHost);
    check(e != nullptr, "the DLL makes an effect");
    if (e == nullptr)
        return;
    // Block size in value, sample rate in the float argument, given before the editor opens as a
    // host would do it.
    dispatch(e, effSetBlockSizeAndSampleRate, 0, 512, nullptr, 44100);
    Editor ed = openEditor(e);
    // Without an editor window the checks below would send their messages to a null handle, so the
    // run stops here with one clear failure.
    if (ed.window == nullptr) {
        check(false, "the editor opens a window");
        dispatch(e, effClose);
        return;
    }
    check(classRegistered(dll, "Hushwarden2"), "the editor class is registered from the DLL's module");
    checkOpenWindowAndLists(ed);
    checkMouse(ed);
    checkDragsEndWithTheirRelease(ed);
    checkLists(ed);
    checkListsGiveTheKeysBack(ed);
    checkLookAhead(ed);
    checkContextMenu(ed);
    checkInfo(ed);
    checkHelp(ed);
    dispatch(e, effEditClose);
    DestroyWindow(ed.host);
    dispatch(e, effClose);
    checkHostBehaviours(entry, dll);
    checkCycles(entry, dll);
    checkMenuOnEveryMonitor(entry);
    checkDeletedWhileTheWindowsThreadWaits(entry, dll);
}
