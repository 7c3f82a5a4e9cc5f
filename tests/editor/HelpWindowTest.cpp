// The help window: the manual's layout against its bands, the bands and
// text on the window, scrolling, one window per effect, and the shared
// class and font.
#include <cstring>
#include <string>

#include "editor/HelpText.h"
#include "editor/HelpWindow.h"
#include "platform/gfx/TextLayout.h"
#include "tests/editor/OpenEditorFixture.h"

namespace {

// The text width of the help window: the client width of a 360-pixel
// outer window with a fixed frame and a vertical scroll bar, less 4 on each
// side.
constexpr int kTextWidth = HelpWindow::kOuterWidth - 2 * HeadlessWindowServices::kFrameWidth -
                           HeadlessWindowServices::kScrollBarWidth - 8;

// One line of the manual after wrapping: its line number counted over the whole text, its
// characters and its width in pixels.
struct WrappedLine {
    int line;
    std::string text;
    int width;
};

// Lays out each block on its own and numbers its lines from the block's firstLine. A block that
// wraps into more lines than planned therefore runs into the numbers of the next one, which the
// test below detects.
std::vector<WrappedLine> wrap(const Font& font, int width) {
    std::vector<WrappedLine> out;
    for (const HelpBlock& b : helpBlocks) {
        int n = b.firstLine;
        layoutText(
            b.text, width, true, false, [&](char c) { return font.textWidth(&c, 1); },
            [&](const TextLine& l) {
                // The layout hands over a pointer and a length, so the text is copied by length
                // and not up to a terminator.
                out.push_back({n++, std::string(l.start, std::size_t(l.length)), l.width});
            });
    }
    return out;
}

TEST(HelpText, EveryBandLiesOnTheLineOfItsMarkWithRoomToSpare) {
    Font font;
    ASSERT_TRUE(font.create(14, 5));
    // The client area is 337 pixels wide; 4 pixels off each side leave 329.
    ASSERT_EQ(kTextWidth, 329);
    const std::vector<WrappedLine> lines = wrap(font, kTextWidth);
    for (const HelpBand& band : helpBands) {
        // Stays -1 if no wrapped line equals the mark exactly, so a reworded heading fails here as
        // well as a moved one.
        int found = -1;
        for (const WrappedLine& l : lines)
            if (l.text == band.mark)
                found = l.line;
        EXPECT_EQ(found, band.line) << "\"" << band.mark << "\"";
    }
    // Every line is far enough inside the width that another font engine's
    // glyph widths (GDI's Arial against Liberation Sans) cannot wrap it, and
    // no two blocks overlap.
    int widest = 0, previous = -1;
    // Line numbers must rise strictly through all the blocks in order; an equal or smaller number
    // means two blocks meet.
    for (const WrappedLine& l : lines) {
        widest = std::max(widest, l.width);
        EXPECT_GT(l.line, previous) << "line " << l.line << " is written twice";
        previous = l.line;
    }
    EXPECT_LE(widest, kTextWidth - 40);
    EXPECT_LE(lines.back().line, kHelpLastLine) << "the scroll range covers the text";
    // Wrapping again at the width of the widest line gives the same number of lines only if no
    // break came from lack of room.
    EXPECT_EQ(wrap(font, widest).size(), lines.size()) << "the text breaks only where it says";
}

// Opens the editor before each test, since the help window is reached through it and shown from
// the editor's window.
class HelpWindowTest : public OpenEditorFixture {
protected:
    void SetUp() override {
        OpenEditorFixture::SetUp();
        ASSERT_TRUE(open());
    }
    HelpWindow& help() { return editor().help(); }
    WindowHandle showHelp() {
        // show returns 1 when it creates a window and 0 when it restores one or fails, so the
        // handle is read separately.
        help().show(window());
        return help().window();
    }
    Colour at(WindowHandle w, int x, int y) {
        // Takes a fresh snapshot on each call, so a read after a scroll sees the new picture.
        // Tests that read many pixels take one snapshot and use it directly.
        services.snapshot(w, shot);
        return shot.colourAt(x, y);
    }
};

TEST_F(HelpWindowTest, OpensAtTheTopWithItsBandsAndText) {
    EXPECT_EQ(help().show(window()), 1);
    const WindowHandle w = help().window();
    ASSERT_TRUE(services.isWindow(w));
    EXPECT_EQ(services.clientRect(w), (Rect{0, 0, 337, 459}));
    EXPECT_EQ(services.activeWindow(), w);
    const auto bar = services.scrollBar(w);
    EXPECT_EQ(bar.minimum, 0);
    // The last position a bar can reach is maximum - page + 1, here 120 - 34 + 1 = 87, the limit
    // used in the scroll test.
    EXPECT_EQ(bar.maximum, 120);
    EXPECT_EQ(bar.page, 34);
    EXPECT_EQ(bar.position, 0);
    services.snapshot(w, shot);
    // The features heading: t = 56, from 5 above over 24 rows.
    EXPECT_EQ(shot.colourAt(300, 50), HelpWindow::paperBrush);
    EXPECT_EQ(shot.colourAt(300, 51), HelpWindow::headingBrush);
    EXPECT_EQ(shot.colourAt(300, 74), HelpWindow::headingBrush);
    EXPECT_EQ(shot.colourAt(300, 75), HelpWindow::paperBrush);
    // "Tips :" on line 19.
    EXPECT_EQ(shot.colourAt(300, 19 * 14), HelpWindow::entryBrush);
    EXPECT_EQ(shot.colourAt(300, 19 * 14 + 13), HelpWindow::entryBrush);
    EXPECT_EQ(shot.colourAt(300, 19 * 14 + 14), HelpWindow::paperBrush);
    // The title on line 1, from x 4: dark pixels there, none on line 0.
    int title = 0, blank = 0;
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 14; ++y) {
            blank += shot.colourAt(x, y) != HelpWindow::paperBrush ? 1 : 0;
            title += shot.colourAt(x, 14 + y).r < 100 ? 1 : 0;
        }
    EXPECT_EQ(blank, 0);
    EXPECT_GT(title, 30);
    // Column 0 may hold paper or a band colour but no dark glyph pixel.
    for (int y = 0; y < 459; ++y)
        ASSERT_EQ(shot.colourAt(0, y).r > 200 || shot.colourAt(0, y) == HelpWindow::entryBrush ||
                      shot.colourAt(0, y) == HelpWindow::headingBrush,
                  true)
            << "the text keeps 4 pixels from the left edge, row " << y;
}

