// The faders and the bitmap button on a canvas in memory, over a skin and
// bitmaps whose every pixel says where it came from.
#include <gtest/gtest.h>

#include "editor/BitmapButton.h"
#include "editor/EditorGeometry.h"
#include "editor/Fader.h"
#include "platform/MemoryCanvas.h"

namespace {

using namespace geometry;

constexpr std::uint32_t kUntouched = 0x123456;

std::uint32_t skinWord(int x, int y) { return std::uint32_t(0x400000 + x * 301 + y); }
// Handle and face pixels: a tag in the red byte, the row in the low bits.
std::uint32_t handleWord(int x, int y) { return std::uint32_t(0xE00000 + x * 64 + y); }

struct Controls : ::testing::Test {
    Controls() : window(kWindowWidth, kWindowHeight) {
        skin.create(kWindowWidth, kWindowHeight);
        for (int y = 0; y < kWindowHeight; ++y)
            for (int x = 0; x < kWindowWidth; ++x)
                skin.row(y)[x] = skinWord(x, y);
        for (Surface* h : {&largeHandle, &smallHandle}) {
            h->create(h == &largeHandle ? 19 : 13, h == &largeHandle ? 34 : 21);
            for (int y = 0; y < h->height(); ++y)
                for (int x = 0; x < h->width(); ++x)
                    h->row(y)[x] = handleWord(x, y);
        }
        normalFace.create(15, 23);
        normalFace.fillRect(normalFace.bounds(), {10, 200, 10});
        pressedFace.create(15, 23);
        pressedFace.fillRect(pressedFace.bounds(), {250, 250, 10});
        window.surface.fillRect(window.surface.bounds(), Colour::fromWord(kUntouched));
    }

    Fader thresholdFader() {
        const FaderPlace& p = thresholdFaderPlace;
        return Fader(&window, &largeHandle, &skin, p.left, p.top, p.minimum, p.maximum, p.travel, p.width);
    }
    SmallFader zoomFader() {
        const FaderPlace& p = zoomFaderPlace;
        return SmallFader(&window, &smallHandle, &skin, p.left, p.top, p.minimum, p.maximum, p.travel, p.width);
    }

    // What column x of the window shows from row y0 to y1 - 1: 'h' handle
    // row (any), 's' the skin at that place, 'u' untouched, '?' anything else.
    char kind(int x, int y) const {
        const std::uint32_t w = window.surface.pixel(x, y);
        if (w == kUntouched)
            return 'u';
        if (w == skinWord(x, y))
            return 's';
        if ((w >> 16) == 0xE0)
            return 'h';
        return '?';
    }

    // Checks a fader's strip: handle rows [handleTop, handleTop + rows),
    // skin elsewhere within [stripTop, stripBottom), untouched around it.
    void expectStrip(int left, int width, int stripTop, int stripBottom, int handleTop, int handleRows) {
        for (int x = left - 1; x <= left + width; ++x)
            for (int y = stripTop - 2; y < stripBottom + 2; ++y) {
                char want = 'u';
                if (x >= left && x < left + width && y >= stripTop && y < stripBottom)
                    want = y >= handleTop && y < handleTop + handleRows ? 'h' : 's';
                ASSERT_EQ(kind(x, y), want) << "window pixel " << x << "," << y;
                if (want == 'h') {
                    ASSERT_EQ(window.surface.pixel(x, y), handleWord(x - left, y - handleTop))
                        << "the handle is drawn unscaled from its top row at " << x << "," << y;
                }
            }
    }

