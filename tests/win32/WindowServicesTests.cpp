// The Win32 window services on their own, in real windows: classes, the
// child window and its paint, direct drawing, the tick, the lists and their
// owner drawing, the menu, the message box, the help-like top-level window
// with its scroll bar, and nothing left behind after many cycles.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/EditorWindows.h"
#include "editor/HelpWindow.h"
#include "platform/win32/Win32ModuleHold.h"
#include "platform/win32/Win32WindowServices.h"
#include "tests/win32/WindowTestKit.h"

using kit::check;

namespace {

// One instance serves all the checks in turn. The classes that checkClasses acquires stay
// registered on it until runWindowServicesTests releases them, so the window checks in between
// depend on checkClasses having run first.
Win32WindowServices services;

// The font is made on first use and then shared. draw() and drawListItem() both use it, so the
// picture in the window and the one drawn for comparison have the same glyphs.
const Font& testFont() {
    static Font font;
    if (!font.valid())
        font.create(14, 5);
    return font;
}

// A handler that paints a fixed picture and records what it hears.
struct RecordingHandler : WindowHandler {
    std::vector<Rect> paints;
    std::vector<int> timers;
    std::vector<int> commands;
    std::vector<int> selections;
    // Flat list with two entries per call, the request and then the thumb position, so two scroll
    // messages leave four numbers.
    std::vector<int> scrolls;
    std::vector<ListItemDrawing> items;
    // Runs parallel to items: index k in both vectors belongs to the same drawListItem call, so
    // they must be filled together. checkLists clears items alone, but only while itemLists is
    // still empty or where it no longer reads itemLists.
    std::vector<int> itemLists;
    int downs = 0, moves = 0, ups = 0, destroyedCalls = 0;
    int lastX = 0, lastY = 0;
    unsigned lastKeys = 0;
    int menuX = -1, menuY = -1;
    WindowServices* menuServices = nullptr;

    // The picture: four coloured quarters and a line of text.
    static void draw(Surface& s) {
        // Static, so a check can draw the same picture into a Surface of its own and compare. The
        // halves round down: at 362 x 283 the split is at x = 181 and y = 141, which gives the
        // lower quarters 142 rows and the upper ones 141.
        const int w = s.width(), h = s.height();
        s.fillRect({0, 0, w / 2, h / 2}, {200, 30, 30});
        s.fillRect({w / 2, 0, w, h / 2}, {30, 200, 30});
        s.fillRect({0, h / 2, w / 2, h}, {30, 30, 200});
        s.fillRect({w / 2, h / 2, w, h}, {240, 240, 240});
        // Drawn last, over the two upper quarters. Points left of x = 10 or below y = 40 stay
        // plain colour, which checkTopLevel relies on when it samples (5, 45).
        s.drawText("Window services", {10, 10, w - 10, 40}, testFont(), TextStyle{{255, 255, 255}}, textLeft);
    }
    // Records the invalid rectangle but redraws the whole picture, so the target's content does
    // not depend on which part was invalid.
    void paint(Surface& target, const Rect& invalid) override {
        paints.push_back(invalid);
        draw(target);
    }
    // The three mouse methods share lastX, lastY and lastKeys, so a check must read them before it
    // sends the next mouse message. The counters tell which kind arrived.
    void mouseDown(int x, int y, unsigned keys) override { ++downs, lastX = x, lastY = y, lastKeys = keys; }
    void mouseMove(int x, int y, unsigned keys) override { ++moves, lastX = x, lastY = y, lastKeys = keys; }
    void mouseUp(int x, int y, unsigned keys) override { ++ups, lastX = x, lastY = y, lastKeys = keys; }
    void contextMenu(int x, int y) override { menuX = x, menuY = y; }
    void timer(int id) override { timers.push_back(id); }
    void command(int id) override { commands.push_back(id); }
    void listSelectionChanged(int id) override { selections.push_back(id); }
    // Every call is recorded, also one with a negative item, for which nothing is drawn. Code that
    // counts drawn items therefore has to skip negative ones itself.
    void drawListItem(int listId, const ListItemDrawing& d) override {
        items.push_back(d);
        itemLists.push_back(listId);
        if (d.item < 0)
            return;
        const Colour back = d.highlighted ? Colour{0, 100, 0} : Colour{0, 0, 0};
        // The 14 matches the size testFont() is created with and centres the text: an item from y
        // = 20 to y = 40 puts it at (20 + 40 - 14) / 2 = 23. The opaque ground has to fill all of
        // itemRect, because checkLists samples its colour near the right edge, past the word.
        d.surface->drawTextOpaqueClipped("item", 6, (d.itemRect.top + d.itemRect.bottom - 14) / 2, d.itemRect,
                                         testFont(), {255, 255, 255}, back);
    }
    void scroll(int request, int thumb) override {
        scrolls.push_back(request);
        scrolls.push_back(thumb);
    }
    void destroyed() override { ++destroyedCalls; }
};

// The buffer starts zeroed, so a failed GetClassNameA gives an empty string, which then shows up
// as a plain mismatch in the comparison.
std::string className(HWND h) {
    char name[64] = {};
    GetClassNameA(h, name, sizeof name);
    return name;
}

// Acquires both window kinds and leaves them acquired for the checks that follow; the matching
// releases are in runWindowServicesTests.
void checkClasses() {
    check(services.acquireWindowKind(editorWindowKind), "the editor class registers");
    check(services.acquireWindowKind(helpWindowKind), "the help class registers");
    WNDCLASSA c{};
    const HINSTANCE module = GetModuleHandleA(nullptr);
    check(GetClassInfoA(module, "Hushwarden2", &c) != FALSE, "Hushwarden2 is registered from this module");
    KIT_EQ(c.style, 0u, "the editor class has class style 0");
    // A class may name a system colour in place of a brush: the colour's index plus one, cast to
    // HBRUSH. No GDI object exists for it, so the editor class adds nothing to the brush count.
    check(c.hbrBackground == reinterpret_cast<HBRUSH>(COLOR_WINDOWFRAME + 1),
          "the editor class's background is the window frame colour");
    // System cursors and icons are shared, so loading one again gives the same handle and
    // comparing handles is enough. The question icon below is compared the same way.
    check(c.hCursor == LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)), "the editor class has the arrow");
    KIT_EQ(c.cbClsExtra + c.cbWndExtra, 0, "the editor class has no extra bytes");
    check(GetClassInfoA(module, "HWHelp", &c) != FALSE, "HWHelp is registered");
    check(c.hIcon == LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_QUESTION)),
          "the help class has the question icon");
    // Unlike the editor class, this one holds a real brush, whose handle says nothing about its
    // colour. GetObjectA reads back the style and colour to compare.
    LOGBRUSH brush{};
    GetObjectA(c.hbrBackground, sizeof brush, &brush);
    check(brush.lbStyle == BS_SOLID && brush.lbColor == RGB(255, 255, 255), "the help class's page brush is white");
}

