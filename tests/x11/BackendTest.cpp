// The X11 window services on a real server, driven by a test host: the
// child of the host's window id, paint and expose, input through XTest,
// the timer, lists, menus, the message box, the top-level window with its
// scroll bar, and windows that go away under the backend.
#include <cstdlib>
#include <thread>

#include "editor/EditorWindows.h"
#include "platform/widgets/DropListPopup.h"
#include "platform/widgets/PopupMenuView.h"
#include "platform/widgets/ScrollBarView.h"
#include "tests/x11/X11Fixture.h"

namespace {

// X keysyms, the form in which host->key sends a key press to the server.
constexpr unsigned kReturn = 0xff0d;
constexpr unsigned kEscape = 0xff1b;

// Exact comparison with no tolerance. The sizes are compared first, so the loops read no pixel
// outside either surface.
bool samePixels(const Surface& a, const Surface& b) {
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

// The last field of a submenu entry counts the entries after it that belong to the submenu, here
// indices 1 to 3. In the top menu those three are skipped, so its entries 0 to 3 are "Look Ahead",
// the separator, "Info" and "Help", at indices 0, 4, 5 and 6. The tests use both numberings.
const MenuItem kMenu[] = {
    {MenuItem::submenu, "Look Ahead", 0, 3}, {MenuItem::command, "0 ms", 40002, 0},
    {MenuItem::command, "5 ms", 40003, 0},   {MenuItem::command, "10 ms", 40004, 0},
    {MenuItem::separator, nullptr, 0, 0},    {MenuItem::command, "Info", 40005, 0},
    {MenuItem::command, "Help", 40006, 0},
};

}  // namespace

// Gives a test one open editor child in the host's frame. Input is sent through the host in root
// coordinates, built from originX and originY, and results are read back either from the server
// (host->read) or from what the handler recorded. The handler is called while the test thread
// waits or sleeps, so its fields are read and changed inside a UiTurn.
class X11ChildTest : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        // The window keeps calling this handler until it is destroyed, so the handler has to
        // outlive it.
        window = services().createChildWindow(editorWindowKind, asParent(frame), 362, 283, &handler);
        ASSERT_NE(window, 0u);
        child = childOf(frame);
        ASSERT_NE(child, 0u);
        // Mapping takes effect on the server some time after the create call returns. Clicks sent
        // before the child is viewable would land on whatever lies under it.
        ASSERT_TRUE(xtest::waitFor([&] { return host->viewable(child); }));
        host->rootOrigin(child, originX, originY);
    }

    // Also runs after tests in which the window has already gone, where destroying the stale
    // handle does nothing. The window has to end here, before the handler member is destroyed.
    void TearDown() override {
        services().destroyWindow(window);
        X11Test::TearDown();
    }

    // One attempt, meant to be polled through waitFor: a failed read or a picture that is not
    // finished counts as "not yet". The server is read before the turn is taken, so the window can
    // go on painting during the read.
    bool showsPattern() {
        Surface seen, expected(362, 283);
        if (!host->read(child, seen))
            return false;
        {
            UiTurn turn;
            for (int y = 0; y < 283; ++y)
                for (int x = 0; x < 362; ++x)
                    expected.row(y)[x] = handler.patternAt(x, y);
        }
        return samePixels(seen, expected);
    }

    RecordingHandler handler;
    WindowHandle window = 0;
    xcb_window_t child = 0;
    int originX = 0, originY = 0;
};

// Checks the child's place and size on the server as well as through the services, then its pixels
// twice.
TEST_F(X11ChildTest, IsAChildOfTheHostsWindowAtItsOriginAndShowsWhatItsHandlerPaints) {
    const auto g = host->geometry(child);
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);
    EXPECT_EQ(g.width, 362);
    EXPECT_EQ(g.height, 283);
    EXPECT_EQ(services().clientRect(window), (Rect{0, 0, 362, 283}));
    EXPECT_TRUE(xtest::waitFor([&] { return showsPattern(); }));

    // An expose (the server clears the window first) repaints through the handler.
    {
        // With the new seed the pixels already on the server no longer match, so the second wait
        // can succeed only after a fresh paint.
        UiTurn turn;
        handler.seed = 0x99;
    }
    host->expose(child);
    EXPECT_TRUE(xtest::waitFor([&] { return showsPattern(); }));
}

// Draws through the canvas outside any paint and shows that the pixels arrive while the paint
// count stays put.
TEST_F(X11ChildTest, DrawingOnTheCanvasReachesTheServerWithoutAPaint) {
    // The first paint has to be over before paints is noted, or it would be counted as one caused
    // by the drawing.
    ASSERT_TRUE(xtest::waitFor([&] { return showsPattern(); }));
    int paintsBefore;
    {
        // The count and the drawing share one turn, so no paint can come between them.
        UiTurn turn;
        paintsBefore = handler.paints;
        WindowCanvas* canvas = services().canvas(window);
        ASSERT_NE(canvas, nullptr);
        EXPECT_TRUE(canvas->alive());
        Surface* s = canvas->beginDraw();
        ASSERT_NE(s, nullptr);
        s->fillRect({30, 40, 49, 74}, {200, 10, 10});
        canvas->endDraw(s);
    }
    // Right and bottom edges are exclusive: the rectangle is 49 - 30 = 19 wide and 74 - 40 = 34
    // high, and (18, 33) is its last pixel in the coordinates of the piece read.
    EXPECT_TRUE(xtest::waitFor([&] {
        Surface seen;
        return host->read(child, {30, 40, 49, 74}, seen) && seen.colourAt(0, 0) == Colour{200, 10, 10} &&
               seen.colourAt(18, 33) == Colour{200, 10, 10};
    }));
    // (49, 74) is the first pixel diagonally past the filled corner. It must still show the
    // handler's pattern, which proves that the update did not spill over its edges.
    Surface edge;
    ASSERT_TRUE(host->read(child, {49, 74, 50, 75}, edge));
    UiTurn turn;
    EXPECT_EQ(edge.pixel(0, 0), handler.patternAt(49, 74));
    EXPECT_EQ(handler.paints, paintsBefore);
}