TEST_F(HelpWindowTest, ScrollRequestsMoveWithinZeroToEightySeven) {
    const WindowHandle w = showHelp();
    struct Case {
        int from;
        int request;
        int thumb;
        int to;
    };
    // A page is 8 lines: 10 goes to 18, while 85 + 8 stops at 87 and 3 - 8 at 0. Only a tracked
    // thumb uses the thumb value, and it is limited to the same range. The final thumb position,
    // the end notice and the jump to the bottom leave the text where it is.
    const Case cases[] = {
        {85, scrollPageDown, 0, 87},       {3, scrollPageUp, 0, 0},         {0, scrollLineUp, 0, 0},
        {10, scrollLineDown, 0, 11},       {10, scrollLineUp, 0, 9},        {10, scrollPageDown, 0, 18},
        {10, scrollThumbTrack, 87, 87},    {10, scrollThumbTrack, 500, 87}, {10, scrollThumbTrack, -2147483647 - 1, 0},
        {10, scrollThumbPosition, 40, 10}, {10, scrollEnd, 0, 10},          {10, scrollBottom, 0, 10},
        {87, scrollLineDown, 0, 87},
    };
    for (const Case& c : cases) {
        // A tracked thumb sets the starting position, and the paint it causes is carried out
        // before counting, so the count afterwards reflects the request alone.
        services.scroll(w, scrollThumbTrack, c.from);
        ASSERT_EQ(help().position(), c.from);
        services.paintPending(w);
        const int paints = services.paintCount(w);
        services.scroll(w, c.request, c.thumb);
        EXPECT_EQ(help().position(), c.to) << "from " << c.from << " request " << c.request;
        EXPECT_EQ(services.scrollBar(w).position, c.to);
        services.paintPending(w);
        EXPECT_EQ(services.paintCount(w), paints + (c.to != c.from ? 1 : 0)) << "repaints only on a change";
    }
    // At the bottom the example's heading band lies at row (89 - 87) x 14 - 5.
    services.scroll(w, scrollThumbTrack, 87);
    EXPECT_EQ(at(w, 300, 22), HelpWindow::paperBrush);
    EXPECT_EQ(at(w, 300, 23), HelpWindow::headingBrush);
    EXPECT_EQ(at(w, 300, 46), HelpWindow::headingBrush);
}

TEST_F(HelpWindowTest, HelpAgainRestoresTheWindowAndACloseStartsAfresh) {
    const WindowHandle w = showHelp();
    services.scroll(w, scrollPageDown);
    services.minimise(w);
    services.setFocus(window());
    EXPECT_EQ(help().show(window()), 0);
    EXPECT_EQ(help().window(), w);
    EXPECT_FALSE(services.isMinimised(w));
    EXPECT_EQ(services.activeWindow(), w);
    EXPECT_EQ(help().position(), 8) << "the position is kept";

    services.closeWindow(w);
    EXPECT_EQ(help().show(window()), 1);
    EXPECT_NE(help().window(), w);
    EXPECT_EQ(help().position(), 0);
    EXPECT_EQ(services.scrollBar(help().window()).position, 0);
}