// Takes one child window through its whole life. The steps build on each other: the block drawn
// through the canvas is looked for again after the handler is removed, and the press count from
// the mouse step shows that the silenced window calls nothing.
void checkChildWindow() {
    HWND host = kit::createHostWindow(400, 320);
    RecordingHandler handler;
    KIT_EQ(services.createChildWindow(editorWindowKind, reinterpret_cast<void*>(0x1234), 362, 283, &handler), 0u,
           "a parent that is no window gives no child");
    const WindowHandle child = services.createChildWindow(editorWindowKind, host, 362, 283, &handler);
    HWND hwnd = reinterpret_cast<HWND>(child);
    check(child != 0, "the child window is made");
    check(FindWindowExA(host, nullptr, "Hushwarden2", nullptr) == hwnd, "the child is found by its class");
    RECT r;
    GetClientRect(hwnd, &r);
    check(r.right == 362 && r.bottom == 283, "the child's client area is 362 x 283");
    GetWindowRect(hwnd, &r);
    // GetWindowRect answers in screen coordinates, so the host's client origin is converted to the
    // screen before the two are compared.
    POINT origin{0, 0};
    ClientToScreen(host, &origin);
    check(r.left == origin.x && r.top == origin.y, "the child sits at the parent's origin");
    KIT_EQ(GetWindowLongPtrA(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&handler),
           "the handler is in the window's pointer-sized user data");
    KIT_EQ(GetWindowLongA(hwnd, GWL_STYLE) & (WS_CHILD | WS_VISIBLE | WS_POPUP), LONG(WS_CHILD | WS_VISIBLE),
           "the child is a visible child window");

    // The first paint covers the whole window; what the screen shows is
    // what the handler drew into the back buffer.
    UpdateWindow(hwnd);
    // UpdateWindow has already sent the paint directly to the window procedure; the pump handles
    // whatever else creating and showing the window has left in the queue.
    kit::pump(30);
    check(!handler.paints.empty() && handler.paints.front() == Rect{0, 0, 362, 283}, "the first paint is whole");
    Surface expected(362, 283);
    RecordingHandler::draw(expected);
    kit::Pixels shown = kit::readClient(hwnd);
    // Mismatches are summed so that the 362 x 283 = 102446 pixels make one check, and a failure
    // reports how many differ.
    int differ = 0;
    for (int y = 0; y < 283; ++y)
        for (int x = 0; x < 362; ++x)
            differ += shown.at(x, y) != expected.pixel(x, y);
    KIT_EQ(differ, 0, "the window shows the handler's picture pixel for pixel, text included");

    // Invalidation reaches the handler as the invalid rectangle.
    handler.paints.clear();
    services.invalidate(child, {10, 20, 50, 60});
    UpdateWindow(hwnd);
    check(handler.paints.size() == 1 && handler.paints[0] == Rect{10, 20, 50, 60},
          "a partial invalidation is painted as that rectangle");

    // Direct drawing through the canvas reaches the screen at endDraw.
    WindowCanvas* canvas = services.canvas(child);
    check(canvas != nullptr && canvas->alive(), "the live window has a canvas");
    if (canvas != nullptr) {
        // beginDraw may give null, as it does further down once the surfaces are released, so its
        // result is tested before drawing and the same surface is handed back to endDraw.
        Surface* s = canvas->beginDraw();
        check(s != nullptr && s->width() == 362 && s->height() == 283, "the canvas surface has the client size");
        if (s != nullptr) {
            s->fillRect({100, 100, 140, 120}, {1, 2, 3});
            canvas->endDraw(s);
        }
        shown = kit::readClient(hwnd);
        // Pixels are packed as 0xRRGGBB, so {1, 2, 3} reads as 0x010203. Point (120, 110) lies
        // inside the block; x = 99 is the column just left of its edge at 100 and must still show
        // the handler's picture.
        KIT_EQ(shown.at(120, 110), 0x010203u, "what is drawn on the canvas is on the screen");
        KIT_EQ(shown.at(99, 110), expected.pixel(99, 110), "and nothing beside it changed");
    }

    // Mouse messages arrive in client coordinates, signed, with the keys.
    SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(30, 40));
    check(handler.downs == 1 && handler.lastX == 30 && handler.lastY == 40 &&
              handler.lastKeys == (keyLeftButton | keyShift),
          "a press arrives with its point and keys");
    // Each coordinate travels in 16 bits: -5 becomes 0xFFFB and 0xFFF0 stands for -16. Read as
    // unsigned they would arrive as 65531 and 65520, which is what a drag past the left or top
    // edge would produce.
    SendMessageA(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-5, 0xFFF0));
    check(handler.moves == 1 && handler.lastX == -5 && handler.lastY == -16, "move coordinates are signed");
    SendMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(31, 41));
    check(handler.ups == 1 && handler.lastKeys == 0, "a release arrives");
    // Both halves 0xFFFF is how Windows reports a context menu asked for from the keyboard, with
    // no mouse position. It has to reach the handler as (-1, -1), not as (65535, 65535).
    SendMessageA(hwnd, WM_CONTEXTMENU, WPARAM(hwnd), MAKELPARAM(0xFFFF, 0xFFFF));
    check(handler.menuX == -1 && handler.menuY == -1, "a keyboard context menu arrives as (-1, -1)", handler.menuX,
          handler.menuY);
    // Context menu positions are screen coordinates, which are negative on a monitor left of or
    // above the primary one, so the sign matters here too.
    SendMessageA(hwnd, WM_CONTEXTMENU, WPARAM(hwnd), MAKELPARAM(-300, -20));
    check(handler.menuX == -300 && handler.menuY == -20, "menu coordinates are signed", handler.menuX, handler.menuY);
    // A zero lParam and a zero high word mark a menu command, as opposed to a control's
    // notification. The id 40005 is above 32767, so taking the low word as a signed 16-bit number
    // would turn it into -25531.
    SendMessageA(hwnd, WM_COMMAND, 40005, 0);
    check(handler.commands.size() == 1 && handler.commands[0] == 40005, "a menu command arrives");

    // The tick: the timer posts WM_USER + 5 with both arguments 0 and the
    // window procedure turns it into timer(1), about every 125 ms.
    check(services.startTimer(child, 1, 125), "the timer starts");
    KIT_EQ(Win32WindowServices::counts().timers, 1, "one timer runs");
    int ticks = 0, zeroArguments = 0;
    // The callback counts the tick messages that the pump takes from the queue. Posted messages
    // reach the window procedure through this pump, so the handler must have heard the same
    // number. 700 ms at 125 ms gives 5 whole periods; 3 to 7 allows for scheduling.
    kit::pump(700, [&](const MSG& m) {
        if (m.hwnd == hwnd && m.message == WM_USER + 5) {
            ++ticks;
            zeroArguments += m.wParam == 0 && m.lParam == 0;
        }
    });
    check(ticks >= 3 && ticks <= 7, "about eight ticks a second", ticks, 5);
    KIT_EQ(zeroArguments, ticks, "every tick carries 0, 0");
    KIT_EQ(int(handler.timers.size()), ticks, "every tick reaches the handler");
    check(!handler.timers.empty() && handler.timers[0] == 1, "as timer 1");
    services.stopTimer(child, 1);
    // A tick posted before the timer stopped may still be in the queue. It is delivered first and
    // the count taken after it, so the 300 ms that follow, more than two periods, must add
    // nothing.
    kit::pump(0);
    const std::size_t stopped = handler.timers.size();
    kit::pump(300);
    KIT_EQ(handler.timers.size(), stopped, "a stopped timer ticks no more");

    // setHandler points the messages elsewhere; null silences the window,
    // which keeps showing what was last drawn.
    services.setHandler(child, nullptr);
    SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    KIT_EQ(handler.downs, 1, "a window without a handler calls nothing");
    // The count is taken after the handler is removed, and then the whole window is invalidated
    // with erasing on. The picture that remains includes the canvas block, which the handler's own
    // paint never draws.
    const std::size_t paintsBefore = handler.paints.size();
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
    KIT_EQ(handler.paints.size(), paintsBefore, "nor paints");
    KIT_EQ(kit::readClient(hwnd).at(120, 110), 0x010203u, "and its last picture stays on the screen");
    // With its surfaces released it shows the class background and draws nothing.
    check(services.isWindowOfKind(editorWindowKind, child), "the child is an editor window of these services");
    // No InvalidateRect is called here, and UpdateWindow sends a paint only if part of the window
    // is invalid, so the check relies on releaseSurfaces to have the window repainted.
    services.releaseSurfaces(child);
    UpdateWindow(hwnd);
    const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    // COLORREF keeps red in the lowest byte, while Pixels keeps it in the highest. The bytes are
    // therefore reordered: RGB(1, 2, 3) is 0x030201 as a COLORREF and becomes 0x010203.
    const std::uint32_t background = std::uint32_t(GetRValue(frame)) << 16 | GetGValue(frame) << 8 | GetBValue(frame);
    KIT_EQ(kit::readClient(hwnd).at(120, 110), background, "a window whose surfaces went shows the class background");
    check(services.canvas(child) != nullptr && services.canvas(child)->beginDraw() == nullptr,
          "and its canvas gives no surface");
    // The handler is put back so that it can hear destroyed() when the host goes.
    services.setHandler(child, &handler);

    // The host destroying its frame destroys the child; the handler hears it once.
    DestroyWindow(host);
    KIT_EQ(handler.destroyedCalls, 1, "the handler hears destroyed() once");
    check(!services.isWindow(child), "the child is gone with the host");
    check(services.canvas(child) == nullptr, "a dead window has no canvas");
    // The handle is now stale. These calls have to do nothing on it, since an editor may still
    // hold its handle after the host has destroyed the window.
    services.invalidate(child, {});
    services.destroyWindow(child);
    check(services.clientRect(child).empty(), "a dead handle is harmless");
    KIT_EQ(Win32WindowServices::counts().windows, 0, "no window record is left");
    KIT_EQ(Win32WindowServices::counts().timers, 0, "no timer is counted");
}