// Sends a left click, a left drag and a right click, then compares the whole recorded sequence in
// order.
TEST_F(X11ChildTest, MouseMessagesArriveInClientCoordinatesWithTheKeyState) {
    host->click(originX + 100, originY + 50);
    EXPECT_TRUE(eventually([&] { return handler.count("up") == 1; }));
    host->moveTo(originX + 30, originY + 40);
    host->press(1);
    host->moveTo(originX + 35, originY + 60);
    host->release(1);
    host->click(originX + 200, originY + 100, 3);
    // The context event is the last one expected, so once it is there the earlier ones have been
    // recorded too.
    ASSERT_TRUE(eventually([&] { return handler.count("context") == 1; }));

    UiTurn turn;
    std::vector<std::string> seen;
    // Moves with no button held are left out, since how many of them arrive depends on how the
    // pointer travels. The move during the drag has keys 1 and is kept.
    for (const auto& e : handler.events)
        if (e.what != "move" || e.keys != 0)
            seen.push_back(e.what + " " + std::to_string(e.a) + "," + std::to_string(e.b) + " " +
                           std::to_string(e.keys));
    // Keys is 1 while the left button is down and already 0 in the release. Mouse positions are
    // relative to the child: the drag to originX + 35, originY + 60 is reported as 35,60. The
    // context event is the exception and carries root coordinates.
    const std::vector<std::string> expected = {
        "down 100,50 1", "up 100,50 0",
        "down 30,40 1",  "move 35,60 1",
        "up 35,60 0",    "context " + std::to_string(originX + 200) + "," + std::to_string(originY + 100) + " 0"};
    EXPECT_EQ(seen, expected);
}

// The test thread just sleeps while the ticks are counted, so they have to come without any help
// from the host.
TEST_F(X11ChildTest, TimerTicksEightTimesASecondWithNoHostCallsAndStops) {
    ASSERT_TRUE(services().startTimer(window, 1, 125));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    {
        UiTurn turn;
        EXPECT_GE(handler.ticks, 6);  // 8 a second, less a late one on a loaded machine
        // A 125 ms period gives 8 ticks in 1000 ms; the ninth is allowed for a sleep that
        // overruns.
        EXPECT_LE(handler.ticks, 9);
        EXPECT_EQ(handler.lastTimer, 1);
        // Stopping the timer and clearing the count in the same turn leaves no gap in which a last
        // tick could be counted.
        services().stopTimer(window, 1);
        handler.ticks = 0;
    }
    // 300 ms is more than two periods, enough for a timer that still ran to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    UiTurn turn;
    EXPECT_EQ(handler.ticks, 0);
}

// The host destroys the parent, and the server takes our child with it without asking. The backend
// has to notice this, tell the handler once and forget the window.
TEST_F(X11ChildTest, HostDestroyingItsWindowFirstEndsOursQuietly) {
    // A 10 ms timer keeps ticks coming due while the window disappears.
    ASSERT_TRUE(services().startTimer(window, 1, 10));
    WindowCanvas* canvas = services().canvas(window);
    host->destroyWindow(frame);
    ASSERT_TRUE(eventually([&] { return handler.destroyedCalls == 1; }));
    UiTurn turn;
    EXPECT_FALSE(services().isWindow(window));
    EXPECT_EQ(services().canvas(window), nullptr);
    (void)canvas;
    // Every call on the gone window does nothing.
    services().invalidate(window, {});
    // The handle is stale by now. The count checked below stays at 1, so destroying again sends no
    // second notice.
    services().destroyWindow(window);
    services().setFocus(window);
    EXPECT_EQ(handler.destroyedCalls, 1);
    EXPECT_EQ(x11::state().windows, 0);
}

// A child may differ from its parent in visual and depth. The server does not accept such a window
// with attributes inherited from the parent, so this covers a 32-bit parent as well as the
// fixture's ordinary frame.
TEST_F(X11Test, ChildOfAParentWithAnotherVisualShowsItsPixels) {
    const xcb_window_t argb = host->makeArgbWindow(400, 300);
    if (argb == 0)
        GTEST_SKIP() << "the server has no 32-bit visual";
    RecordingHandler handler;
    const WindowHandle w = services().createChildWindow(editorWindowKind, asParent(argb), 362, 283, &handler);
    ASSERT_NE(w, 0u);
    ASSERT_EQ(host->children(argb).size(), 1u);
    const xcb_window_t child = host->children(argb)[0];
    // The first and the last pixel, (0, 0) and (361, 282), stand for the whole picture: a wrong
    // depth or row length would upset at least the far one.
    EXPECT_TRUE(xtest::waitFor([&] {
        Surface seen;
        if (!host->read(child, seen))
            return false;
        UiTurn turn;
        return seen.pixel(0, 0) == handler.patternAt(0, 0) && seen.pixel(361, 282) == handler.patternAt(361, 282);
    }));
    // Our child goes before its parent, so it ends through our own call and not through the
    // host's.
    services().destroyWindow(w);
    host->destroyWindow(argb);
}