    MemoryCanvas window;
    Surface skin, largeHandle, smallHandle, normalFace, pressedFace;
};

// Threshold fader, top 118, travel 104: the restored strip runs from row 102
// over 34 + 104 rows, the handle from its centre row - 16.
TEST_F(Controls, FaderDrawsItsHandleAndRestoresTheTrackAroundIt) {
    Fader f = thresholdFader();
    EXPECT_EQ(f.getHandleOffset(), 0);
    expectStrip(25, 19, 102, 240, 102, 34);
    f.setValue(60.0f);
    EXPECT_EQ(f.getHandleOffset(), 103);
    expectStrip(25, 19, 102, 240, 205, 34);
    f.setValue(30.5f);
    EXPECT_EQ(f.getHandleOffset(), 51) << "29.5 / 59 x 103 = 51.5, truncated";
    expectStrip(25, 19, 102, 240, 118 + 51 - 16, 34);
}

TEST_F(Controls, SmallFaderUsesItsOwnHandleRowsAndStrip) {
    SmallFader f = zoomFader();
    expectStrip(304, 13, 211, 271, 211, 21);
    f.setValue(16.0f);
    EXPECT_EQ(f.getHandleOffset(), 38);
    expectStrip(304, 13, 211, 271, 222 + 38 - 11, 21);
}

TEST_F(Controls, EqualValueDrawsNothingAndValuesAreClamped) {
    Fader f = thresholdFader();
    const int draws = window.draws;
    f.setValue(1.0f);
    EXPECT_EQ(window.draws, draws) << "setting the current value draws nothing";
    f.setValue(-5.0f);
    EXPECT_EQ(window.draws, draws) << "below the range is the minimum, which it already has";
    f.setValue(1e9f);
    EXPECT_EQ(f.getValue(), 60.0f);
    EXPECT_EQ(window.draws, draws + 1);
}

TEST_F(Controls, ValueUnderTheMouseMapsTheTravelOntoTheRange) {
    Fader f = thresholdFader();
    EXPECT_EQ(f.valueAt(118), 1.0f);
    EXPECT_EQ(f.valueAt(118 + 103), 60.0f);
    EXPECT_EQ(f.valueAt(118 + 10), float(1.0 + 10.0 / 103.0 * 59.0));
    EXPECT_LT(f.valueAt(117), 1.0f) << "rows above the travel give values below the range";
    f.drag(-500, -4000);
    EXPECT_EQ(f.getValue(), 1.0f);
    f.drag(9999, 4000);
    EXPECT_EQ(f.getValue(), 60.0f) << "drag follows the row whatever the column";
}

// Hit zones around a handle resting in the middle of the travel, by rows
// below the fader's top; columns at the left edge and one past the width.
TEST_F(Controls, GrabAndFineStepZonesOfBothFaders) {
    struct Case {
        bool small;
        int d;  // y - top
        bool grab;
        bool fine;
    };
    // Large: offset 51, grab 35..67, fine -15 .. 118; small: offset 19, grab 10..28, fine -9 .. 47.
    const Case cases[] = {
        {false, 51 + 16, true, false},  {false, 51 + 17, false, true},   {false, 51 - 16, true, false},
        {false, 51 - 17, false, true},  {false, -15, false, true},       {false, -16, false, false},
        {false, 104 + 14, false, true}, {false, 104 + 15, false, false}, {true, 19 + 9, true, false},
        {true, 19 + 10, false, true},   {true, 19 - 10, false, true},    {true, -9, false, true},
        {true, -10, false, false},      {true, 39 + 8, false, true},     {true, 39 + 9, false, false},
    };
    for (const Case& c : cases) {
        const FaderPlace& p = c.small ? zoomFaderPlace : thresholdFaderPlace;
        const float middle = c.small ? 8.5f : 30.5f;
        auto check = [&](auto fader) {
            fader.setValue(middle);
            ASSERT_EQ(fader.getHandleOffset(), c.small ? 19 : 51);
            const int y = p.top + c.d;
            EXPECT_FALSE(fader.grab(p.left + p.width, y)) << "one column past the width is outside";
            EXPECT_FALSE(fader.fineStep(p.left - 1, y, 1.0f));
            const float before = fader.getValue();
            EXPECT_EQ(fader.grab(p.left, y), c.grab) << (c.small ? "small" : "large") << " d " << c.d;
            if (c.grab) {
                EXPECT_EQ(fader.getValue(), fader.valueAt(y)) << "a grab jumps to the row";
            }
            fader.setValue(before);
            EXPECT_EQ(fader.fineStep(p.left + p.width - 1, y, 1.0f), c.fine)
                << (c.small ? "small" : "large") << " d " << c.d;
            const float expected = c.fine ? before + (c.d > fader.getHandleOffset() ? 1.0f : -1.0f) : before;
            EXPECT_EQ(fader.getValue(), expected);
        };
        if (c.small)
            check(zoomFader());
        else
            check(thresholdFader());
    }
}

// Near the bottom end a step past the maximum is clamped to it. (With the
// handle at either end the fine-step zone lies inside the grab zone, so a
// fine step can only start away from the ends.)
TEST_F(Controls, FineStepIsClampedToTheRange) {
    Fader f = thresholdFader();
    f.setValue(59.0f);
    ASSERT_EQ(f.getHandleOffset(), 101);
    EXPECT_TRUE(f.fineStep(30, 118 + 118, 5.0f));
    EXPECT_EQ(f.getValue(), 60.0f);
    f.setValue(4.0f);
    ASSERT_EQ(f.getHandleOffset(), 5);
    EXPECT_TRUE(f.fineStep(30, 118 - 12, 5.0f)) << "a press above the handle steps down";
    EXPECT_EQ(f.getValue(), 1.0f);
}

TEST_F(Controls, NothingIsDrawnIntoADestroyedWindow) {
    Fader f = thresholdFader();
    window.surface.fillRect(window.surface.bounds(), Colour::fromWord(kUntouched));
    window.destroy();
    f.setValue(40.0f);
    EXPECT_EQ(f.getValue(), 40.0f);
    EXPECT_EQ(kind(30, 150), 'u');
    EXPECT_EQ(kind(30, 102), 'u');
}

TEST_F(Controls, ButtonEdgesAreInclusiveWhereAFaderEndsBeforeItsWidth) {
    BitmapButton b(&window, &pressedFace, &normalFace, &skin, 42, 250, 15, 23);
    EXPECT_TRUE(b.hitTest(42 + 15, 250 + 23));
    EXPECT_TRUE(b.hitTest(42, 250));
    EXPECT_FALSE(b.hitTest(42 + 16, 260));
    EXPECT_FALSE(b.hitTest(41, 260));
    EXPECT_FALSE(b.hitTest(50, 250 + 24));
    Fader f = thresholdFader();
    EXPECT_FALSE(f.grab(25 + 19, 118));
    EXPECT_TRUE(f.grab(25 + 18, 118));
}

TEST_F(Controls, ButtonShowsTheSkinWhenHiddenAndItsFacesWhenShown) {
    BitmapButton b(&window, &pressedFace, &normalFace, &skin, 42, 250, 15, 23);
    auto faceAt = [&](int x, int y) { return window.surface.colourAt(x, y); };
    EXPECT_EQ(kind(42, 250), 's') << "a new button is hidden";
    EXPECT_EQ(kind(56, 272), 's');
    EXPECT_EQ(kind(57, 273), 'u') << "only the bitmap's own pixels are drawn";

    EXPECT_TRUE(b.press(57, 273)) << "a hidden button still takes presses";
    EXPECT_TRUE(b.isPressed());
    EXPECT_EQ(kind(50, 260), 's') << "but shows nothing of it";

    b.setVisible(1);
    EXPECT_EQ(faceAt(50, 260), (Colour{250, 250, 10}));
    b.setPressed(0);
    EXPECT_EQ(faceAt(42, 250), (Colour{10, 200, 10}));
    EXPECT_EQ(faceAt(56, 272), (Colour{10, 200, 10}));
    const int draws = window.draws;
    b.setPressed(0);
    b.setVisible(1);
    EXPECT_EQ(window.draws, draws) << "unchanged states draw nothing";
    b.setVisible(0);
    EXPECT_EQ(kind(50, 260), 's');
}

}  // namespace