void checkLists() {
    HWND host = kit::createHostWindow(400, 320);
    RecordingHandler handler;
    const WindowHandle child = services.createChildWindow(editorWindowKind, host, 362, 283, &handler);
    HWND hwnd = reinterpret_cast<HWND>(child);
    // The last argument is the height with the list dropped, not that of the closed box; the check
    // on the dropped list below measures the 298 from the top of the box.
    const WindowHandle trigger = services.createDropList(child, 1, 60, 249, 62, 298);
    const WindowHandle filter = services.createDropList(child, 2, 120, 249, 47, 90);
    check(trigger != 0 && filter != 0, "both lists are made");
    HWND t = GetDlgItem(hwnd, 1);
    check(t == reinterpret_cast<HWND>(trigger) && GetDlgItem(hwnd, 2) == reinterpret_cast<HWND>(filter),
          "the lists are found by their ids");
    kit::checkText(className(t), "ComboBox", "a list is the system's COMBOBOX");
    // Child and visible, plus the combo box bits: 0x003 drop-down list, 0x010 owner drawn with
    // fixed item height, 0x200 keeps the strings, 0x400 no rounding to whole items. The third lets
    // listItemText read texts back from an owner-drawn list, and the last lets the dropped list be
    // exactly 298 high.
    KIT_EQ(GetWindowLongA(t, GWL_STYLE), 0x50000613, "the list's styles are 0x50000613");
    KIT_EQ(GetWindowLongA(t, GWL_EXSTYLE) & ~WS_EX_NOPARENTNOTIFY, 0, "no extended style");
    char text[16] = {};
    GetWindowTextA(t, text, sizeof text);
    RECT r;
    GetWindowRect(t, &r);
    // A RECT is laid out as two POINTs, so mapping 2 points converts both corners from the screen
    // to the child's client area.
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
    check(r.left == 60 && r.top == 249 && r.right - r.left == 62, "the list's box is at (60, 249), 62 wide");
    // Kept in screen coordinates, because the dropped list is a window of its own and is measured
    // against this top edge later.
    RECT box;
    GetWindowRect(t, &box);
    std::printf("closed list box %ld x %ld\n", box.right - box.left, box.bottom - box.top);
    KIT_EQ(SendMessageA(t, CB_GETITEMHEIGHT, 0, 0), Win32WindowServices::kListItemHeight, "item height");

    for (const char* item : {"all", "high", "mid", "low"})
        services.listAddItem(filter, item);
    KIT_EQ(services.listCount(filter), 4, "four items");
    char item[8];
    KIT_EQ(services.listItemText(filter, 1, item, sizeof item), 4, "item 1's length");
    kit::checkText(std::string(item), "high", "item 1's text");
    // A 3-byte buffer holds "lo" and the terminator, but the answer is still 3, the full length of
    // "low". A caller sees that the text was cut when the answer is not less than the buffer size.
    // A missing item answers -1, which keeps it apart from an empty text.
    KIT_EQ(services.listItemText(filter, 3, item, 3), 3, "a cut text still answers its length");
    kit::checkText(std::string(item), "lo", "cut to the buffer");
    KIT_EQ(services.listItemText(filter, 4, item, sizeof item), -1, "no item 4");
    KIT_EQ(services.listSelection(filter), -1, "nothing selected at first");
    services.listSelect(filter, 2);
    KIT_EQ(SendMessageA(reinterpret_cast<HWND>(filter), CB_GETCURSEL, 0, 0), 2, "listSelect sets the selection");
    // Setting the selection by message sends no CBN_SELCHANGE, so code that fills or restores a
    // list does not hear its own change as a user's choice.
    check(handler.selections.empty(), "without notifying");

    // A user's choice: the selection changes and the owner hears CBN_SELCHANGE.
    // The trigger list's 17 items, the own gate (1) "internal".
    for (int k = 0; k < 16; ++k) {
        const std::string item = k == 1 ? "internal" : "Gate " + std::to_string(k + 1);
        SendMessageA(t, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    SendMessageA(t, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("-----"));
    SendMessageA(t, CB_SETCURSEL, 1, 0);
    // CB_SETCURSEL above is silent, so the notification that a user's choice would cause is sent
    // by hand: the list's id in the low word, the code in the high word and the list's window in
    // lParam.
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(t));
    check(handler.selections.size() == 1 && handler.selections[0] == 1, "the owner hears the change of list 1");
    KIT_EQ(services.listSelection(trigger), 1, "and reads the new selection");
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(1, CBN_DROPDOWN), reinterpret_cast<LPARAM>(t));
    KIT_EQ(handler.selections.size(), 1u, "other notifications are not selections");

    // Owner drawing: the closed box's field is drawn by the handler through
    // ExtTextOut into an off-screen DIB and shown in the list's box.
    handler.items.clear();
    // The repaint is forced here so that the recorded drawings belong to the closed box with item
    // 1 selected and not to an earlier state.
    InvalidateRect(t, nullptr, TRUE);
    UpdateWindow(t);
    kit::pump(30);
    bool fieldDrawn = false;
    for (std::size_t k = 0; k < handler.items.size(); ++k)
        fieldDrawn |= handler.itemLists[k] == 1 && handler.items[k].item == 1;
    check(fieldDrawn, "the closed box's field is owner drawn with the selected item");
    services.listEnable(filter, false);
    check(!IsWindowEnabled(reinterpret_cast<HWND>(filter)), "a list is disabled");
    services.listEnable(filter, true);

    // Dropped: each item is drawn, the selection highlighted.
    handler.items.clear();
    SendMessageA(t, CB_SHOWDROPDOWN, TRUE, 0);
    kit::pump(100);
    // drawnItems counts drawing calls, so an item drawn twice counts twice, and highlighted keeps
    // the last item drawn with the highlight. It starts at -1 so that no highlight at all cannot
    // pass for an item.
    int drawnItems = 0, highlighted = -1;
    for (const ListItemDrawing& d : handler.items) {
        if (d.item >= 0)
            ++drawnItems;
        if (d.highlighted)
            highlighted = d.item;
    }
    check(drawnItems >= 2, "the dropped list's items are owner drawn", drawnItems, 2);
    KIT_EQ(highlighted, 1, "the selected item is drawn highlighted");
    // The dropped part of a combo box is a separate window and not inside the child, so it is
    // looked for among the top-level windows by its system class.
    HWND dropped = kit::findTopLevel("ComboLBox", nullptr);
    if (dropped != nullptr) {
        RECT d;
        GetWindowRect(dropped, &d);
        KIT_EQ(d.bottom - box.top, 298, "17 items fill the dropped list to 298 pixels below the box's top");
        kit::Pixels p = kit::readClient(dropped);
        // Item 1's cell: the highlight's green fills it past the text.
        const int itemH = Win32WindowServices::kListItemHeight;
        // The list may have scrolled when it dropped, so the row counts from the first visible
        // item: with top index 0, item 1 starts one item height down, with top index 1 it starts
        // at 0. Half an item height then reaches the middle of the cell.
        const int row = (1 - int(SendMessageA(t, CB_GETTOPINDEX, 0, 0))) * itemH;
        KIT_EQ(p.at(p.width - 6, row + itemH / 2), 0x006400u, "the highlighted item's ground is (0, 100, 0)");
        KIT_EQ(p.at(p.width - 6, row + itemH + itemH / 2), 0x000000u, "the next item's ground is black");
    } else {
        check(false, "the dropped list is on the screen");
    }
    SendMessageA(t, CB_SHOWDROPDOWN, FALSE, 0);
    kit::pump(30);

    services.listClear(filter);
    KIT_EQ(services.listCount(filter), 0, "a cleared list is empty");
    services.destroyWindow(trigger);
    check(!services.isWindow(trigger), "a list is destroyed on its own");
    KIT_EQ(services.listCount(trigger), 0, "a dead list counts nothing");
    KIT_EQ(services.listSelection(trigger), -1, "and selects nothing");
    // No result to check: the step passes if adding to a destroyed list simply returns.
    services.listAddItem(trigger, "x");
    // The window keeps a plain pointer to the handler, which lives on this function's stack. The
    // host, and the child with it, must go before the function returns.
    DestroyWindow(host);
}

