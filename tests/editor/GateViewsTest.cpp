// The gate parameter graph, the value row and gate number texts, the
// release curve faces, the gate state display and the paint as a whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "editor/GateViews.h"
#include "core/NumberText.h"
#include "editor/WaveView.h"
#include "tests/editor/EditorFixture.h"

namespace {

using namespace geometry;

TEST(GraphShape, CornersFollowAttackHoldReleaseAndSoftgate) {
    struct Case {
        float attack, hold, release, softgate;
        GraphShape expected;
    };
    // Expected values stand in the order floor row, attack end, hold end, release end. The floor
    // is row 38 less the whole rows of softgate x 0.033f: softgate 500 gives 16.5, cut to 16,
    // hence row 22.
    const Case cases[] = {
        {5, 0, 20, 0, {38, 0, 0, 2}},         // attack 0.5 ms
        {10, 0, 20, 0, {38, 0, 0, 2}},        // attack 1 ms: 0.122 pixels
        {69, 600, 900, 0, {38, 7, 80, 189}},  // the largest settings run past the panel
        {0, 41, 82, 500, {22, 0, 5, 15}},     // release 82 ms is 10 pixels
        {0, 0, 20, 1000, {6, 0, 0, 2}},       // 0.033f is just below 0.033: 32, not 33 rows
        {0, 0, 20, 992.1875f, {6, 0, 0, 2}}, {0, 0, 20, 30.3f, {38, 0, 0, 2}},  // 30.3 x 0.033f = 0.9999 rows
    };
    for (const Case& c : cases) {
        const GraphShape g = graphShape(c.attack, c.hold, c.release, c.softgate);
        EXPECT_EQ(g.floorRow, c.expected.floorRow) << "softgate " << c.softgate;
        EXPECT_EQ(g.attackEnd, c.expected.attackEnd) << "attack " << c.attack;
        EXPECT_EQ(g.holdEnd, c.expected.holdEnd) << "hold " << c.hold;
        EXPECT_EQ(g.releaseEnd, c.expected.releaseEnd) << "release " << c.release;
    }
}

// The rows belong to the columns strictly between the two ends of the release, so 10 pixels give 9
// rows. Each row is the open line's row 6 plus a fraction of the depth to the floor: the first
// point of curve 1 lies halfway, at 6 + 16 = 22 for softgate 0 and at 6 + 8 = 14 for softgate 500.
TEST(GraphShape, ReleaseCurveRowsOverTenPixels) {
    struct Case {
        float curve, softgate;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {1, 0, {22, 27, 30, 32, 34, 35, 36, 37, 38}},
        {2, 0, {7, 9, 13, 18, 25, 30, 34, 36, 38}},
        {1, 500, {14, 16, 18, 19, 20, 20, 21, 21, 22}},
        {2, 500, {6, 7, 9, 12, 15, 18, 20, 21, 22}},
        {1.5f, 0, {22, 27, 30, 32, 34, 35, 36, 37, 38}},  // the curve's integer part counts
        {0, 0, {}},
        {3, 0, {}},  // any other value is drawn as linear
    };
    for (const Case& c : cases) {
        int rows[16];
        // The return value says how many entries were filled, so only those are compared. Zero
        // stands for a release without curve points, which is how the linear cases are recognised.
        const int n = releaseCurveRows(c.curve, 10, c.softgate, rows, 16);
        EXPECT_EQ(std::vector<int>(rows, rows + n), c.rows) << "curve " << c.curve << ", softgate " << c.softgate;
    }
    // Nineteen inner points of a 20-pixel release do not fit in four entries. The result is then 0
    // and not a shortened curve.
    int rows[4];
    EXPECT_EQ(releaseCurveRows(1, 1, 0, rows, 4), 0) << "a release of one pixel has no inner points";
    EXPECT_EQ(releaseCurveRows(2, 20, 0, rows, 4), 0) << "more points than room";
}

// The four formatters share one signature, so a single table of function pointers covers them.
TEST(ValueTexts, FormatsOfTheValueRowAndTheGateNumber) {
    struct Case {
        void (*format)(char*, std::size_t, float);
        float value;
        const char* text;
    };
    // Threshold is held as a positive number and shown negated; the gate number is held from 0 and
    // shown from 1. Attack counts in tenths of a millisecond below 10 and as value - 9 whole
    // milliseconds from there, so 69 reads 60. Ties go to the even digit: 2.5 gives 2 but 3.5
    // gives 4. Widths are minimums, so 1234 is not cut.
    const Case cases[] = {
        {thresholdText, 10, "-10"},    {thresholdText, 1, "-1"},       {thresholdText, 60, "-60"},
        {attackText, 5, "0.5"},        {attackText, 0, "0.0"},         {attackText, 10, " 1"},
        {attackText, 69, "60"},        {attackText, 2.5f, "0.2"},      {attackText, 7.5f, "0.8"},
        {timeText, 0, "  0"},          {timeText, 600, "600"},         {timeText, 2.5f, "  2"},
        {timeText, 3.5f, "  4"},       {timeText, 1234, "1234"},       {gateNumberText, 0, "Gate 1"},
        {gateNumberText, 8, "Gate 9"}, {gateNumberText, 9, "Gate 10"}, {gateNumberText, 127, "Gate 128"},
    };
    for (const Case& c : cases) {
        char text[32];
        c.format(text, sizeof text, c.value);
        EXPECT_STREQ(text, c.text) << "value " << c.value;
    }
}

// The editor's own formatting agrees with the C library's "%W.Pf" here
// (glibc rounds exactly), over floats with and without exact ties.
TEST(ValueTexts, FixedFormattingMatchesTheCLibraryForFloats) {
    // The range takes in negative values that round to zero, where the sign must survive: i = -1
    // gives -0.05, which "%2.0f" prints as "-0".
    for (int i = -4000; i <= 20000; ++i) {
        // The product with 0.05f and the quotient by 20 can differ in the last bit, so both are
        // tried. Steps of 0.25 supply the exact ties, such as 0.5 at no decimals and 0.25 at one.
        for (float v : {float(i) * 0.05f, float(i) / 20.0f, float(i) * 0.25f, float(i) / 10.0f}) {
            // These are the widths and precisions seen in the value row texts: " 1" is 2.0, "  0"
            // is 3.0 and "0.5" is 1.1.
            for (auto [width, precision] : {std::pair{2, 0}, std::pair{3, 0}, std::pair{1, 1}}) {
                char ours[64], theirs[64];
                formatFixed(ours, sizeof ours, v, width, precision);
                std::snprintf(theirs, sizeof theirs, "%*.*f", width, precision, double(v));
                ASSERT_STREQ(ours, theirs) << "value " << v << " width " << width << " precision " << precision;
            }
        }
    }
}

// Gives the tests three places to read pixels from: the off-screen parameter graph, the painted
// window and the untouched skin. Most checks compare the second with one of the others, so they do
// not depend on fixed colours.
class GateViews : public EditorFixture {
protected:
    // Recognises the graph by its pen colour alone, which keeps the gate number on the same
    // surface out of the count.
    bool graphPixel(int x, int y) const { return state.paramViewDC.colourAt(x, y) == EditorSkin::triggerPen; }
    Colour at(int x, int y) const { return window.surface.colourAt(x, y); }
    Colour skinAt(int x, int y) const { return skin->skinDC.colourAt(x, y); }
};

// Softgate 0, linear, release 82 ms: a line from (xH, 6) to (xH + 10, 38),
// one pixel per row, then the floor to column 158.
TEST_F(GateViews, LinearReleaseIsAStraightLineToTheFloor) {
    // Attack 0 keeps the rise in column 0, and hold 41 ms is 5 pixels, so the release runs from
    // column 5 to column 15.
    setParameter(paramAttack, 0.0f);
    setParameter(paramHold, 41.0f);
    setParameter(paramRelease, 82.0f);
    setParameter(paramSoftgate, 0.0f);
    setParameter(paramReleaseCurve, 0.0f);
    drawParameterGraph(*effect, state);
    // Rows 6 and 38 are left out because the open line and the floor fill them, and column 0
    // because the attack rise stands there. What remains in each row can only be the release line.
    for (int y = 7; y < 38; ++y) {
        std::vector<int> columns;
        for (int x = 1; x < 160; ++x)
            if (graphPixel(x, y))
                columns.push_back(x);
        ASSERT_EQ(columns.size(), 1u) << "row " << y;
        // The line moves 10 columns in 32 rows; at row 22, for example, it is due at 5 + 16 x 10 /
        // 32 = 10. Half a pixel is the most that rounding to a column may add.
        const double exact = 5.0 + (y - 6) * 10.0 / 32.0;
        EXPECT_NEAR(columns[0], exact, 0.5) << "row " << y;
    }
    for (int x = 0; x < 6; ++x)
        EXPECT_TRUE(graphPixel(x, 6)) << "the open line, column " << x;
    for (int y = 7; y <= 38; ++y)
        EXPECT_TRUE(graphPixel(0, y)) << "attack 0 rises straight up, row " << y;
    for (int x = 15; x < 159; ++x)
        EXPECT_TRUE(graphPixel(x, 38)) << "floor, column " << x;
    EXPECT_FALSE(graphPixel(159, 38)) << "the last line's end point is excluded";
    EXPECT_FALSE(graphPixel(10, 39));
}

TEST_F(GateViews, LogarithmicReleasePassesThroughItsRows) {
    // Same columns as the linear release, but softgate 500 lifts the floor to row 22, so the rows
    // are those of the third case in the curve table above.
    setParameter(paramAttack, 0.0f);
    setParameter(paramHold, 41.0f);
    setParameter(paramRelease, 82.0f);
    setParameter(paramReleaseCurve, 1.0f);
    setParameter(paramSoftgate, 500.0f);
    drawParameterGraph(*effect, state);
    const int rows[] = {14, 16, 18, 19, 20, 20, 21, 21, 22};
    for (int j = 1; j <= 9; ++j)
        EXPECT_TRUE(graphPixel(5 + j, rows[j - 1])) << "point " << j;
    EXPECT_TRUE(graphPixel(15, 22));
    EXPECT_TRUE(graphPixel(100, 22)) << "the floor at softgate 500 is row 22";
    EXPECT_FALSE(graphPixel(100, 38));
    EXPECT_TRUE(graphPixel(0, 22)) << "the graph starts on the floor";
}

TEST_F(GateViews, GateNumberIsGreenAndRightAligned) {
    drawParameterGraph(*effect, state);
    // Starting at -1 makes the alignment check fail if no green pixel is found at all.
    int right = -1, greenish = 0;
    for (int y = 0; y < 39; ++y)
        for (int x = 0; x < 200; ++x) {
            const Colour c = state.paramViewDC.colourAt(x, y);
            // Any shade of pure green counts, since smoothed glyph edges are darker than the pen
            // that draws them; the graph's own colour is excluded.
            if (c.g > 0 && c.r == 0 && c.b == 0 && c != EditorSkin::triggerPen) {
                ++greenish;
                right = std::max(right, x);
                EXPECT_TRUE(gateNumberRect.contains(x, y)) << x << "," << y;
            }
        }
    EXPECT_GT(greenish, 20);
    // Three columns of slack allow for the blank space a glyph may leave at its right side.
    EXPECT_GE(right, gateNumberRect.right - 3);
}

// Only the eight rows 71..78 of the value row reach the window, and the
// skin's 8 x 8 pixels at its left end stay visible.
TEST_F(GateViews, ValueRowShowsItsTextsInEightRows) {
    setParameter(paramThreshold, 10.0f);
    setParameter(paramAttack, 69.0f);
    // The colour {1, 2, 3} marks pixels that nothing has painted, so a draw outside the strip
    // shows up as a change.
    window.surface.fillRect(window.surface.bounds(), {1, 2, 3});
    drawValueRow(*effect, state, window.surface);
    for (int x = 10; x < 170; ++x)
        for (int y = 60; y < 90; ++y) {
            const bool shown = valueRowShown.contains(x, y);
            if (!shown) {
                ASSERT_EQ(at(x, y), (Colour{1, 2, 3})) << "outside the strip " << x << "," << y;
            }
        }
    for (int y = 71; y < 79; ++y)
        for (int x = 14; x < 17; ++x)
            EXPECT_EQ(at(x, y), skinAt(x, y)) << "the skin's glare at " << x << "," << y;
    int white = 0;
    for (int y = 71; y < 79; ++y)
        for (int x = 22; x < 160; ++x) {
            const Colour c = at(x, y);
            // Smoothed white text on black yields only greys, so unequal channels would mean that
            // skin or another colour had come through.
            EXPECT_EQ(c.r == c.g && c.g == c.b, true) << "white text on black at " << x << "," << y;
            white += c.r > 200 ? 1 : 0;
        }
    EXPECT_GT(white, 30);
    // "-10" right-aligned in (10..32), "dB" from column 34.
    auto inkIn = [&](int x0, int x1) {
        // Counts pixels brighter than 60, which takes in the soft edges of the glyphs; x0 is
        // included and x1 is not.
        int n = 0;
        for (int y = 71; y < 79; ++y)
            for (int x = x0; x < x1; ++x)
                n += at(x, y).r > 60 ? 1 : 0;
        return n;
    };
    EXPECT_GT(inkIn(22, 33), 0);
    EXPECT_EQ(inkIn(33, 34), 0) << "the threshold value ends inside its rectangle";
    EXPECT_GT(inkIn(34, 46), 0) << "dB";
}

TEST_F(GateViews, ReleaseCurveButtonShowsTheFaceOfTheCurve) {
    struct Case {
        float curve;
        const Surface* face;  // null: the skin's own face
    };
    for (const Case& c :
         {Case{0, nullptr}, Case{1, &skin->logFaceBitmap}, Case{2, &skin->softFaceBitmap}, Case{7, nullptr}}) {
        // One window is painted for all curves in turn, so the last case also proves that the soft
        // face of the case before it is replaced by the skin's own.
        setParameter(paramReleaseCurve, c.curve);
        paintEditor(*effect, state, window.surface);
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 23; ++x) {
                const Colour want = c.face != nullptr ? c.face->colourAt(x, y) : skinAt(132 + x, 225 + y);
                ASSERT_EQ(at(132 + x, 225 + y), want) << "curve " << c.curve << " at " << x << "," << y;
            }
    }
    // Without a difference between the bitmaps and the skin, the loop above would pass even if no
    // face were drawn.
    EXPECT_NE(skin->logFaceBitmap.colourAt(11, 7), skinAt(143, 232)) << "the faces differ from the skin's";
}

