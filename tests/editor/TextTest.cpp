// Text through the built-in Liberation Sans: GDI's sizing rules, alignment,
// clipping, backgrounds and word breaks, checked on the ink it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/Gfx.h"
#include "platform/gfx/TextLayout.h"

namespace {

// Draws short strings on small surfaces and compares the ink they leave with the numbers the fonts
// report. The Fonts fixture builds two narrow fonts for each test, and inkBox reduces a surface to
// the smallest rectangle around its changed pixels, so alignment, clipping and the baseline become
// comparisons of rectangle edges. Backgrounds and blending are read from single pixels instead.
// The word break test runs the line breaker by itself first and then through drawText.
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kGrey{60, 60, 60};

// The bounding box of every pixel that differs from background.
Rect inkBox(const Surface& s, std::uint32_t background = 0, Rect within = {0, 0, 1 << 20, 1 << 20}) {
    // Starts inside out, so the first ink pixel sets all four edges. With no ink it stays that
    // way, left at the surface width and right at 0.
    Rect box{s.width(), s.height(), 0, 0};
    for (int y = std::max(0, within.top); y < std::min(s.height(), within.bottom); ++y)
        for (int x = std::max(0, within.left); x < std::min(s.width(), within.right); ++x)
            if (s.pixel(x, y) != background) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                // Right and bottom are exclusive: ink in column 39 gives right = 40, which
                // compares directly with a Rect edge.
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

// A failed ASSERT in SetUp keeps the test body from running, so no test measures with a font that
// was not created.
struct Fonts : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(value.create(14, 5));
        ASSERT_TRUE(unit.create(13, 4));
    }
    Font value;
    Font unit;
};

TEST_F(Fonts, CellHeightIsTheRequestedHeightSplitLikeArial) {
    EXPECT_EQ(value.height(), 14);
    // 14 * 1854 / 2288 is 11.34 and gives 11. For the 13 pixel font the same sum is 10.53 and also
    // gives 11, so the pair tells rounding to nearest from truncation.
    EXPECT_EQ(value.ascent(), 11) << "1854 of 2288 units above the baseline";
    EXPECT_EQ(unit.height(), 13);
    EXPECT_EQ(unit.ascent(), 11);
}

// GDI's width is the average character width (Arial: the weighted mean of
// the lower-case letters and the space); the glyphs are narrowed to it.
TEST_F(Fonts, WidthIsTheAverageCharacterWidthAndNarrowsTheGlyphs) {
    const char* letters = "abcdefghijklmnopqrstuvwxyz ";
    // One weight per character of letters, in the same order, with the space last. They add up to
    // 1000, hence the division below.
    const int weights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6,  35, 20, 56,
                             56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2,  166};
    for (auto [font, width] : {std::pair{&value, 5}, std::pair{&unit, 4}}) {
        double sum = 0.0;
        for (int k = 0; k < 27; ++k)
            sum += font->textWidth(letters + k, 1) * weights[k];
        EXPECT_NEAR(sum / 1000.0, width, 0.6) << "font of width " << width;
    }
    // A requested width of 0 leaves the face its own proportions, which makes this font the
    // yardstick for the narrowed one.
    Font natural;
    ASSERT_TRUE(natural.create(14, 0));
    const char* sample = "Release 300 ms";
    EXPECT_LT(value.textWidth(sample, int(std::strlen(sample))), natural.textWidth(sample, int(std::strlen(sample))))
        << "width 5 is narrower than the face's own proportions (about 5.5 at this height)";

    // The narrowing reaches the glyph shapes, not only their spacing.
    Surface narrow(40, 20), wide(40, 20);
    TextStyle style;
    narrow.drawText("m", narrow.bounds(), value, style, textLeft);
    wide.drawText("m", wide.bounds(), natural, style, textLeft);
    EXPECT_LT(inkBox(narrow).width(), inkBox(wide).width());
    // Equal heights show that the narrowing works on the horizontal axis alone.
    EXPECT_EQ(inkBox(narrow).height(), inkBox(wide).height());
}