// The tree is stored flat, in order. A submenu entry's last number says how many of the following
// entries belong to it, so the 3 puts the three "ms" commands under "Look Ahead" and leaves four
// entries at the top level of the popup.
const MenuItem kMenu[] = {
    {MenuItem::submenu, "Look Ahead", 0, 3}, {MenuItem::command, "0 ms", 40002, 0},
    {MenuItem::command, "5 ms", 40003, 0},   {MenuItem::command, "10 ms", 40004, 0},
    {MenuItem::separator, nullptr, 0, 0},    {MenuItem::command, "Info", 40005, 0},
    {MenuItem::command, "Help", 40006, 0},
};

// While the menu is shown: find it, then choose its last item ("Help")
// with the keyboard, as a user would.
HWND shownMenu = nullptr;
// Runs inside the menu's own message loop, the one place on this thread where code can act while
// trackPopupMenu blocks. It kills its timer first so that the keys are sent once. With nothing
// selected yet, Up wraps round to the last item and Return chooses it.
void CALLBACK chooseFromMenu(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    shownMenu = kit::findTopLevel("#32768", nullptr);
    HWND target = shownMenu != nullptr ? shownMenu : GetFocus();
    PostMessageA(target, WM_KEYDOWN, VK_UP, 0);
    PostMessageA(target, WM_KEYDOWN, VK_RETURN, 0);
}