// A create that cannot work must return 0 and leave nothing behind: no window counted and no call
// to the handler.
TEST_F(X11Test, NoChildForAParentThatIsNoWindow) {
    const xcb_window_t gone = host->makeWindow(10, 10);
    host->destroyWindow(gone);
    RecordingHandler handler;
    // Gives up the hold taken by the fixture, so the valid frame is refused purely for want of the
    // window kind. It is taken again below so that the later refusals are due to the parent alone.
    services().releaseWindowKind(editorWindowKind);
    EXPECT_EQ(services().createChildWindow(editorWindowKind, asParent(frame), 362, 283, &handler), 0u)
        << "made without the class";
    ASSERT_TRUE(services().acquireWindowKind(editorWindowKind));
    // In turn: no parent, a window already destroyed, an id that names no window here, and two
    // values wider than an X id. The value with bit 40 set would turn into 1 if it were cut to 32
    // bits, so it has to be refused before any narrowing.
    for (std::uintptr_t parent : {std::uintptr_t(0), std::uintptr_t(gone), std::uintptr_t(0x1234567),
                                  std::uintptr_t(1) << 40 | 1, ~std::uintptr_t(0)})
        EXPECT_EQ(services().createChildWindow(editorWindowKind, reinterpret_cast<void*>(parent), 362, 283, &handler),
                  0u)
            << parent;
    EXPECT_EQ(handler.destroyedCalls, 0);
    EXPECT_EQ(x11::state().windows, 0);
    // The backend still works afterwards.
    const WindowHandle w = services().createChildWindow(editorWindowKind, asParent(frame), 362, 283, &handler);
    EXPECT_NE(w, 0u);
    services().destroyWindow(w);
}

// Follows one list through its closed picture, a choice by mouse, a repeated choice, a click
// outside, the keyboard and the disabled state. The steps build on each other: the selection goes
// from 0 to 2 and then to 3, and the "list" count from 0 to 2.
TEST_F(X11ChildTest, DropListDropsChoosesAndClosesOnAClickOutside) {
    const WindowHandle list = services().createDropList(window, 2, 120, 249, 47, 90);
    ASSERT_NE(list, 0u);
    for (const char* item : {"all", "high", "mid", "low"})
        services().listAddItem(list, item);
    services().listSelect(list, 0);
    EXPECT_EQ(services().listCount(list), 4);
    char text[8];
    // Returns the length of the text without its terminator, 4 for "high", which fits the 8 bytes
    // given.
    EXPECT_EQ(services().listItemText(list, 1, text, sizeof text), 4);
    EXPECT_STREQ(text, "high");

    // The closed box: frame and button, then the owner's field.
    xcb_window_t box = 0;
    // The list is the one child of the editor window, so the last id seen is its box.
    for (xcb_window_t w : host->children(child))
        box = w;
    ASSERT_NE(box, 0u);
    const auto g = host->geometry(box);
    // The closed box is 20 high, from 249 to 269. The height of 90 passed at creation does not
    // show in it.
    EXPECT_EQ((Rect{g.x, g.y, g.x + g.width, g.y + g.height}), (Rect{120, 249, 167, 269}));
    // Built in the order the real box is drawn: the widget's frame and button first, then the item
    // field that the owner paints, a dark fill with a 4 x 4 white mark set 2 pixels in.
    Surface expected(47, 20);
    widgets::DropListBox::draw(expected, 47, 20, true);
    const Rect field = widgets::DropListBox::fieldRect(47, 20);
    expected.fillRect(field, {0, 0, 42});
    expected.fillRect(rectAt(field.left + 2, field.top + 2, 4, 4), {255, 255, 255});
    EXPECT_TRUE(xtest::waitFor([&] {
        Surface seen;
        return host->read(box, seen) && samePixels(seen, expected);
    }));

    const int boxX = originX + 120, boxY = originY + 249;
    // Clicks the closed box and waits for the popup and for the keyboard grab. A key sent before
    // the grab is in place would not reach the list.
    auto drop = [&] {
        host->click(boxX + 20, boxY + 10);
        return xtest::waitFor([&] { return host->popups().size() == 1 && host->keyboardGrabbed(); });
    };
    ASSERT_TRUE(drop());
    const xcb_window_t popup = host->popups()[0];
    int px = 0, py = 0;
    host->rootOrigin(popup, px, py);
    EXPECT_EQ(px, boxX);
    // The popup hangs directly below the 20-pixel box.
    EXPECT_EQ(py, boxY + 20);
    EXPECT_EQ(host->geometry(popup).width, 47);
    // Four rows, plus one pixel of border at the top and one at the bottom.
    EXPECT_EQ(host->geometry(popup).height, 4 * widgets::DropListPopup::kItemHeight + 2);

    // An item chosen: the list closes and the owner hears of the change.
    host->click(px + 10, py + 1 + 2 * 16 + 8);
    ASSERT_TRUE(xtest::waitFor([&] { return host->popups().empty(); }));
    // The click was 1 + 2 * 16 + 8 = 41 pixels down: past the border and two 16-pixel rows, in the
    // middle of row 2, "mid".
    EXPECT_TRUE(eventually([&] { return handler.count("list") == 1; }));
    EXPECT_EQ(services().listSelection(list), 2);

    // The same item again: no change to tell.
    ASSERT_TRUE(drop());
    host->click(px + 10, py + 1 + 2 * 16 + 8);
    ASSERT_TRUE(xtest::waitFor([&] { return host->popups().empty(); }));
    // A click outside closes it, choosing nothing.
    ASSERT_TRUE(drop());
    host->click(originX + 5, originY + 5);
    ASSERT_TRUE(xtest::waitFor([&] { return host->popups().empty(); }));
    {
        UiTurn turn;
        // Still 1 after two more openings: neither choosing the selected item again nor closing
        // from outside counts as a change.
        EXPECT_EQ(handler.count("list"), 1);
        EXPECT_EQ(handler.count("down"), 0);  // the closing click went to the list
        EXPECT_EQ(services().listSelection(list), 2);
    }

    // The keyboard while it is dropped: Escape closes it, Down and Return choose the next item.
    ASSERT_TRUE(drop());
    host->key(kEscape);
    ASSERT_TRUE(xtest::waitFor([&] { return host->popups().empty(); }));
    ASSERT_TRUE(drop());
    // Down starts from the current selection, so it moves from 2 to 3 and Return takes "low".
    host->key(0xff54);  // Down
    host->key(kReturn);
    ASSERT_TRUE(xtest::waitFor([&] { return host->popups().empty(); }));
    EXPECT_TRUE(eventually([&] { return handler.count("list") == 2; }));
    EXPECT_EQ(services().listSelection(list), 3);

    // A disabled list does not drop.
    services().listEnable(list, false);
    host->click(boxX + 20, boxY + 10);
    // A popup that must not appear cannot be waited for, so it is given 100 ms in which it would
    // have shown up.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(host->popups().empty());
}