// The gap of the gate state display: rows 129 - W .. 127 + W show the skin,
// W = gain x 128, the rest the level bar.
TEST_F(GateViews, GateStateGapGrowsWithTheGain) {
    struct Case {
        float gain;
        int first, last;  // rows of the gap; first > last: none
    };
    for (const Case& c :
         {Case{0.0f, 1, 0}, Case{0.0078f, 1, 0}, Case{0.0078125f, 128, 128}, Case{0.5f, 65, 191}, Case{1.0f, 1, 255}}) {
        effect->engine.gateGain.store(c.gain);
        drawGateStateDisplay(*effect, state);
        // The surface is shared by all the cases, so no clip region may stay on it for the next
        // gain.
        state.compositeDC.clearClip();
        for (int row = 0; row < kGateStateRows; ++row) {
            const bool gap = row >= c.first && row <= c.last;
            for (int x = 0; x < kGateStateWidth; ++x) {
                // Gap pixels are taken from the skin at the display's place on the window, bar
                // pixels from the bitmap's own coordinates.
                const Colour want = gap ? skinAt(gateStateOnWindow.left + x, gateStateOnWindow.top + row)
                                        : skin->levelBarBitmap.colourAt(x, row);
                ASSERT_EQ(state.compositeDC.colourAt(kGateStateColumn + x, row), want)
                    << "gain " << c.gain << ", row " << row << ", column " << x;
            }
        }
    }
}