void checkMenu() {
    HWND host = kit::createHostWindow(400, 320);
    RecordingHandler handler;
    const WindowHandle child = services.createChildWindow(editorWindowKind, host, 362, 283, &handler);
    const MenuHandle menu = services.createPopupMenu(kMenu, 7);
    check(menu != 0, "the menu is made");
    KIT_EQ(Win32WindowServices::counts().menus, 1, "one menu is counted");
    // The handle from createPopupMenu is an outer menu that contains the popup at position 0, so
    // menu checks have to go one level down first.
    HMENU popup = GetSubMenu(reinterpret_cast<HMENU>(menu), 0);
    KIT_EQ(GetMenuItemCount(popup), 4, "the popup has Look Ahead, a separator, Info and Help");
    char text[32] = {};
    GetMenuStringA(popup, 40006, text, sizeof text, MF_BYCOMMAND);
    kit::checkText(std::string(text), "Help", "item 40006 is Help");
    HMENU look = GetSubMenu(popup, 0);
    KIT_EQ(GetMenuItemID(look, 2), 40004u, "Look Ahead's third item is 40004");
    // The command is found by id through the outer handle, although it sits two levels below it,
    // in the "Look Ahead" submenu.
    services.checkMenuItem(menu, 40003, true);
    check(services.menuItemChecked(menu, 40003) && !services.menuItemChecked(menu, 40002), "5 ms is checked");
    services.checkMenuItem(menu, 40003, false);
    check(!services.menuItemChecked(menu, 40003), "and unchecked");

    // A different structure is built from the items instead of the resource.
    const MenuItem other[] = {{MenuItem::command, "Only", 7, 0}};
    const MenuHandle built = services.createPopupMenu(other, 1);
    HMENU builtPopup = GetSubMenu(reinterpret_cast<HMENU>(built), 0);
    check(builtPopup != nullptr && GetMenuItemCount(builtPopup) == 1 && GetMenuItemID(builtPopup, 0) == 7,
          "a menu without a matching resource is built from the items");
    services.destroyMenu(built);

    // Shown and chosen from: the command reaches the owner's handler.
    SetTimer(nullptr, 0, 150, chooseFromMenu);
    POINT at{100, 100};
    // The menu is placed in screen coordinates, so the client point (100, 100) is converted first.
    ClientToScreen(reinterpret_cast<HWND>(child), &at);
    services.trackPopupMenu(menu, child, at.x, at.y);
    // The chosen command can arrive as a posted message after the menu has closed, so the queue is
    // emptied before the handler's list is read.
    kit::pump(50);
    check(shownMenu != nullptr, "the popup menu is on the screen while tracked");
    check(handler.commands.size() == 1 && handler.commands[0] == 40006, "the chosen Help reaches the owner",
          handler.commands.empty() ? 0 : handler.commands[0], 40006);

    services.destroyMenu(menu);
    KIT_EQ(Win32WindowServices::counts().menus, 0, "no menu is left");
    services.checkMenuItem(menu, 40003, true);
    check(!services.menuItemChecked(menu, 40003), "a destroyed menu answers nothing");
    DestroyWindow(host);
}