// Finds its targets with PopupMenuView objects laid out like the menus on the screen, so pointer
// positions and expected pixels follow the widget's own geometry.
TEST_F(X11ChildTest, PopupMenuOpensItsSubmenuShowsTheCheckAndSendsTheChosenCommand) {
    const MenuHandle menu = services().createPopupMenu(kMenu, 7);
    ASSERT_NE(menu, 0u);
    // The check mark belongs to the command id, not to a position in the menu.
    services().checkMenuItem(menu, 40003, true);
    EXPECT_TRUE(services().menuItemChecked(menu, 40003));
    EXPECT_FALSE(services().menuItemChecked(menu, 40002));

    Font font;
    // The font decides the size of the entries. It has to match the one the menus on the screen
    // use, or the positions computed below would miss.
    ASSERT_TRUE(font.create(14, 5));
    // The arguments after the items are the first index and the count: the top view spans all
    // seven, the other one the three submenu entries from index 1.
    const widgets::PopupMenuView top(kMenu, 0, 7, font), sub(kMenu, 1, 3, font);
    const int mx = originX + 100, my = originY + 60;
    services().trackPopupMenu(menu, window, mx, my);
    ASSERT_TRUE(xtest::waitFor([&] { return host->popups().size() == 1; }));

    // Hovering "Look Ahead" opens the submenu beside it.
    const Rect lookAhead = top.entryRect(0);
    host->moveTo(mx + lookAhead.left + 10, my + lookAhead.top + 5);
    ASSERT_TRUE(xtest::waitFor([&] { return host->popups().size() == 2; }));
    // Two popups are open and the order of the list says nothing about which is which, so the
    // submenu is recognised by its expected origin.
    xcb_window_t subWindow = 0;
    for (xcb_window_t w : host->popups()) {
        int x, y;
        host->rootOrigin(w, x, y);
        if (x == mx + top.submenuX() && y == my + top.submenuY(0))
            subWindow = w;
    }
    ASSERT_NE(subWindow, 0u);

    // "5 ms" lit and checked, as the widget draws it.
    const Rect five = sub.entryRect(1);
    // The submenu's entries are placed relative to its own corner, so its offset from the top menu
    // is added to the pointer position.
    host->moveTo(mx + top.submenuX() + five.left + 10, my + top.submenuY(0) + five.top + 5);
    Surface expected(sub.width(), sub.height());
    // Two numberings meet here: the lit entry is counted within the submenu, where "5 ms" is 1,
    // while the check callback receives the index in kMenu, where it is 2.
    sub.draw(expected, 1, [](int i) { return i == 2; });
    EXPECT_TRUE(xtest::waitFor([&] {
        Surface seen;
        return host->read(subWindow, seen) && samePixels(seen, expected);
    }));
    // Pressed where the pointer already is. Another move could change the lit entry.
    host->press(1);
    host->release(1);
    ASSERT_TRUE(xtest::waitFor([&] { return host->popups().empty(); }));
    EXPECT_TRUE(eventually([&] { return handler.count("command") == 1; }));
    {
        UiTurn turn;
        EXPECT_EQ(handler.last("command")->a, 40003);
    }

    // A top-level command, chosen with the right button as the menu tracks it.
    services().trackPopupMenu(menu, window, mx, my);
    ASSERT_TRUE(xtest::waitFor([&] { return host->popups().size() == 1; }));
    // Entry 3 of the top menu is "Help", as the submenu's own items are not counted.
    const Rect help = top.entryRect(3);
    host->click(mx + help.left + 10, my + help.top + 5, 3);
    ASSERT_TRUE(xtest::waitFor([&] { return host->popups().empty(); }));
    EXPECT_TRUE(eventually([&] { return handler.count("command") == 2; }));
    {
        UiTurn turn;
        EXPECT_EQ(handler.last("command")->a, 40006);
    }

    // Escape dismisses it.
    services().trackPopupMenu(menu, window, mx, my);
    // Escape reaches the menu through the keyboard grab, so the popup being visible is not enough.
    ASSERT_TRUE(xtest::waitFor([&] { return host->popups().size() == 1 && host->keyboardGrabbed(); }));
    host->key(kEscape);
    ASSERT_TRUE(xtest::waitFor([&] { return host->popups().empty(); }));

    // A press outside dismisses it with no command; the separator chooses nothing.
    services().trackPopupMenu(menu, window, mx, my);
    ASSERT_TRUE(xtest::waitFor([&] { return host->popups().size() == 1; }));
    const Rect separator = top.entryRect(1);
    host->click(mx + separator.left + 10, my + separator.top + separator.height() / 2);
    // Time for the menu to close or send something if the separator were wrongly taken as a
    // choice.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(host->popups().size(), 1u);
    host->click(originX + 300, originY + 250);
    ASSERT_TRUE(xtest::waitFor([&] { return host->popups().empty(); }));
    // The popup vanishes before a stray command would be recorded, so a little more time is
    // allowed before the count is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    UiTurn turn;
    EXPECT_EQ(handler.count("command"), 2);
    services().destroyMenu(menu);
}

