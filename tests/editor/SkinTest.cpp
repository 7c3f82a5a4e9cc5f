// The shared skin: the bitmaps the library carries, their agreement with
// the art code, the sharing between editors and the glow.
#include <gtest/gtest.h>

#include <string>

#include "editor/EditorGeometry.h"
#include "editor/EditorSkin.h"
#include "editor/SkinArt.h"
#include "editor/SkinBitmaps.h"

namespace {

TEST(SkinBitmaps, NineBitmapsLoadByIdAtTheirSizes) {
    const struct {
        int id, width, height;
    } expected[] = {{125, 362, 283}, {107, 13, 257}, {111, 23, 14}, {114, 23, 14}, {117, 44, 18},
                    {118, 19, 34},   {119, 13, 21},  {123, 15, 23}, {124, 15, 23}};
    for (const auto& e : expected) {
        Surface s;
        ASSERT_TRUE(loadSkinBitmap(nullptr, e.id, s)) << "bitmap " << e.id;
        EXPECT_EQ(s.width(), e.width) << "bitmap " << e.id;
        EXPECT_EQ(s.height(), e.height) << "bitmap " << e.id;
    }
    Surface none;
    EXPECT_FALSE(loadSkinBitmap(nullptr, 126, none)) << "126 is the menu, not a bitmap";
}

// The bitmaps in resources/generated are the art code's output: a change to
// the art that was not regenerated (or a hand edit) shows up here.
TEST(SkinBitmaps, CarriedBitmapsAreWhatTheArtCodeDraws) {
    for (const SkinBitmapFile& f : skinBitmapFiles) {
        Surface drawn, carried;
        ASSERT_TRUE(drawSkinArt(f.id, drawn));
        ASSERT_TRUE(loadSkinBitmap(nullptr, f.id, carried));
        ASSERT_EQ(drawn.width(), carried.width());
        ASSERT_EQ(drawn.height(), carried.height());
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                differing += drawn.pixel(x, y) != carried.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << f.name << ".bmp is stale: rebuild it with the skin-art target";
    }
}

TEST(EditorSkinSharing, FirstEditorCreatesTheSkinAndTheLastReleasesIt) {
    ASSERT_EQ(openEditorCount(), 0);
    EXPECT_EQ(editorSkin(), nullptr);
    ASSERT_TRUE(acquireEditorSkin());
    EditorSkin* first = editorSkin();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(acquireEditorSkin());
    EXPECT_EQ(editorSkin(), first) << "a second editor shares the skin";
    EXPECT_EQ(openEditorCount(), 2);

    releaseEditorSkin();
    ASSERT_EQ(editorSkin(), first) << "closing one of two keeps the skin";
    EXPECT_TRUE(first->valueFont.valid());
    EXPECT_EQ(first->skinDC.width(), geometry::kWindowWidth);
    releaseEditorSkin();
    EXPECT_EQ(editorSkin(), nullptr);
    EXPECT_EQ(openEditorCount(), 0);
    releaseEditorSkin();
    EXPECT_EQ(openEditorCount(), 0) << "a release too many does not go below zero";
}

TEST(EditorSkinSharing, SkinHoldsItsFontsAndBitmaps) {
    ASSERT_TRUE(acquireEditorSkin());
    const EditorSkin& s = *editorSkin();
    EXPECT_EQ(s.valueFont.height(), 14);
    EXPECT_EQ(s.unitFont.height(), 13);
    EXPECT_EQ(s.glowDC.width(), kGlowColumns);
    EXPECT_EQ(s.glowDC.height(), kGlowRows);
    EXPECT_EQ(s.levelBarBitmap.height(), 257);
    EXPECT_EQ(s.glowAdd[5 * kGlowRows + 3], float(s.glowDC.colourAt(5, 3).r)) << "tables come from the glow bitmap";
    releaseEditorSkin();
}

// Red 0 keeps a pixel (keep 1, add 0); red 255 makes it white (keep 0, add
// 255); only the red channel of the glow counts, and it serves all three
// channels of the pixel below.
TEST(Glow, RedZeroKeepsThePixelRedFullTurnsItWhiteInBetweenIsTheScreenBlend) {
    EditorSkin skin;
    ASSERT_TRUE(skin.glowDC.create(kGlowColumns, kGlowRows));
    skin.glowDC.setPixel(0, 0, {0, 200, 200});
    skin.glowDC.setPixel(1, 0, {255, 0, 0});
    skin.glowDC.setPixel(0, 1, {128, 0, 0});
    skin.glowDC.setPixel(41, 15, {255, 255, 255});  // last applied pixel
    skin.glowDC.setPixel(42, 0, {255, 255, 255});   // beyond the applied 42 x 16
    buildGlowTables(skin);
    EXPECT_EQ(skin.glowKeep[0], 1.0f);
    EXPECT_EQ(skin.glowAdd[0], 0.0f);
    EXPECT_EQ(skin.glowKeep[1 * kGlowRows], 0.0f);
    EXPECT_EQ(skin.glowAdd[1 * kGlowRows], 255.0f);

    Surface target(50, 20);
    const Colour ground{37, 140, 201};
    target.fillRect(target.bounds(), ground);
    applyGlow(skin, target, 0, 0);
    EXPECT_EQ(target.colourAt(0, 0), ground);
    EXPECT_EQ(target.colourAt(1, 0), (Colour{255, 255, 255}));
    // c x 127/255 + 128, truncated, in single precision.
    auto screen = [](int c) { return std::uint8_t(int(float(c) * (float(127) / 255.0f) + 128.0f)); };
    EXPECT_EQ(target.colourAt(0, 1), (Colour{screen(37), screen(140), screen(201)}));
    EXPECT_EQ(target.colourAt(41, 15), (Colour{255, 255, 255}));
    EXPECT_EQ(target.colourAt(42, 0), ground) << "column 42 is outside the glow's reach";
}

}  // namespace
