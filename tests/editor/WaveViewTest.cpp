// The wave view: row mapping, threshold lines, the display tick with its
// channel choice, scrolling and composition, the zoom redraw and the
// detailed snapshot.
#include <gtest/gtest.h>

#include "editor/WaveView.h"
#include "tests/editor/EditorFixture.h"

namespace {

using namespace geometry;

// Feeds peaks and stored columns into the wave view and reads the result back from its layers,
// pixel by pixel. displayTick turns the current peaks into one column of the waveColumns ring,
// clears them and scrolls the picture, while redrawWave rebuilds the layers from the stored
// columns and takeDetailedSnapshot fills the ring from the engine's history. The composite lays
// the colour layer over the skin, using the mask made from the input stroke, and adds threshold
// lines and glow. Most tests call redrawWave before the first tick, so that the layers start from
// the known ring.
constexpr Colour kRed = EditorSkin::thresholdPen;

// The expected rows follow 128 - value * zoom / 256. For 2047 at zoom 16 the product is 32752, the
// quotient 127, and the rows are 1 and 255. The bottom row is exclusive, so equal ends mean an
// empty stroke.
TEST(WaveRows, PairsOfColumnValuesMapToRowsAroundTheZeroLine) {
    struct Case {
        std::int32_t max, min, zoom;
        int top, bottom;
    };
    const Case cases[] = {
        {0, 0, 1, 128, 128},                                       // silence: nothing to draw
        {32768, -32768, 1, 0, 256},                                // full scale fills the column at zoom 1
        {16384, -16384, 1, 64, 192}, {2048, -2048, 16, 0, 256},    // 1/16 of full scale reaches the edges at zoom 16
        {2047, -2047, 16, 1, 255},   {32768, -32768, 16, 0, 256},  // and anything beyond is cut there
        {255, -255, 1, 128, 128},                                  // the division truncates towards zero
        {256, -256, 1, 127, 129},    {100000, -3, 3, 0, 128},
    };
    for (const Case& c : cases) {
        const WaveStroke s = waveStroke(c.max, c.min, c.zoom);
        EXPECT_EQ(s.top, c.top) << c.max << " at zoom " << c.zoom;
        EXPECT_EQ(s.bottom, c.bottom) << c.min << " at zoom " << c.zoom;
    }
    EXPECT_EQ(columnValue(1.0f), 32768);
    EXPECT_EQ(columnValue(-1.0f), -32768);
    // -0.99999 * 32768 is about -32767.7, so rounding or flooring would give -32768 here.
    EXPECT_EQ(columnValue(-0.99999f), -32767) << "truncation towards zero";
}

// Adds pixel helpers to the editor fixture. Their coordinates are relative to the wave view, with
// column 121 the newest one on screen.
class WaveView : public EditorFixture {
protected:
    // The composite pixel at column x of the wave view, row y.
    Colour composite(int x, int y) const { return state.compositeDC.colourAt(x, y); }

    // Demands the exact pen colour in every column from the given one on. The parameter lets a
    // caller leave out the columns the glow has tinted.
    bool rowIsRed(int row, int from = 0) const {
        for (int x = from; x < kWaveColumns; ++x)
            if (composite(x, row) != kRed)
                return false;
        return true;
    }

    // Rows of the composite in 16..255 (below the glow) that are red across the view.
    std::vector<int> redRows() const {
        // Rows come out in ascending order, which is the order the expected lists must use.
        std::vector<int> rows;
        for (int y = 16; y < kWaveRows; ++y)
            if (rowIsRed(y))
                rows.push_back(y);
        return rows;
    }