// The box is opened from a command handler, as an editor does it, and messageBox does not return
// until the box is closed. The test closes it in three ways and counts the returns.
TEST_F(X11ChildTest, MessageBoxHoldsInputUntilOkReturnOrEscapeCloseIt) {
    // Raised by the command handler while the test thread polls it without taking a turn, hence
    // atomic.
    std::atomic<int> returned{0};
    {
        UiTurn turn;
        handler.onCommand = [&](int) {
            services().messageBox(window, "Info", "Hushwarden version 2.3\n\nVST PlugIn Technology by Steinberg");
            ++returned;
        };
    }
    const MenuItem one[] = {{MenuItem::command, "Info", 40005, 0}};
    const MenuHandle menu = services().createPopupMenu(one, 1);
    // Opens the menu, picks its single entry and waits for the box. Returns 0 if any of these
    // waits runs out, which the callers assert against.
    auto openBox = [&]() -> xcb_window_t {
        services().trackPopupMenu(menu, window, originX + 10, originY + 10);
        if (!xtest::waitFor([&] { return host->popups().size() == 1; }))
            return 0;
        // The point is 10 right and 8 down from the menu's corner, inside its first entry.
        host->click(originX + 20, originY + 18);
        if (!xtest::waitFor([&] { return host->windowsTitled("Info").size() == 1; }))
            return 0;
        const xcb_window_t box = host->windowsTitled("Info")[0];
        // Keys go to the box once it has the focus it takes when mapped.
        return xtest::waitFor([&] { return host->viewable(box) && host->focus() == box; }) ? box : 0;
    };

    xcb_window_t box = openBox();
    ASSERT_NE(box, 0u);
    std::string transient = host->property(box, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW);
    // The property holds one 32-bit window id, so four bytes are required before they are read as
    // one.
    ASSERT_EQ(transient.size(), 4u);
    // The owner named to the window manager is the host's frame, not our child inside it.
    EXPECT_EQ(*reinterpret_cast<const std::uint32_t*>(transient.data()), frame);
    // While it is up the editor takes no clicks, but its timer runs.
    ASSERT_TRUE(services().startTimer(window, 1, 20));
    host->click(originX + 300, originY + 200);
    // Three ticks prove that the timer is served while the command handler is still inside
    // messageBox. They also give the click just sent time to arrive if it were let through.
    EXPECT_TRUE(eventually([&] { return handler.ticks >= 3; }));
    {
        UiTurn turn;
        EXPECT_EQ(handler.count("down"), 0);
        EXPECT_EQ(returned.load(), 0);
    }
    host->key(kReturn);
    ASSERT_TRUE(xtest::waitFor([&] { return returned.load() == 1; }));
    // messageBox can return slightly before the server has dropped the window, so the
    // disappearance is waited for separately.
    EXPECT_TRUE(xtest::waitFor([&] { return host->windowsTitled("Info").empty(); }));

    box = openBox();
    ASSERT_NE(box, 0u);
    host->key(kEscape);
    ASSERT_TRUE(xtest::waitFor([&] { return returned.load() == 2; }));

    box = openBox();
    ASSERT_NE(box, 0u);
    int bx, by;
    host->rootOrigin(box, bx, by);
    const auto g = host->geometry(box);
    // Measured from the lower right corner, so the click finds the button whatever size the text
    // gives the box.
    host->click(bx + g.width - 12 - 30, by + g.height - 21);  // OK
    ASSERT_TRUE(xtest::waitFor([&] { return returned.load() == 3; }));
    EXPECT_TRUE(xtest::waitFor([&] { return host->windowsTitled("Info").empty(); }));
    host->click(originX + 300, originY + 200);
    // The same spot as the click made while the box was up. A count of exactly 1 shows that the
    // earlier click was discarded and not merely held back.
    EXPECT_TRUE(eventually([&] { return handler.count("down") == 1; }));
    services().destroyMenu(menu);
}