TEST_F(GateViews, TickPutsTheGateStateOnTheWindow) {
    redrawWave(*effect, state);
    // The gain is set after the wave is redrawn, leaving displayTick to bring the new gap to the
    // window. At 0.5 the gap starts at row 65, so row 64 is the last bar row above it and row 100
    // lies inside.
    effect->engine.gateGain.store(0.5f);
    displayTick(*effect, state);
    EXPECT_EQ(at(330, 13 + 100), skinAt(330, 13 + 100));
    EXPECT_EQ(at(330, 13 + 64), skin->levelBarBitmap.colourAt(2, 64));
    EXPECT_EQ(at(340, 13 + 256), skin->levelBarBitmap.colourAt(12, 256));
}

TEST_F(GateViews, PaintPutsEveryPartInItsPlace) {
    setParameter(paramThreshold, 10.0f);
    // The controls must exist before updateControls can set their handles, and the off-screen
    // surfaces must be drawn before paintEditor copies them.
    createControls(state, *skin);
    updateControls(*effect, state);
    redrawWave(*effect, state);
    drawGateStateDisplay(*effect, state);
    composeWaveView(*effect, state);
    window.surface.fillRect(window.surface.bounds(), {1, 2, 3});
    paintEditor(*effect, state, window.surface);
    EXPECT_EQ(at(0, 0), skinAt(0, 0));
    EXPECT_EQ(at(170, 60), skinAt(170, 60));
    EXPECT_EQ(at(361, 282), skinAt(361, 282));
    // The graph surface is copied from its row 6 on, so the open line lands on window row 19.
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 151; ++x)
            ASSERT_EQ(at(13 + x, 19 + y), state.paramViewDC.colourAt(x, 6 + y)) << "graph " << x << "," << y;
    for (int y = 0; y < kWaveRows; y += 5)
        for (int x = 0; x < kWaveColumns; ++x)
            ASSERT_EQ(at(175 + x, 13 + y), state.compositeDC.colourAt(x, y)) << "wave " << x << "," << y;
    // Column 122 of the composite surface appears at window column 328, not at 175 + 122, so the
    // gate state is copied separately from the wave.
    EXPECT_EQ(at(328, 13 + 256), state.compositeDC.colourAt(122, 256));
    // Threshold 10 puts the threshold handle 9 / 59 of the way down.
    const int offset = int(9.0 / 59.0 * 103.0);
    // The offset is int(15.71) = 15. The handle bitmap starts 16 rows above that point, which puts
    // its row 16 on row 133.
    EXPECT_EQ(at(25, 118 + offset - 16), skin->faderHandleBitmap.colourAt(0, 0));
    EXPECT_EQ(at(25, 118 + offset), skin->faderHandleBitmap.colourAt(0, 16));
}