// From another thread: the box found by its title, read, and dismissed.
struct BoxReading {
    bool found = false;
    bool icon = false;
    char text[256] = {};
};
DWORD WINAPI readAndDismissBox(void* argument) {
    auto* r = static_cast<BoxReading*>(argument);
    // The thread starts before the box is opened, so the box may not exist yet when the search
    // begins.
    HWND box = kit::findTopLevel("#32770", "Info", 5000);
    r->found = box != nullptr;
    if (!r->found)
        return 0;
    // The message text of a system message box is in a static control with the id 0xFFFF.
    GetDlgItemTextA(box, 0xFFFF, r->text, sizeof r->text);
    // The box's icon control shows the system's information icon.
    const HICON information = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_INFORMATION));
    for (HWND c = GetWindow(box, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
        if ((GetWindowLongA(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            r->icon |= reinterpret_cast<HICON>(SendMessageA(c, STM_GETICON, 0, 0)) == information;
    // Comes after all the reading, since OK destroys the box and its controls. It also lets the
    // messageBox call on the other thread return.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    return 0;
}

void checkMessageBox() {
    HWND host = kit::createHostWindow(400, 320);
    RecordingHandler handler;
    const WindowHandle child = services.createChildWindow(editorWindowKind, host, 362, 283, &handler);
    BoxReading reading;
    // The reader has to be running before messageBox is called, because that call blocks this
    // thread until the box is dismissed.
    HANDLE reader = CreateThread(nullptr, 0, readAndDismissBox, &reading, 0, nullptr);
    services.messageBox(child, "Info", "Line one\n\nLine three");
    WaitForSingleObject(reader, 10000);
    CloseHandle(reader);
    const std::string seenText = reading.text;
    const bool found = reading.found, seenIcon = reading.icon;
    check(found, "the message box is found by its title");
    kit::checkText(seenText, "Line one\n\nLine three", "its text is read from another thread");
    check(seenIcon, "it shows the information icon");
    DestroyWindow(host);
}

void checkTopLevel() {
    HWND host = kit::createHostWindow(400, 320);
    RecordingHandler childHandler, handler;
    const WindowHandle child = services.createChildWindow(editorWindowKind, host, 362, 283, &childHandler);
    const WindowHandle help = services.createTopLevelWindow(helpWindowKind, child, "Hushwarden Help", 360, 484,
                                                            &handler);
    HWND h = reinterpret_cast<HWND>(help);
    check(help != 0, "the top-level window is made");
    check(kit::findTopLevel("HWHelp", "Hushwarden Help") == h, "found by class and title");
    RECT r;
    GetWindowRect(h, &r);
    check(r.right - r.left == 360 && r.bottom - r.top == 484, "its outer size is 360 x 484", r.right - r.left,
          r.bottom - r.top);
    const LONG style = GetWindowLongA(h, GWL_STYLE);
    KIT_EQ(style & 0x10EA0000, 0x10EA0000, "visible, caption, system menu, minimise box, scroll bar");
    KIT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME | WS_CHILD), 0, "no maximise box, no sizing frame");
    check((GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0, "its own taskbar button");
    // The child was passed as the owner, but a child window cannot own another: Windows takes its
    // top-level ancestor, here the host.
    check(GetWindow(h, GW_OWNER) == host, "owned by the host's top-level window");
    RECT c;
    GetClientRect(h, &c);
    // The outer width minus both frame edges and the bar. With a 3-pixel frame and a 17-pixel bar,
    // for example, 360 - 6 - 17 leaves 337.
    KIT_EQ(c.right, 360 - 2 * GetSystemMetrics(SM_CXFIXEDFRAME) - GetSystemMetrics(SM_CXVSCROLL),
           "the scroll bar takes its width from the client area");
    KIT_EQ(Win32WindowServices::counts().windows, 2, "the child and the top-level window are counted");

    services.setScrollBar(help, 0, 120, 34, 0);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(h, SB_VERT, &info);
    check(info.nMin == 0 && info.nMax == 120 && info.nPage == 34 && info.nPos == 0, "the scroll record is set");
    // 87 is the furthest position this range allows: maximum minus page plus one, 120 - 34 + 1.
    // Windows would pull a larger value back to it, so this also tests the end of the range.
    services.setScrollBar(help, 0, 120, 34, 87);
    GetScrollInfo(h, SB_VERT, &info);
    KIT_EQ(info.nPos, 87, "the position moves");
    // The thumb position is in the message's high word, so the line-down request brings 0 and the
    // thumb drag 42. The handler's flat list then holds the two pairs compared below.
    SendMessageA(h, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    SendMessageA(h, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 42), 0);
    check(handler.scrolls == std::vector<int>({scrollLineDown, 0, scrollThumbTrack, 42}),
          "scroll requests arrive with the thumb position");

    // Its text goes through GDI's DrawText into the back buffer.
    UpdateWindow(h);
    kit::pump(30);
    kit::Pixels p = kit::readClient(h);
    // (5, 45) is in the upper left quarter, left of the text and below it, so it shows the plain
    // {200, 30, 30}, which is 0xC81E1E.
    KIT_EQ(p.at(5, 45), 0xC81E1Eu, "the top-level window shows what its handler painted");

    ShowWindow(h, SW_MINIMIZE);
    kit::pump(30);
    services.restoreAndActivate(help);
    kit::pump(30);
    check(!IsIconic(h), "restoreAndActivate un-minimises");
    // Posted, as the close box leads to the same message, and handled by the pump below. The host
    // still exists, so the window goes through its own close and not through its owner's
    // destruction.
    PostMessageA(h, WM_CLOSE, 0, 0);
    kit::pump(50);
    check(!services.isWindow(help), "the close box destroys it");
    KIT_EQ(handler.destroyedCalls, 1, "its handler hears destroyed()");
    DestroyWindow(host);
}

// Many editor-like windows opened and closed: nothing grows.
void checkNoGrowth() {
    auto gdi = [] { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); };
    auto user = [] { return GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS); };
    HWND host = kit::createHostWindow(400, 320);
    // One editor's life in short. The list and the running timer are left for the child's
    // destruction to clean up, so a leak there shows in the counts. The handler belongs to the
    // cycle, so the child is destroyed before the lambda ends.
    auto cycle = [&] {
        RecordingHandler handler;
        const WindowHandle child = services.createChildWindow(editorWindowKind, host, 362, 283, &handler);
        const WindowHandle list = services.createDropList(child, 1, 60, 249, 62, 298);
        services.listAddItem(list, "internal");
        services.listSelect(list, 0);
        const MenuHandle menu = services.createPopupMenu(kMenu, 7);
        services.startTimer(child, 1, 125);
        UpdateWindow(reinterpret_cast<HWND>(child));
        UpdateWindow(reinterpret_cast<HWND>(list));
        if (WindowCanvas* c = services.canvas(child))
            c->endDraw(c->beginDraw());
        services.destroyMenu(menu);
        services.destroyWindow(child);
        kit::pump(0);
    };
    // Objects that are created once and then kept, by the backend or the system, appear in these
    // first cycles and so belong to the baseline instead of looking like growth.
    for (int k = 0; k < 5; ++k)
        cycle();
    const DWORD gdi0 = gdi(), user0 = user();
    const Win32WindowServices::Counts counts0 = Win32WindowServices::counts();
    for (int k = 0; k < 200; ++k)
        cycle();
    if (gdi0 == 0 && user0 == 0) {
        std::printf("note: GetGuiResources answers 0 here; the backend's own counts decide\n");
    } else {
        // Not more than the baseline, instead of equal, since the system may free objects of its
        // own meanwhile. The backend's own counts further down have to match exactly.
        check(gdi() <= gdi0, "200 cycles leave no GDI object behind", gdi(), gdi0);
        check(user() <= user0, "200 cycles leave no USER object behind", user(), user0);
    }
    check(Win32WindowServices::counts() == counts0, "the backend's own counts are back where they were");
    DestroyWindow(host);
}

// An effect deleted on another thread than the user interface's closes its
// editor from there: the calls arrive on that thread, and the windows go
// on their own thread while it keeps pumping.
struct OtherThreadClose {
    WindowHandle child;
    WindowHandle list;
};
DWORD WINAPI closeFromOtherThread(void* argument) {
    auto* c = static_cast<OtherThreadClose*>(argument);
    // The handler goes first, so that nothing after it can call into an editor being deleted.
    // Windows lets only the creating thread destroy a window, so destroyWindow has to get the work
    // done there, and checkCloseFromOtherThread must keep pumping.
    services.setHandler(c->child, nullptr);
    services.stopTimer(c->child, 1);
    services.destroyWindow(c->list);
    services.destroyWindow(c->child);
    return 0;
}

void checkCloseFromOtherThread() {
    HWND host = kit::createHostWindow(400, 320);
    RecordingHandler handler;
    OtherThreadClose c{services.createChildWindow(editorWindowKind, host, 362, 283, &handler), 0};
    // Filled in after the struct is built, since the list needs the child as its parent. Both must
    // be set before the thread starts, as it reads them.
    c.list = services.createDropList(c.child, 1, 60, 249, 62, 298);
    services.startTimer(c.child, 1, 125);
    HANDLE thread = CreateThread(nullptr, 0, closeFromOtherThread, &c, 0, nullptr);
    // A result of WAIT_OBJECT_0 + 1 means messages are waiting, so they are handled and the wait
    // begins again; the thread's end or 5 seconds without either ends the loop. A plain wait on
    // the thread would hold up the messages its calls depend on.
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, 5000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1)
        kit::pump(0);
    CloseHandle(thread);
    // Longer than one 125 ms period, so a timer that had survived would have had time to tick.
    kit::pump(200);
    check(!services.isWindow(c.child) && !services.isWindow(c.list), "windows closed from another thread are gone");
    KIT_EQ(handler.destroyedCalls, 0, "a window without its handler calls nothing as it goes");
    KIT_EQ(handler.timers.size(), 0u, "nor ticks");
    const Win32WindowServices::Counts counts = Win32WindowServices::counts();
    check(counts.windows == 0 && counts.timers == 0, "no window record or timer is left");
    DestroyWindow(host);
}