// A second handler records for the help window, so its events do not mix with the editor's.
TEST_F(X11ChildTest, TopLevelWindowHasItsTitleScrollBarWheelAndClose) {
    RecordingHandler help;
    // The window kind has to be acquired first; until then the create returns 0.
    EXPECT_EQ(services().createTopLevelWindow(helpWindowKind, window, "Hushwarden Help", 360, 484, &help), 0u)
        << "made without the help class";
    ASSERT_TRUE(services().acquireWindowKind(helpWindowKind));
    const WindowHandle top = services().createTopLevelWindow(helpWindowKind, window, "Hushwarden Help", 360, 484,
                                                             &help);
    ASSERT_NE(top, 0u);
    ASSERT_TRUE(xtest::waitFor([&] { return host->windowsTitled("Hushwarden Help").size() == 1; }));
    const xcb_window_t w = host->windowsTitled("Hushwarden Help")[0];
    EXPECT_EQ(host->property(w, "_NET_WM_NAME", host->atom("UTF8_STRING")), "Hushwarden Help");
    // Two strings, each ended by a zero: 15 + 1 and 10 + 1 characters make 27. The length is
    // passed because a plain C string would stop at the first zero.
    EXPECT_EQ(host->property(w, "WM_CLASS", XCB_ATOM_STRING), std::string("hushwarden-help\0Hushwarden\0", 27));
    // Sized by its client area: what Windows leaves inside 360 x 484 with a
    // fixed frame (3) and a caption (19), the scroll bar (17) included.
    const auto g = host->geometry(w);
    EXPECT_EQ(g.width, 360 - 2 * 3);
    EXPECT_EQ(g.height, 484 - 2 * 3 - 19);
    // The X window is 354 x 459 and contains the scroll bar, while clientRect leaves the bar out:
    // 354 - 17 = 337 wide.
    EXPECT_EQ(services().clientRect(top), (Rect{0, 0, 360 - 6 - 17, 484 - 6 - 19}));
    ASSERT_TRUE(xtest::waitFor([&] { return host->viewable(w); }));

    const int barHeight = g.height;
    // Range 0 to 120, page 34, position 0. The last position that still shows a full page is 120 -
    // 34 + 1 = 87, the value the drag below ends on.
    services().setScrollBar(top, 0, 120, 34, 0);
    // A local copy with the same values as the real bar. It supplies the expected picture and the
    // place of the thumb.
    widgets::ScrollBarView view(barHeight);
    view.set(0, 120, 34, 0);
    int wx, wy;
    host->rootOrigin(w, wx, wy);
    const int barX = wx + g.width - 17;
    Surface expected(17, barHeight);
    view.draw(expected, 0, 0);
    EXPECT_TRUE(xtest::waitFor([&] {
        Surface seen;
        return host->read(w, {g.width - 17, 0, g.width, barHeight}, seen) && samePixels(seen, expected);
    }));

    // Takes the scroll events recorded so far and clears the whole list, so the next step starts
    // from nothing. It must be called after the wait for the expected count, or late events would
    // slip into the next step.
    auto requests = [&] {
        UiTurn turn;
        std::vector<std::pair<int, int>> out;
        for (const auto& e : help.events)
            if (e.what == "scroll")
                out.emplace_back(e.a, e.b);
        help.events.clear();
        return out;
    };
    using Requests = std::vector<std::pair<int, int>>;
    // Upper arrow, lower arrow, then the track 20 pixels below the thumb. A click gives its
    // request and a scrollEnd, so three clicks make the six events awaited. The test does not
    // answer the requests by moving the bar, so the thumb stays where view has it.
    host->click(barX + 8, wy + 5);
    host->click(barX + 8, wy + barHeight - 5);
    host->click(barX + 8, wy + view.thumbRect().bottom + 20);
    ASSERT_TRUE(eventually([&] { return help.count("scroll") >= 6; }));
    EXPECT_EQ(requests(), (Requests{{scrollLineUp, 0},
                                    {scrollEnd, 0},
                                    {scrollLineDown, 0},
                                    {scrollEnd, 0},
                                    {scrollPageDown, 0},
                                    {scrollEnd, 0}}));

    // The thumb dragged to the bottom: track positions, then the final one.
    const Rect thumb = view.thumbRect();
    // The thumb is taken 3 pixels below its top. That distance is kept during the drag, so moving
    // 100 pixels puts the thumb's top at thumb.top + 100.
    host->moveTo(barX + 8, wy + thumb.top + 3);
    host->press(1);
    host->moveTo(barX + 8, wy + thumb.top + 3 + 100);
    host->moveTo(barX + 8, wy + barHeight);
    host->release(1);
    ASSERT_TRUE(eventually([&] { return help.count("scroll") >= 4; }));
    EXPECT_EQ(requests(), (Requests{{scrollThumbTrack, view.thumbPositionAt(thumb.top + 100)},
                                    {scrollThumbTrack, 87},
                                    {scrollThumbPosition, 87},
                                    {scrollEnd, 0}}));

    // The wheel over the client: one line a step.
    host->moveTo(wx + 100, wy + 100);
    // X reports the wheel as buttons: 5 turns it down, 4 up. Unlike clicks on the bar, a wheel
    // step sends no scrollEnd, so three steps make three events.
    host->click(wx + 100, wy + 100, 5);
    host->click(wx + 100, wy + 100, 5);
    host->click(wx + 100, wy + 100, 4);
    ASSERT_TRUE(eventually([&] { return help.count("scroll") >= 3; }));
    EXPECT_EQ(requests(), (Requests{{scrollLineDown, 0}, {scrollLineDown, 0}, {scrollLineUp, 0}}));

    services().restoreAndActivate(top);
    EXPECT_TRUE(services().isWindow(top));
    // The window manager's close ends it.
    host->askToClose(w);
    // The request ends in the same destroyed notice as a close from our side.
    ASSERT_TRUE(eventually([&] { return help.destroyedCalls == 1; }));
    EXPECT_FALSE(services().isWindow(top));
    EXPECT_TRUE(xtest::waitFor([&] { return host->windowsTitled("Hushwarden Help").empty(); }));
    services().releaseWindowKind(helpWindowKind);
}