TEST_F(Fonts, TextSitsOnTheBaselineFromTheTopOfItsRectangle) {
    Surface s(60, 30);
    TextStyle style;
    s.drawText("H", {10, 5, 60, 30}, value, style, textLeft | textTop);
    const Rect ink = inkBox(s);
    // The cell starts at row 5 and the ascent is 11, so the baseline edge is 16 and the last ink
    // row is 15.
    EXPECT_EQ(ink.bottom, 5 + value.ascent()) << "a capital ends on the baseline";
    EXPECT_GE(ink.top, 5);
    EXPECT_GE(ink.left, 10);
    // Two columns of slack allow for the blank space a glyph carries on its left side.
    EXPECT_LE(ink.left, 12);
}

// Right alignment puts the end of the text at the rectangle's right edge, so
// " 1" and "60" end in the same place and the blank only reaches left.
TEST_F(Fonts, RightAlignedTextsEndAtTheSameEdge) {
    int rights[3];
    const char* texts[3] = {" 1", "60", "-10"};
    for (int k = 0; k < 3; ++k) {
        // Each text gets a fresh surface, otherwise the ink box would take in the texts drawn
        // before it.
        Surface s(60, 20);
        TextStyle style;
        s.drawText(texts[k], {5, 0, 40, 20}, value, style, textRight);
        const Rect ink = inkBox(s);
        rights[k] = ink.right;
        EXPECT_LE(ink.right, 40) << texts[k];
        // The last digit may keep up to two blank columns before the edge at 40. The comparisons
        // after the loop then demand the same column for all three texts.
        EXPECT_GE(ink.right, 38) << texts[k];
    }
    EXPECT_EQ(rights[0], rights[1]);
    EXPECT_EQ(rights[1], rights[2]);
}

TEST_F(Fonts, TextIsClippedToItsRectangleUnlessToldOtherwise) {
    Surface s(60, 20), t(60, 20);
    TextStyle style;
    const Rect r{10, 3, 20, 10};  // narrower and lower than the text
    s.drawText("Gate 10", r, value, style, textLeft);
    const Rect ink = inkBox(s);
    EXPECT_GE(ink.left, r.left);
    EXPECT_LE(ink.right, r.right);
    EXPECT_LE(ink.bottom, r.bottom);
    // Same text and rectangle, with only the flag added, so ink past column 20 can come from
    // nothing but the lifted clip.
    t.drawText("Gate 10", r, value, style, textLeft | textNoClip);
    EXPECT_GT(inkBox(t).right, r.right);
}

TEST_F(Fonts, TextHonoursTheSurfaceClip) {
    Surface s(60, 20);
    // Takes rows 0 to 7 out across the full width. The text rectangle is the whole surface, so its
    // own clip cannot be what keeps these rows bare.
    s.excludeClip({0, 0, 60, 8});
    TextStyle style;
    s.drawText("Hold", s.bounds(), value, style, textLeft);
    EXPECT_GE(inkBox(s).top, 8);
}

// Coverage blends each channel between the ground and the text colour; a
// fully covered pixel takes the colour itself.
TEST_F(Fonts, GlyphEdgesBlendBetweenGroundAndColour) {
    Surface s(30, 20);
    s.fillRect(s.bounds(), kGrey);
    TextStyle style;
    // Against a ground of 60 in each channel, red has to fall while green and blue have to rise,
    // so a blend running the wrong way shows in every channel.
    style.colour = {0, 255, 120};
    s.drawText("1l", s.bounds(), value, style, textLeft);
    int exact = 0, blended = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            const Colour c = s.colourAt(x, y);
            // Skips pixels the text left alone, so the two counters see only touched ones.
            if (c == kGrey)
                continue;
            c == style.colour ? ++exact : ++blended;
            EXPECT_LE(c.r, kGrey.r) << x << "," << y;
            EXPECT_GE(c.g, kGrey.g) << x << "," << y;
            EXPECT_GE(c.b, kGrey.b) << x << "," << y;
            // Only blue needs this far limit: red ends at 0 and green at 255, which an 8-bit
            // channel cannot pass.
            EXPECT_LE(c.b, style.colour.b) << x << "," << y;
        }
    EXPECT_GE(exact, 1);
    EXPECT_GE(blended, 1);
}