// A class unregistered while a window of it lives (a host that keeps its
// window after the last editor closed) goes once that window has gone.
void checkClassesOutlivedByWindows() {
    RecordingHandler handler, helpHandler;
    // Acquired afresh, because runWindowServicesTests has given both kinds back by now. The
    // releases below therefore bring the use to zero while windows of both classes still exist.
    services.acquireWindowKind(editorWindowKind);
    services.acquireWindowKind(helpWindowKind);
    HWND host = kit::createHostWindow(400, 320);
    const WindowHandle child = services.createChildWindow(editorWindowKind, host, 362, 283, &handler);
    const WindowHandle help = services.createTopLevelWindow(helpWindowKind, child, "Hushwarden Help", 360, 484,
                                                            &helpHandler);
    services.releaseWindowKind(editorWindowKind);
    services.releaseWindowKind(helpWindowKind);
    KIT_EQ(Win32WindowServices::counts().classes, 2, "classes in use stay while their windows live");
    // One and not two: the editor class uses a system colour and the help class alone owns a
    // brush.
    KIT_EQ(Win32WindowServices::counts().brushes, 1, "and the page brush with the help class");
    KIT_EQ(win32::heldModuleReferences(), 1, "windows of ours hold one reference on the module");
    // Takes both windows at once: the child as part of the host, the help window because the host
    // owns it.
    DestroyWindow(host);
    // The last window of ours gone, a helper thread removes the classes
    // before it lets the module go.
    const DWORD start = GetTickCount();
    // The removal happens on another thread, so its end has to be waited for, up to 5 seconds. The
    // unsigned subtraction stays right if the tick count wraps: from 0xFFFFFF00 to 0x100 gives
    // 0x200, or 512 ms.
    while ((Win32WindowServices::counts().classes != 0 || win32::heldModuleReferences() != 0) &&
           GetTickCount() - start < 5000)
        kit::pump(10);
    KIT_EQ(win32::heldModuleReferences(), 0, "the reference goes after the last of them");
    services.destroyWindow(help);
    const Win32WindowServices::Counts counts = Win32WindowServices::counts();
    KIT_EQ(counts.classes, 0, "both classes go after the last window of theirs");
    KIT_EQ(counts.brushes, 0, "the page brush goes with its class");
    KIT_EQ(counts.windows, 0, "no window record is left");
}

}  // namespace

// The order matters: checkClasses acquires the kinds that the window checks use, and the two
// releases here balance it. The class counts can be checked at once because those checks leave no
// window alive. checkClassesOutlivedByWindows comes last, since its expected counts assume that no
// class is registered beforehand.
void runWindowServicesTests() {
    checkClasses();
    checkChildWindow();
    checkLists();
    checkMenu();
    checkMessageBox();
    checkTopLevel();
    checkNoGrowth();
    checkCloseFromOtherThread();
    services.releaseWindowKind(editorWindowKind);
    services.releaseWindowKind(helpWindowKind);
    const Win32WindowServices::Counts counts = Win32WindowServices::counts();
    KIT_EQ(counts.classes, 0, "both classes are unregistered at the end");
    KIT_EQ(counts.brushes, 0, "the page brush is deleted with its class");
    checkClassesOutlivedByWindows();
}