// The help window is not inside the host's frame, so the server does not remove it together with
// the frame. The backend has to end it when its owner goes.
TEST_F(X11ChildTest, TopLevelWindowGoesWithTheHostsWindowThatOwnsIt) {
    RecordingHandler help;
    ASSERT_TRUE(services().acquireWindowKind(helpWindowKind));
    const WindowHandle top = services().createTopLevelWindow(helpWindowKind, window, "Hushwarden Help", 360, 484,
                                                             &help);
    ASSERT_NE(top, 0u);
    host->destroyWindow(frame);
    ASSERT_TRUE(eventually([&] { return help.destroyedCalls == 1 && handler.destroyedCalls == 1; }));
    EXPECT_FALSE(services().isWindow(top));
    // Checked without waiting: the handler has already been told of the end.
    EXPECT_TRUE(host->windowsTitled("Hushwarden Help").empty());
    services().releaseWindowKind(helpWindowKind);
}

// Compares server-side totals before and after many cycles, which shows leaks that the backend's
// own counters would miss.
TEST_F(X11Test, ThousandOpenCloseCyclesLeaveNoWindowAndNoResourceBehind) {
    RecordingHandler handler;
    // Both lists, the running timer and the pending repaint are left for destroyWindow to clear
    // away. A failed assertion leaves just this lambda, not the test.
    auto cycle = [&] {
        const WindowHandle w = services().createChildWindow(editorWindowKind, asParent(frame), 362, 283, &handler);
        ASSERT_NE(w, 0u);
        services().createDropList(w, 1, 60, 249, 62, 298);
        services().createDropList(w, 2, 120, 249, 47, 90);
        services().startTimer(w, 1, 125);
        services().invalidate(w, {});
        services().destroyWindow(w);
    };
    // Warm-up: whatever is created once and then kept is already there when the totals are noted.
    for (int k = 0; k < 10; ++k)
        cycle();
    // A window that stays open names the plug-in's client for X-Resource.
    const WindowHandle probe = services().createChildWindow(editorWindowKind, asParent(frame), 4, 4, &handler);
    xcb_window_t probeId = 0;
    // The windows of the warm-up are gone, so the probe is the frame's single child.
    for (xcb_window_t w : host->children(frame))
        probeId = w;
    ASSERT_NE(probeId, 0u);
    // Taken with the probe open, as it also is at the second reading, so it cancels out.
    const int resourcesBefore = host->resourceTotalOfClientOwning(probeId);
    const int clientsBefore = host->clientCount();
    for (int k = 0; k < 1000; ++k)
        cycle();
    // The server has to have dealt with the last requests before it is asked for totals.
    host->sync();
    EXPECT_EQ(host->children(frame).size(), 1u);
    EXPECT_EQ(host->resourceTotalOfClientOwning(probeId), resourcesBefore);
    EXPECT_EQ(host->clientCount(), clientsBefore);
    services().destroyWindow(probe);
    EXPECT_EQ(x11::state().windows, 0);
    // 10 warm-up cycles, 1000 counted ones and the probe. The drop lists add no notices of their
    // own.
    EXPECT_EQ(handler.destroyedCalls, 1011);
}

// The editors' window list through this backend: the last close destroys
// the editor windows it lists and nothing else that a listed handle may
// name, neither a host's window (its X id taken for a handle) nor another
// window of ours; a closed editor's window keeps no pixels meanwhile.
TEST_F(X11Test, LastEditorCloseDestroysOnlyEditorWindowsAndAClosedOneKeepsNoPixels) {
    ASSERT_TRUE(services().acquireWindowKind(helpWindowKind));
    // As an editor open does: the user interface first, then the process lock.
    ASSERT_TRUE([] {
        UiTurn turn;
        return acquireEditorWindowResources();
    }());
    RecordingHandler handler, help;
    const WindowHandle ours = services().createChildWindow(editorWindowKind, asParent(frame), 362, 283, &handler);
    ASSERT_NE(ours, 0u);
    {
        UiTurn turn;
        recordEditorWindow(ours, asParent(frame));
    }
    const WindowHandle list = services().createDropList(ours, 1, 60, 249, 62, 298);
    ASSERT_NE(list, 0u);
    const xcb_window_t child = childOf(frame);
    // A failed read gives 0xFFFFFFFF, which cannot be taken for the background value 0 awaited
    // below.
    auto pixel = [&] {
        Surface seen;
        return host->read(child, {100, 100, 101, 101}, seen) ? seen.pixel(0, 0) : 0xFFFFFFFFu;
    };
    ASSERT_TRUE(xtest::waitFor([&] { return pixel() == handler.patternAt(100, 100); }));
    // Noted once the picture is on the server, to prove later that the closed editor is not asked
    // to paint again.
    const int paints = [&] {
        UiTurn turn;
        return handler.paints;
    }();

    // The editor closes: its window's pixels go, the server shows the background.
    services().setHandler(ours, nullptr);
    // The handler has been detached by now, so dropping the pixels cannot lead to a paint that
    // fills them in again.
    services().releaseSurfaces(ours);
    {
        UiTurn turn;
        editorWindowClosed(ours);
    }
    EXPECT_TRUE(xtest::waitFor([&] { return pixel() == 0u; }));
    // The window still exists and still has a canvas, but there is no surface to draw on, so
    // callers have to check beginDraw for null.
    EXPECT_EQ(services().canvas(ours)->beginDraw(), nullptr);
    // An expose makes the server ask for the picture again. With no handler and no pixels, the
    // answer must still be the background.
    host->expose(child);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(pixel(), 0u);
    EXPECT_TRUE(eventually([&] { return handler.paints == paints; }));

    // Listed handles that name other windows: a help window of ours and a
    // host's window (its X id taken for a handle).
    const WindowHandle top = services().createTopLevelWindow(helpWindowKind, ours, "Hushwarden Help", 360, 484, &help);
    ASSERT_NE(top, 0u);
    const xcb_window_t otherFrame = host->makeWindow(200, 200, 500, 30);
    EXPECT_TRUE(services().isWindowOfKind(editorWindowKind, ours));
    // The kind is checked for host windows, our own windows of other kinds and 0. A handle being
    // listed is no proof of what it names.
    for (WindowHandle other : {WindowHandle(frame), WindowHandle(otherFrame), top, list, WindowHandle(0)})
        EXPECT_FALSE(services().isWindowOfKind(editorWindowKind, other)) << other;
    {
        UiTurn turn;
        // Puts two foreign handles on the list on purpose; the release that follows must pass over
        // both.
        recordEditorWindow(WindowHandle(otherFrame), asParent(otherFrame));
        recordEditorWindow(top, asParent(otherFrame));
    }

    {
        UiTurn turn;
        // The last hold goes here, which destroys the listed editor windows.
        releaseEditorWindowResources();
    }
    EXPECT_FALSE(services().isWindow(ours));
    EXPECT_FALSE(services().isWindow(list)) << "the list goes with its editor window";
    EXPECT_TRUE(services().isWindow(top)) << "a help window under a listed handle stays";
    EXPECT_TRUE(host->exists(otherFrame)) << "a host's window whose id was listed stays";
    EXPECT_TRUE(host->exists(frame));
    EXPECT_EQ(help.destroyedCalls, 0);
    // The window goes before the hold on its kind is released.
    services().destroyWindow(top);
    services().releaseWindowKind(helpWindowKind);
    host->destroyWindow(otherFrame);
}