TEST_F(Fonts, OpaqueTextFillsItsCellTransparentTextLeavesTheGround) {
    Surface s(60, 20), t(60, 20);
    s.fillRect(s.bounds(), kGrey);
    t.fillRect(t.bounds(), kGrey);
    TextStyle style;
    style.colour = kWhite;
    style.opaque = true;
    style.background = {0, 0, 90};
    // The cell is 13 rows high from row 2, so it covers rows 2 to 14 although the rectangle goes
    // on to 20. The letters m and s have no tall or hanging strokes, which leaves the first and
    // last cell rows to the background.
    s.drawText("ms", {4, 2, 60, 20}, unit, style, textLeft);
    EXPECT_EQ(s.colourAt(4, 2), style.background) << "the cell's top left corner";
    EXPECT_EQ(s.colourAt(4, 2 + 12), style.background) << "the cell's last row";
    EXPECT_EQ(s.colourAt(4, 2 + 13), kGrey) << "below the cell";
    style.opaque = false;
    t.drawText("ms", {4, 2, 60, 20}, unit, style, textLeft);
    EXPECT_EQ(t.colourAt(4, 2), kGrey);
}

TEST_F(Fonts, OpaqueClippedLineFillsItsWholeBox) {
    Surface s(80, 24);
    const Rect box{2, 2, 70, 20};
    // The start row is (2 + 20 - 14) / 2 = 4, which centres a 14 pixel line in the 18 pixel box
    // with two rows free above and below. The corners tested next therefore lie outside the text
    // cell.
    s.drawTextOpaqueClipped("internal", 6, (box.top + box.bottom - 14) / 2, box, value, kWhite, {0, 100, 0});
    EXPECT_EQ(s.colourAt(box.left, box.top), (Colour{0, 100, 0}));
    EXPECT_EQ(s.colourAt(box.right - 1, box.bottom - 1), (Colour{0, 100, 0}));
    EXPECT_EQ(s.pixel(box.right, box.bottom), 0u);
    // The search uses the fill as background and stays within the box, since the untouched pixels
    // outside differ from the fill and would count as ink.
    const Rect ink = inkBox(s, Colour{0, 100, 0}.word(), box);
    EXPECT_GE(ink.left, 6);
}

TEST_F(Fonts, WordBreaksWrapAtSpacesAndKeepLongWordsWhole) {
    auto advance = [this](char c) { return value.textWidth(&c, 1); };
    const char* text = "gate opens before the transient\nunbreakableword";
    // Exactly the width of the first 17 characters, so the first line just fits and the next word
    // has to move down.
    const int wide = value.textWidth("gate opens before", 17);
    std::vector<std::string> lines;
    const int count = layoutText(text, wide, true, false, advance,
                                 [&](const TextLine& l) { lines.emplace_back(l.start, std::size_t(l.length)); });
    ASSERT_EQ(count, 3);
    EXPECT_EQ(lines[0], "gate opens before");
    // The blank at the break belongs to neither line, and the newline ends this line.
    EXPECT_EQ(lines[1], "the transient");
    EXPECT_EQ(lines[2], "unbreakableword");

    Surface s(200, 60);
    TextStyle style;
    // The result is the height of the whole text, 6 * 14 = 84, although the rectangle and the
    // surface are only 60 rows high.
    const int height = s.drawText(text, {0, 0, 30, 60}, value, style, textWordBreak);
    EXPECT_EQ(height, 14 * 6) << "one word per line, each line 14 pixels";
}

}  // namespace