// Hosts may send any value; the views draw without fault and keep to the
// visible geometry (checked under the sanitizers, which stop on overflow).
TEST_F(GateViews, ExtremeParameterValuesDrawWithoutFault) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Converting a NaN or an out-of-range float to int is undefined in C++, so such values have to
    // be limited before they become coordinates. This loop expects no pixels; reaching its end is
    // the check.
    for (float v : {nan, inf, -inf, 1e30f, -1e30f, 5000.0f}) {
        for (int index : {paramAttack, paramHold, paramRelease, paramSoftgate, paramThreshold})
            setParameter(index, v);
        setParameter(paramReleaseCurve, 2.0f);
        effect->engine.gateGain.store(v);
        drawGateStateDisplay(*effect, state);
        composeWaveView(*effect, state);
        paintEditor(*effect, state, window.surface);
    }
    // Threshold and zoom together push the threshold line offset to the
    // 32-bit limits: the lines fall off the panel and draw nothing.
    struct Lines {
        float zoom;
        float threshold;
    };
    for (const Lines& l : {Lines{-1.0f, -200.0f}, Lines{-1e8f, 10.0f}, Lines{1e8f, -200.0f}, Lines{16.0f, -200.0f}}) {
        setParameter(paramZoom, l.zoom);
        setParameter(paramThreshold, l.threshold);
        composeWaveView(*effect, state);
        // A threshold line would cross the panel, so scanning one column over all rows is enough
        // to find it.
        for (int y = 0; y < kWaveRows; ++y)
            ASSERT_NE(state.compositeDC.colourAt(80, y), EditorSkin::thresholdPen)
                << "zoom " << l.zoom << ", threshold " << l.threshold << ", row " << y;
    }
    setParameter(paramZoom, 1.0f);
    setParameter(paramThreshold, 10.0f);

    // A release far past the panel still draws the visible part of its curve.
    setParameter(paramAttack, 0.0f);
    // The release curve is still 2 from the loop above. At 0.122 pixels per millisecond this
    // release is about 122000 pixels long, so the visible columns hold only its nearly flat
    // beginning.
    setParameter(paramHold, 0.0f);
    setParameter(paramSoftgate, 0.0f);
    setParameter(paramRelease, 1.0e6f);
    drawParameterGraph(*effect, state);
    EXPECT_TRUE(graphPixel(0, 6));
    int drawn = 0;
    for (int y = 6; y < 39; ++y)
        for (int x = 1; x < 160; ++x)
            drawn += graphPixel(x, y) ? 1 : 0;
    EXPECT_GT(drawn, 100) << "the soft curve leaves the open line slowly across the panel";
}