// The connection lives as long as some window kind is held. Giving up the last hold closes it even
// with a window open, and that window ends with its notice to the handler.
TEST_F(X11Test, ConnectionClosesWhenNothingNeedsItAndOpensAgain) {
    RecordingHandler handler;
    // Counted while the fixture's hold keeps the backend connected. The loop ends connected again,
    // so the two counts can be compared.
    const int clients = host->clientCount();
    for (int k = 0; k < 20; ++k) {
        ASSERT_TRUE(services().acquireWindowKind(editorWindowKind));
        const WindowHandle w = services().createChildWindow(editorWindowKind, asParent(frame), 362, 283, &handler);
        ASSERT_NE(w, 0u);
        services().releaseWindowKind(editorWindowKind);
        services().releaseWindowKind(editorWindowKind);  // the fixture's too: nothing holds the display now
        EXPECT_FALSE(x11::state().connected);
        EXPECT_FALSE(services().isWindow(w));
        // Opens a new connection for the next round and restores the hold that the fixture had.
        ASSERT_TRUE(services().acquireWindowKind(editorWindowKind));
    }
    EXPECT_EQ(handler.destroyedCalls, 20);
    host->sync();
    // The server notices a closed connection with some delay, so the count may be too high for a
    // moment.
    EXPECT_TRUE(xtest::waitFor([&] { return host->clientCount() == clients; }));
    EXPECT_TRUE(host->children(frame).empty());
}

// The X server goes away under open windows (a crash, a closed session):
// the windows end, their handlers hear it, and the host's process goes on.
TEST(X11ServerGone, WindowsEndQuietlyAndTheBackendOpensAgainLater) {
    ASSERT_TRUE(xtest::startServer());
    // Copied into a string, because the setenv below may invalidate the pointer that getenv
    // returned.
    const std::string shared = std::getenv("DISPLAY");
    xtest::PrivateServer server;
    ASSERT_NE(server.pid, 0);
    // Has to come before the first acquireWindowKind, which opens the connection to whatever
    // DISPLAY names at that time.
    setenv("DISPLAY", server.display.c_str(), 1);
    WindowServices& services = x11::x11WindowServices();
    RecordingHandler handler;
    WindowHandle window = 0;
    {
        xtest::Host host(server.display.c_str());
        const xcb_window_t frame = host.makeWindow(400, 300);
        ASSERT_TRUE(services.acquireWindowKind(editorWindowKind));
        window = services.createChildWindow(editorWindowKind, reinterpret_cast<void*>(std::uintptr_t(frame)), 362, 283,
                                            &handler);
        ASSERT_NE(window, 0u);
        // Keeps the backend busy with ticks while the server dies.
        services.startTimer(window, 1, 10);
        server.kill();
        // The notice must come from the lost connection itself, as nobody destroys the window
        // here.
        EXPECT_TRUE(xtest::waitFor([&] {
            UiTurn turn;
            return handler.destroyedCalls == 1;
        }));
    }
    EXPECT_FALSE(services.isWindow(window));
    services.invalidate(window, {});
    EXPECT_EQ(services.canvas(window), nullptr);
    // The kind is still held, but the connection behind it is dead, so the create has to fail and
    // not hang or end the process.
    EXPECT_EQ(services.createChildWindow(editorWindowKind, reinterpret_cast<void*>(std::uintptr_t(0x200001)), 362, 283,
                                         &handler),
              0u);
    // Dropping the last hold clears away the dead connection. Without this the acquire below would
    // not connect afresh to the shared server.
    services.releaseWindowKind(editorWindowKind);
    EXPECT_FALSE(x11::state().connected);

    setenv("DISPLAY", shared.c_str(), 1);
    xtest::Host host;
    const xcb_window_t frame = host.makeWindow(400, 300);
    ASSERT_TRUE(services.acquireWindowKind(editorWindowKind));
    window = services.createChildWindow(editorWindowKind, reinterpret_cast<void*>(std::uintptr_t(frame)), 362, 283,
                                        &handler);
    EXPECT_NE(window, 0u);
    services.destroyWindow(window);
    services.releaseWindowKind(editorWindowKind);
}