    // Composes from what is already stored, without a display tick, so a test can change threshold
    // or zoom and look at the lines alone.
    void compose() {
        drawGateStateDisplay(*effect, state);
        composeWaveView(*effect, state);
    }
};

// Threshold 10 (amplitude 10000 / 32768): t = 39 at zoom 1, 117 at zoom 3,
// 156 at zoom 4, with lines at 127 - t and 128 + t.
TEST_F(WaveView, ThresholdLinesFollowThresholdAndZoom) {
    setParameter(paramThreshold, 10.0f);
    struct Case {
        int zoom;
        std::int32_t t;
        // Holds only what redRows can find, so a line in rows 0 to 15 is left out and checked
        // separately.
        std::vector<int> rows;
    };
    // With amplitude 10000, t is 10000 * zoom / 256 cut to a whole number. At zoom 3 that is 117
    // and the lines fall on rows 10 and 245; at zoom 4 it is 156, and rows -29 and 284 are both
    // off the view.
    for (const Case& c : {Case{1, 39, {88, 167}}, Case{3, 117, {245}}, Case{4, 156, {}}}) {
        setParameter(paramZoom, float(c.zoom));
        EXPECT_EQ(thresholdLineOffset(effect->thresholdAmplitude.load(), c.zoom), c.t);
        compose();
        EXPECT_EQ(redRows(), c.rows) << "zoom " << c.zoom;
    }
    // Row 10 at zoom 3 lies under the glow: red beyond its 42 columns, red
    // through the glow inside them.
    setParameter(paramZoom, 3.0f);
    compose();
    EXPECT_TRUE(rowIsRed(10, kGlowAppliedColumns));
    Surface red(1, 1);
    red.fillRect(red.bounds(), kRed);
    // Builds the expected strip by painting row 10 red and passing it through applyGlow itself, at
    // the same origin as in the view. The row has to match because the glow depends on both
    // coordinates.
    Surface probe(kGlowAppliedColumns, kGlowAppliedRows);
    for (int x = 0; x < kGlowAppliedColumns; ++x)
        probe.copyFrom(x, 10, 1, 1, red, 0, 0);
    applyGlow(*skin, probe, 0, 0);
    for (int x = 0; x < kGlowAppliedColumns; ++x)
        EXPECT_EQ(composite(x, 10), probe.colourAt(x, 10)) << "column " << x;
}

TEST_F(WaveView, ThresholdAtTheEdgeDrawsNoLine) {
    // Threshold 1 dB at zoom 16: far beyond the panel.
    setParameter(paramThreshold, 1.0f);
    setParameter(paramZoom, 16.0f);
    compose();
    EXPECT_TRUE(redRows().empty());
}

TEST_F(WaveView, AZoomBelowZeroFromAHostMirrorsTheLinesOrDrawsNone) {
    // Threshold 10: t = -39 at zoom -1, lines at 166 and 89; from zoom -4 on
    // both lie off the view, down to the lowest zoom a host can send.
    setParameter(paramThreshold, 10.0f);
    struct Case {
        float zoom;
        std::vector<int> rows;
    };
    // At zoom -1 the upper formula gives 127 + 39 = 166 and the lower one 128 - 39 = 89, so the
    // lines swap places. At -4 they would be at 283 and -28. The last value is far outside the
    // 32-bit integer range.
    for (const Case& c : {Case{-1, {89, 166}}, Case{-4, {}}, Case{-100000, {}}, Case{-1e30f, {}}}) {
        setParameter(paramZoom, c.zoom);
        compose();
        EXPECT_EQ(redRows(), c.rows) << "zoom " << c.zoom;
    }
}

TEST_F(WaveView, TickShowsTheChannelWithTheLargerGainedPeak) {
    struct Case {
        const char* name;
        float maxL, minL, maxR, minR, gain;
        // Whether the left channel is expected to be shown.
        bool left;
    };
    // A channel's peak is the larger magnitude of its two extremes, so -0.6 on the left beats 0.5
    // on the right. Equal peaks go to the right. With gain 0 both gained peaks are 0, which is a
    // tie, so the right is shown although the left input is far louder.
    const Case cases[] = {
        {"left louder by its minimum", 0.2f, -0.6f, 0.5f, -0.1f, 1.0f, true},
        {"right louder", 0.2f, -0.1f, 0.3f, 0.0f, 1.0f, false},
        {"equal peaks", 0.4f, -0.1f, 0.1f, -0.4f, 1.0f, false},
        {"gain 0", 0.9f, -0.9f, 0.1f, -0.1f, 0.0f, false},
    };
    redrawWave(*effect, state);
    for (const Case& c : cases) {
        setViewPeaks(c.maxL, c.minL, c.maxR, c.minR, 0.7f, -0.3f, 0.2f, -0.25f);
        effect->engine.gateGain.store(c.gain);
        // Read before the tick, because the tick moves the index on after writing its column.
        const int position = effect->waveColumnIndex;
        displayTick(*effect, state);
        const float max = c.left ? c.maxL : c.maxR, min = c.left ? c.minL : c.minR;
        EXPECT_EQ(effect->waveColumns[inputMaxRow][position], columnValue(max)) << c.name;
        EXPECT_EQ(effect->waveColumns[inputMinRow][position], columnValue(min)) << c.name;
        // The trigger pair comes from the channel chosen by the input peaks. The left trigger is
        // the louder one in every case, yet the right one is expected whenever the right input
        // wins.
        EXPECT_EQ(effect->waveColumns[triggerMaxRow][position], columnValue(c.left ? 0.7f : 0.2f)) << c.name;
        EXPECT_EQ(effect->waveColumns[triggerMinRow][position], columnValue(c.left ? -0.3f : -0.25f)) << c.name;
        EXPECT_EQ(effect->waveColumns[outputMaxRow][position], columnValue(max * c.gain)) << c.name;
        EXPECT_EQ(effect->waveColumns[outputMinRow][position], columnValue(min * c.gain)) << c.name;
        // 0 marks a live column; the snapshot writes 1 here, and the drawing picks its pens by it.
        EXPECT_EQ(effect->waveColumns[detailRow][position], 0) << c.name;
    }
}

TEST_F(WaveView, TickClearsThePeaksAndAdvancesTheRingWithWrap) {
    redrawWave(*effect, state);
    // 121 is the last of the 122 ring positions, so the next advance has to wrap to 0.
    effect->waveColumnIndex = 121;
    setViewPeaks(0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f);
    displayTick(*effect, state);
    EXPECT_EQ(effect->waveColumnIndex, 0);
    for (int k = 0; k < peakCount; ++k)
        EXPECT_EQ(effect->engine.viewPeaks.value[k].load(), 0.0f) << "peak " << k;
    EXPECT_EQ(effect->waveColumns[inputMaxRow][121], 16384);
    // No new peaks are set in between. Had the first tick left the old ones standing, column 0
    // would repeat 16384.
    displayTick(*effect, state);
    EXPECT_EQ(effect->waveColumnIndex, 1);
    EXPECT_EQ(effect->waveColumns[inputMaxRow][0], 0) << "the next tick saw silence";
}

// Input +-0.5, trigger +-0.75 and gain 0.5 at zoom 1: input rows 64..191,
// trigger 32..223, output 96..159, all in column 121 of the view.
TEST_F(WaveView, NewColumnIsComposedOverTheSkinAndPutOnTheWindow) {
    setParameter(paramThreshold, 60.0f);  // threshold lines at rows 127 and 128 only
    redrawWave(*effect, state);
    setViewPeaks(0.5f, -0.5f, 0.5f, -0.5f, 0.75f, -0.75f, 0.75f, -0.75f);
    effect->engine.gateGain.store(0.5f);
    displayTick(*effect, state);

    const int x = kWaveColumns - 1;
    // Starts below the glow, so the expected colours need no glow arithmetic.
    for (int y = 20; y < kWaveRows; ++y) {
        // The two threshold lines cover the strokes here.
        if (y == 127 || y == 128)
            continue;
        Colour expected = skinUnderWave(x, y);
        // The three strokes are nested, so the test goes from the innermost outwards. The output
        // peak is 0.5 * 0.5 = 0.25, which is 8192 / 256 = 32 rows either side of 128. The trigger
        // is drawn over the input, so rows 64 to 95 show the trigger pen.
        if (y >= 96 && y < 160)
            expected = EditorSkin::outputPen;  // inside the input stroke: the colour layer exactly
        else if (y >= 64 && y < 192)
            expected = EditorSkin::triggerPen;
        else if (y >= 32 && y < 224) {
            const Colour t = EditorSkin::triggerPen;  // beyond it: ORed into the skin
            expected = Colour::fromWord(expected.word() | t.word());
        }
        ASSERT_EQ(composite(x, y), expected) << "row " << y;
        // The window must carry the same pixels as the composite, moved by the view's origin.
        ASSERT_EQ(window.surface.colourAt(waveOnWindow.left + x, waveOnWindow.top + y), expected)
            << "window row " << waveOnWindow.top + y;
    }
    EXPECT_EQ(composite(x - 1, 100), skinUnderWave(x - 1, 100)) << "the older silent column shows the skin";
    // Row 64 is the first row of the input stroke, while row 40 is reached by the trigger alone.
    EXPECT_EQ(state.waveMaskDC.colourAt(x, 64), EditorSkin::maskPen);
    EXPECT_EQ(state.waveMaskDC.colourAt(x, 40), EditorSkin::whiteBrush) << "only the input stroke goes into the mask";

    // The next tick, silent, scrolls the column to 120 and leaves 121 bare.
    displayTick(*effect, state);
    EXPECT_EQ(composite(x - 1, 100), EditorSkin::outputPen);
    EXPECT_EQ(composite(x, 100), skinUnderWave(x, 100));
    // The trigger part outside the input stroke is still ORed with the skin after scrolling, now
    // with the skin pixel of column 120.
    EXPECT_EQ(composite(x - 1, 40), Colour::fromWord(skinUnderWave(x - 1, 40).word() | EditorSkin::triggerPen.word()));
}

TEST_F(WaveView, ClosedGateDrawsNoOutputStroke) {
    redrawWave(*effect, state);
    setViewPeaks(0.5f, -0.5f, 0.5f, -0.5f, 0.25f, -0.25f, 0.25f, -0.25f);
    effect->engine.gateGain.store(0.0f);
    displayTick(*effect, state);
    const int x = kWaveColumns - 1;
    // With gain 0 both ends of the output stroke fall on row 128 and nothing is drawn, so the
    // trigger stroke, rows 96 to 159, shows through at its centre.
    EXPECT_EQ(state.waveColourDC.colourAt(x, 128), EditorSkin::triggerPen);
    EXPECT_EQ(state.waveColourDC.colourAt(x, 70), EditorSkin::inputPen);
    for (int y = 0; y < kWaveRows; ++y)
        EXPECT_NE(state.waveColourDC.colourAt(x, y), EditorSkin::outputPen) << "row " << y;
}

TEST_F(WaveView, SilenceShowsTheSkinWithTheGlow) {
    setParameter(paramThreshold, 60.0f);
    redrawWave(*effect, state);
    displayTick(*effect, state);
    auto glowed = [this](Colour c, int x, int y) {
        // The glow tables are stored column by column: the entry for x, y is at x * kGlowRows + y.
        const float keep = skin->glowKeep[x * kGlowRows + y], add = skin->glowAdd[x * kGlowRows + y];
        // The sum is cut to a whole number, not rounded, and the expected colour must do the same
        // to match exactly.
        auto f = [&](std::uint8_t v) { return std::uint8_t(int(float(v) * keep + add)); };
        return Colour{f(c.r), f(c.g), f(c.b)};
    };
    // The points sit on both sides of the glow's limits, columns 41 and 42 and rows 15 and 16, and
    // keep away from the threshold lines at 127 and 128.
    for (int x : {0, 20, 41, 42, 121})
        for (int y : {0, 7, 15, 16, 100}) {
            const bool inGlow = x < kGlowAppliedColumns && y < kGlowAppliedRows;
            const Colour expected = inGlow ? glowed(skinUnderWave(x, y), x, y) : skinUnderWave(x, y);
            EXPECT_EQ(composite(x, y), expected) << x << "," << y;
        }
}

// The redraw after a zoom change rescales every stored column, not only new ones.
TEST_F(WaveView, ZoomChangeRedrawsAllColumnsAtTheNewScale) {
    for (int k = 0; k < kWaveColumns; ++k) {
        // 4096 / 256 is 16 rows at zoom 1, so the stroke covers 112 to 143. At zoom 8 it is 128
        // rows and fills the column from 0 to 255.
        effect->waveColumns[inputMaxRow][k] = 4096;
        effect->waveColumns[inputMinRow][k] = -4096;
    }
    setParameter(paramZoom, 1.0f);
    redrawWave(*effect, state);
    EXPECT_EQ(state.waveColourDC.colourAt(0, 111), EditorSkin::blackBrush);
    EXPECT_EQ(state.waveColourDC.colourAt(0, 112), EditorSkin::inputPen);
    setParameter(paramZoom, 8.0f);
    redrawWave(*effect, state);
    for (int k = 0; k < kWaveColumns; ++k) {
        ASSERT_EQ(state.waveColourDC.colourAt(k, 0), EditorSkin::inputPen) << "column " << k;
        ASSERT_EQ(state.waveColourDC.colourAt(k, 255), EditorSkin::inputPen) << "column " << k;
        ASSERT_EQ(state.waveMaskDC.colourAt(k, 0), EditorSkin::maskPen) << "column " << k;
    }
}

TEST_F(WaveView, StrokesEndingFarOffTheLayerDrawTheirVisibleRowsOnly) {
    // Host zooms that put a stroke's ends millions of rows away (the
    // product wraps in 32 bits): each column shows exactly the rows of the
    // line from top to bottom, bottom excluded, that lie on the layer.
    struct Case {
        std::int32_t max, min;
        float zoom;
    };
    for (const Case& c : {Case{32767, -32768, -65536}, Case{-32768, 32767, 65536}, Case{20000, -3, 2e9f},
                          Case{-5, 30000, -2e9f}, Case{32767, 32767, 16777216}}) {
        for (int k = 0; k < kWaveColumns; ++k) {
            effect->waveColumns[inputMaxRow][k] = c.max;
            effect->waveColumns[inputMinRow][k] = c.min;
        }
        setParameter(paramZoom, c.zoom);
        redrawWave(*effect, state);
        // Takes the zoom as the effect stored it, and the stroke ends from waveStroke itself, so
        // this checks the drawing and leaves the mapping to the first test.
        const WaveStroke s = waveStroke(c.max, c.min, effect->zoom.load());
        const long long from = std::min(s.top, s.bottom), to = std::max(s.top, s.bottom);
        for (int row = 0; row < kWaveRows; ++row) {
            // The bottom end is left out whichever way the line runs: from 100 to 200 row 200
            // stays dark, from 200 up to 100 it is row 100. Equal ends light nothing.
            const bool lit = s.top != s.bottom && row >= from && row <= to && row != s.bottom;
            // One column is enough to look at, since every column holds the same stroke.
            ASSERT_EQ(state.waveMaskDC.colourAt(5, row), lit ? EditorSkin::maskPen : EditorSkin::whiteBrush)
                << "zoom " << c.zoom << ", stroke " << s.top << " .. " << s.bottom << ", row " << row;
        }
    }
}

// History ring values that name their ring position, read from historyIndex 10.
TEST_F(WaveView, SnapshotTakesTheNewest122HistoryColumnsOldestFirst) {
    GateEngineState& g = effect->engine;
    // Each history row gets its own scale, so a mixed-up row or position changes the number.
    // Position 100 gives 3200 and -1600 for the audio, 6400 and -800 for the trigger, and the gain
    // alternates with the parity of the position.
    for (int p = 0; p < kHistoryColumns; ++p) {
        g.gateHistory[historyAudioMax][p].store(float(p) / 1024.0f);
        g.gateHistory[historyAudioMin][p].store(-float(p) / 2048.0f);
        g.gateHistory[historyTriggerMax][p].store(float(p) / 512.0f);
        g.gateHistory[historyTriggerMin][p].store(-float(p) / 4096.0f);
        g.gateHistory[historyGain][p].store(p % 2 == 0 ? 0.5f : 0.25f);
    }
    g.historyIndex.store(10);
    // Any index other than 0 would do; it makes the reset by the snapshot visible.
    effect->waveColumnIndex = 57;
    takeDetailedSnapshot(*effect);
    EXPECT_EQ(effect->waveColumnIndex, 0);
    for (int k = 0; k < kWaveColumns; ++k) {
        // The history index is the next position to be written, so 9 is the newest. Of the 244
        // positions the older 122 are skipped: column 0 reads 132, column 111 reads 243, and
        // column 112 wraps to position 0.
        const int p = (10 + 122 + k) % kHistoryColumns;
        const float gain = p % 2 == 0 ? 0.5f : 0.25f;
        ASSERT_EQ(effect->waveColumns[inputMaxRow][k], columnValue(float(p) / 1024.0f)) << "column " << k;
        ASSERT_EQ(effect->waveColumns[inputMinRow][k], columnValue(-float(p) / 2048.0f));
        ASSERT_EQ(effect->waveColumns[triggerMaxRow][k], columnValue(float(p) / 512.0f));
        ASSERT_EQ(effect->waveColumns[triggerMinRow][k], columnValue(-float(p) / 4096.0f));
        // The output is the audio value times the gain of the same position. Position 132 has gain
        // 0.5, so 4224 becomes 2112.
        ASSERT_EQ(effect->waveColumns[outputMaxRow][k], columnValue(float(p) / 1024.0f * gain));
        ASSERT_EQ(effect->waveColumns[outputMinRow][k], columnValue(-float(p) / 2048.0f * gain));
        ASSERT_EQ(effect->waveColumns[detailRow][k], 1);
    }
    EXPECT_EQ(effect->waveColumns[inputMaxRow][0], columnValue(132.0f / 1024.0f)) << "position 132 is the oldest";
    EXPECT_EQ(effect->waveColumns[inputMaxRow][121], columnValue(9.0f / 1024.0f)) << "position 9 the newest";
}

TEST_F(WaveView, DetailedColumnsUseTheGreyPensOnABlueGroundAndScrollOut) {
    GateEngineState& g = effect->engine;
    for (int p = 0; p < kHistoryColumns; ++p) {
        g.gateHistory[historyAudioMax][p].store(0.5f);
        g.gateHistory[historyAudioMin][p].store(-0.5f);
        g.gateHistory[historyTriggerMax][p].store(0.25f);
        g.gateHistory[historyTriggerMin][p].store(-0.25f);
        g.gateHistory[historyGain][p].store(0.25f);
    }
    setParameter(paramThreshold, 60.0f);
    // The snapshot only fills the ring; the redraw after it brings the columns onto the layers.
    takeDetailedSnapshot(*effect);
    redrawWave(*effect, state);
    const Surface& c = state.waveColourDC;
    // The sampled rows pick the layers apart: the input covers 64 to 191, the trigger 96 to 159
    // and the output, 0.5 * 0.25, covers 112 to 143. Row 192 is the first one below the input, so
    // it shows the ground again.
    EXPECT_EQ(c.colourAt(30, 0), EditorSkin::detailBackPen);
    EXPECT_EQ(c.colourAt(30, 70), EditorSkin::detailInputPen);
    EXPECT_EQ(c.colourAt(30, 100), EditorSkin::detailTriggerPen);
    EXPECT_EQ(c.colourAt(30, 128), EditorSkin::detailOutputPen);
    EXPECT_EQ(c.colourAt(30, 192), EditorSkin::detailBackPen);

    displayTick(*effect, state);
    EXPECT_EQ(composite(60, 250), Colour::fromWord(skinUnderWave(60, 250).word() | EditorSkin::detailBackPen.word()))
        << "the blue ground is ORed into the skin";

    // Counts from 1 because one tick has already run above, which makes 61 in all.
    for (int tick = 1; tick < 61; ++tick)
        displayTick(*effect, state);
    // After 61 ticks the left half is the second half of the snapshot.
    for (int x = 0; x < kWaveColumns; ++x)
        ASSERT_EQ(c.colourAt(x, 0), x < 61 ? EditorSkin::detailBackPen : EditorSkin::blackBrush) << "column " << x;
    for (int tick = 61; tick < 122; ++tick)
        displayTick(*effect, state);
    for (int x = 0; x < kWaveColumns; ++x)
        ASSERT_EQ(c.colourAt(x, 0), EditorSkin::blackBrush) << "after 122 ticks, column " << x;
}

TEST_F(WaveView, TickDoesNothingOnADestroyedWindow) {
    setViewPeaks(0.5f, -0.5f, 0.5f, -0.5f);
    window.destroy();
    displayTick(*effect, state);
    // The index stays put and the peak stays unread, so a tick without a window consumes nothing.
    EXPECT_EQ(effect->waveColumnIndex, 0);
    EXPECT_EQ(effect->engine.viewPeaks.value[0].load(), 0.5f);
}

}  // namespace