TEST_F(HelpWindowTest, ClosingTheEditorLeavesTheHelpWindowOpen) {
    const WindowHandle w = showHelp();
    // The help window is not tied to the editor window's life; it still answers scroll requests
    // after the editor has gone.
    close();
    EXPECT_TRUE(services.isWindow(w));
    services.scroll(w, scrollLineDown);
    EXPECT_EQ(help().position(), 1);
}

TEST_F(HelpWindowTest, EachEffectHasItsOwnWindowAndTheClassOutlivesEitherOne) {
    AEffect* second = createEffect();
    const WindowHandle otherHost = services.createHostWindow(400, 320, 600, 80);
    ASSERT_TRUE(openOn(second, otherHost));
    const WindowHandle mine = showHelp();
    editorOf(second)->help().show(editorOf(second)->state.editorWindow);
    const WindowHandle theirs = editorOf(second)->help().window();
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(helpObjectCount(), 2);

    // Closing the second effect destroys its own window and help object. The window class and font
    // are shared, so they must stay while the first effect still counts as a user.
    second->dispatcher(second, effClose, 0, 0, nullptr, 0.0f);
    EXPECT_FALSE(services.isWindow(theirs));
    EXPECT_TRUE(services.isWindow(mine));
    EXPECT_TRUE(services.kindRegistered(helpWindowKind.name));
    EXPECT_NE(helpFont(), nullptr);
    services.scroll(mine, scrollLineDown);
    EXPECT_EQ(help().position(), 1);
    // Scrolled by one line, the heading band moves up 14 rows, from row 51 to 37.
    EXPECT_EQ(at(mine, 300, 51 - 14), HelpWindow::headingBrush) << "still painted with its brushes";
    services.closeWindow(mine);
    // A new window can be created only while the class is registered, so this shows that the
    // second effect did not take it away.
    EXPECT_EQ(help().show(window()), 1);
}

TEST_F(HelpWindowTest, TheClassAndFontLiveFromTheFirstEffectToTheLast) {
    close();
    // The last effect to close releases the class and font. The record is cleared at once because
    // it must not be used after effClose.
    record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);
    record = nullptr;
    EXPECT_EQ(helpObjectCount(), 0);
    EXPECT_FALSE(services.kindRegistered(helpWindowKind.name));
    EXPECT_EQ(helpFont(), nullptr);
    record = createEffect();
    EXPECT_EQ(helpObjectCount(), 1);
    EXPECT_TRUE(services.kindRegistered(helpWindowKind.name));
}

TEST_F(HelpWindowTest, TheHostsWindowTakesItsOwnedHelpWindowWithIt) {
    const WindowHandle w = showHelp();
    // The help window was shown from the editor's window, yet it goes with the host's top-level
    // window. The help object has to forget the handle, or a later show would try to restore a
    // dead window.
    services.destroyWindow(hostWindow);
    EXPECT_FALSE(services.isWindow(w));
    EXPECT_EQ(help().window(), 0u);
}

TEST_F(HelpWindowTest, AFailedCreationLeavesNothingOpen) {
    services.fail.topLevelWindow = true;
    const int windows = services.liveWindows();
    // The result 0 is also what a restored window gives; only the empty handle tells that nothing
    // is open.
    EXPECT_EQ(help().show(window()), 0);
    EXPECT_EQ(help().window(), 0u);
    EXPECT_EQ(services.liveWindows(), windows);
}

TEST_F(HelpWindowTest, AThousandHelpWindowCyclesLeaveNothingBehind) {
    const int windows = services.liveWindows();
    const int surfaces = liveSurfaceCount();
    // Each cycle scrolls and paints before closing, so whatever painting allocates is part of the
    // count.
    for (int k = 0; k < 1000; ++k) {
        const WindowHandle w = showHelp();
        ASSERT_NE(w, 0u) << "cycle " << k;
        services.scroll(w, scrollPageDown);
        services.paintPending(w);
        services.closeWindow(w);
    }
    EXPECT_EQ(services.liveWindows(), windows);
    EXPECT_EQ(liveSurfaceCount(), surfaces);
    // The help object belongs to the effect and not to the window, so it remains one however often
    // the window is opened.
    EXPECT_EQ(helpObjectCount(), 1);
}

}  // namespace