TEST_F(GateViews, PaintSkipsOnlyTheAbsentControl) {
    createControls(state, *skin);
    updateControls(*effect, state);
    // The fader is removed after the handles were set, so the remaining ones keep their proper
    // offsets.
    state.faders[faderThreshold].reset();
    window.surface.fillRect(window.surface.bounds(), {1, 2, 3});
    paintEditor(*effect, state, window.surface);
    // Row 16 of the large handle bitmap lies on the offset row, as in the paint test above; for
    // the small zoom handle it is row 11.
    const int attackRow = attackFaderPlace.top + state.faders[faderAttack]->getHandleOffset();
    EXPECT_EQ(at(attackFaderPlace.left, attackRow), skin->faderHandleBitmap.colourAt(0, 16))
        << "the attack fader is drawn without the threshold fader";
    const int zoomRow = zoomFaderPlace.top + state.faders[faderZoom]->getHandleOffset();
    EXPECT_EQ(at(zoomFaderPlace.left, zoomRow), skin->smallHandleBitmap.colourAt(0, 11));
    EXPECT_EQ(at(30, 130), skinAt(30, 130)) << "the absent fader's track shows the skin";
}

TEST_F(GateViews, PaintWithoutControlsDrawsTheRest) {
    // createControls is not called here, so the painter meets no faders at all and must still copy
    // the skin and the graph.
    window.surface.fillRect(window.surface.bounds(), {1, 2, 3});
    paintEditor(*effect, state, window.surface);
    EXPECT_EQ(at(30, 130), skinAt(30, 130)) << "the track shows the skin";
    EXPECT_EQ(at(13, 19), state.paramViewDC.colourAt(0, 6));
}

}  // namespace
