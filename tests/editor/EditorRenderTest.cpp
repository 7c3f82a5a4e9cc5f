// The off-screen picture of the whole editor window.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "editor/EditorRender.h"
#include "editor/WaveView.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/PngFile.h"

namespace {

using namespace geometry;

class EditorRender : public EditorFixture {
protected:
    // The render takes and releases the skin itself; the fixture's own
    // hold on it is dropped so the count can be checked.
    void SetUp() override {
        // The fixture's own set-up has to run first, since it creates what is released here. The
        // state goes before the skin, and the pointer is cleared so that no test reads a skin that
        // may be gone.
        EditorFixture::SetUp();
        releaseEditorState(state);
        releaseEditorSkin();
        skin = nullptr;
    }
};

TEST_F(EditorRender, PictureShowsTheEffectsStateAndChangesNothing) {
    setParameter(paramThreshold, 60.0f);  // the threshold handle at the bottom
    setParameter(paramReleaseCurve, 2.0f);
    effect->engine.gateGain.store(0.5f);
    effect->waveColumns[inputMaxRow][5] = 16384;
    effect->waveColumns[inputMinRow][5] = -16384;
    // The column is drawn at its distance from the index: 5 - 4 = 1. Column 6, beside it at x = 2,
    // is left unfilled and serves as the bare-skin check below.
    effect->waveColumnIndex = 4;  // column 5 is drawn at x = 1
    effect->engine.viewPeaks.value[0].store(0.25f);
    announceViewPeaksWrite(effect->engine);

    Surface picture;
    ASSERT_TRUE(renderEditorImage(*effect, picture));
    EXPECT_EQ(openEditorCount(), 0) << "the skin is released again";
    ASSERT_EQ(picture.width(), kWindowWidth);
    ASSERT_EQ(picture.height(), kWindowHeight);
    EXPECT_EQ(effect->waveColumnIndex, 4);
    EXPECT_EQ(effect->engine.viewPeaks.value[0].load(), 0.25f);
    EXPECT_EQ(effect->waveColumns[inputMaxRow][5], 16384);

    // The render gave its skin back, so the test takes its own hold to compare against. The
    // reference s is good until the release further down.
    ASSERT_TRUE(acquireEditorSkin());
    const EditorSkin& s = *editorSkin();
    EXPECT_EQ(picture.colourAt(0, 0), s.skinDC.colourAt(0, 0));
    EXPECT_EQ(picture.colourAt(25, 205), s.faderHandleBitmap.colourAt(0, 0)) << "threshold handle at its bottom end";
    EXPECT_EQ(picture.colourAt(132 + 11, 225 + 7), s.softFaceBitmap.colourAt(11, 7));
    // Samples of +-16384 are half of full scale and cover wave rows 64 to 191, so row 100 lies
    // inside the stroke.
    EXPECT_EQ(picture.colourAt(waveOnWindow.left + 1, waveOnWindow.top + 100), EditorSkin::inputPen);
    EXPECT_EQ(picture.colourAt(waveOnWindow.left + 2, waveOnWindow.top + 100),
              s.skinDC.colourAt(waveOnWindow.left + 2, waveOnWindow.top + 100));
    // At gain 0.5 the display is part open: row 100 shows the skin, while row 60 still shows the
    // bar.
    EXPECT_EQ(picture.colourAt(330, 13 + 100), s.skinDC.colourAt(330, 13 + 100)) << "the gap at gain 0.5";
    EXPECT_EQ(picture.colourAt(330, 13 + 60), s.levelBarBitmap.colourAt(2, 60));
    releaseEditorSkin();

    Surface again;
    ASSERT_TRUE(renderEditorImage(*effect, again));
    for (int y = 0; y < kWindowHeight; ++y)
        for (int x = 0; x < kWindowWidth; ++x)
            ASSERT_EQ(again.pixel(x, y), picture.pixel(x, y)) << "the same state gives the same picture";
}

TEST_F(EditorRender, PictureSurvivesAPngRoundTrip) {
    Surface picture, back;
    ASSERT_TRUE(renderEditorImage(*effect, picture));
    // The process id in the name keeps test runs going on at the same time from overwriting each
    // other's file.
    const std::string path = ::testing::TempDir() + "hushwarden-editor-" + std::to_string(::getpid()) + ".png";
    ASSERT_TRUE(writePng(path.c_str(), picture));
    ASSERT_TRUE(readPng(path.c_str(), back));
    std::remove(path.c_str());
    // The sizes are asserted before the loop, which indexes both pictures with one set of bounds.
    ASSERT_EQ(back.width(), picture.width());
    ASSERT_EQ(back.height(), picture.height());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ASSERT_EQ(back.pixel(x, y), picture.pixel(x, y)) << x << "," << y;
}

}  // namespace
