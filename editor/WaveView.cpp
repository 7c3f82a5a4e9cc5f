/*
 * Turns the engine's peaks into the scrolling wave picture and the gate state bar. Each display
 * tick makes one integer column, draws it at the right edge of two scrolled layers, a mask and a
 * colour layer, and stores it in the ring e.waveColumns. The layers are then combined with the
 * skin in compositeDC and copied to the window. The ring allows redrawWave to rebuild both layers
 * from nothing, for instance at another zoom. A detailed snapshot only refills the ring, so it
 * shows once redrawWave has run.
 */
#include "editor/WaveView.h"

#include <algorithm>

#include "core/GateEffect.h"
#include "editor/EditorGeometry.h"
#include "editor/EditorSkin.h"
#include "editor/EditorState.h"

using namespace geometry;

namespace {

// z x value as the signed 32-bit product (wrapping), divided by 256
// truncating towards zero.
std::int32_t scaled(std::int32_t value, std::int32_t zoom) {
    // Multiplying as unsigned makes the wrap well defined, where a signed overflow would not be.
    // The division is no shift: -255 / 256 gives 0, while a shift would give -1.
    const std::int32_t product = std::int32_t(std::uint32_t(value) * std::uint32_t(zoom));
    return product / 256;
}

// A host's zoom can put a stroke's ends millions of rows off the layer;
// drawn as it stands, such a stroke would step through every one of them.
// Ends kept just outside the layer draw the same pixels.
int keptNearLayer(int row) { return std::clamp(row, -1, kWaveRows); }

void drawStroke(Surface& layer, int x, WaveStroke s, Colour pen) {
    s.top = keptNearLayer(s.top);
    s.bottom = keptNearLayer(s.bottom);
    // A stroke wholly above or below the layer has both ends clamped to the same row and ends
    // here, as does one of no height.
    if (s.top == s.bottom)
        return;
    layer.setPen(pen);
    layer.moveTo(x, s.top);
    layer.lineTo(x, s.bottom);
}

// The strokes of one column at x, in drawing order, with the pens of its kind.
void drawColumn(EditorState& st, int x, const std::int32_t (&v)[kWaveColumnRows], std::int32_t zoom) {
    const bool detail = v[detailRow] != 0;
    const WaveStroke input = waveStroke(v[inputMaxRow], v[inputMinRow], zoom);
    if (detail)
        drawStroke(st.waveColourDC, x, {0, kWaveRows}, EditorSkin::detailBackPen);
    drawStroke(st.waveColourDC, x, input, detail ? EditorSkin::detailInputPen : EditorSkin::inputPen);
    // Only the input stroke enters the mask. The detail background, trigger and output strokes are
    // in the colour layer alone, where later strokes cover earlier ones.
    drawStroke(st.waveMaskDC, x, input, EditorSkin::maskPen);
    drawStroke(st.waveColourDC, x, waveStroke(v[triggerMaxRow], v[triggerMinRow], zoom),
               detail ? EditorSkin::detailTriggerPen : EditorSkin::triggerPen);
    drawStroke(st.waveColourDC, x, waveStroke(v[outputMaxRow], v[outputMinRow], zoom),
               detail ? EditorSkin::detailOutputPen : EditorSkin::outputPen);
}

void columnAt(const GateEffect& e, int position, std::int32_t (&v)[kWaveColumnRows]) {
    for (int r = 0; r < kWaveColumnRows; ++r)
        v[r] = e.waveColumns[r][position];
}

}  // namespace

std::int32_t columnValue(float v) { return truncateToInt32(v * 32768.0f); }

// Rows count downwards, so the maximum gives the top. At zoom 1 a max of 16384 (0.5) lies 64 rows
// above the zero row and a min of -8192 32 rows below it. Each end is limited on its outer side
// only; drawStroke catches the other side.
WaveStroke waveStroke(std::int32_t max, std::int32_t min, std::int32_t zoom) {
    return {kWaveZeroRow - std::min(scaled(max, zoom), kWaveZeroRow),
            kWaveZeroRow - std::max(scaled(min, zoom), -kWaveZeroRow)};
}

// Uses the scale of the waves, 128 rows for 1.0 at zoom 1, so an amplitude of 0.5 gives 64.
std::int32_t thresholdLineOffset(float thresholdAmplitude, std::int32_t zoom) {
    return truncateToInt32(thresholdAmplitude * 128.0f * float(zoom));
}

void redrawWave(GateEffect& e, EditorState& st) {
    st.waveColourDC.fillRect(waveRect, EditorSkin::blackBrush);
    st.waveMaskDC.fillRect(waveRect, EditorSkin::whiteBrush);
    const std::int32_t zoom = e.zoom.load();
    std::int32_t v[kWaveColumnRows];
    for (int k = 0; k < kWaveColumns; ++k) {
        // waveColumnIndex is the slot to be written next and so holds the oldest column, which
        // goes to the left edge; the newest ends at the right.
        columnAt(e, (e.waveColumnIndex + k) % kWaveColumns, v);
        drawColumn(st, k, v, zoom);
    }
}

void drawGateStateDisplay(GateEffect& e, EditorState& st) {
    const EditorSkin* skin = editorSkin();
    if (skin == nullptr)
        return;
    Surface& c = st.compositeDC;
    c.copyFrom(kGateStateColumn, 0, kGateStateWidth, kGateStateRows, skin->skinDC, gateStateOnWindow.left,
               gateStateOnWindow.top);
    // A gain beyond 1.0 (never from the engine) opens no more than the display.
    const std::int32_t w = std::clamp(truncateToInt32(e.engine.gateGain.load() * 128.0f), 0, kGateStateRows);
    // The bar is drawn around the excluded gap, where the skin copied above stays visible. A gain
    // of 0.5 gives w = 64 and a gap of 2 x 64 - 1 = 127 rows. The clip stays set until
    // composeWaveView clears it, so that call must follow before the next gap is cut.
    c.excludeClip(
        {kGateStateColumn, kGateStateCentreRow + 1 - w, kGateStateColumn + kGateStateWidth, kGateStateCentreRow + w});
    c.drawBitmap(skin->levelBarBitmap, kGateStateColumn, 0, kGateStateWidth, kGateStateRows);
}

void composeWaveView(GateEffect& e, EditorState& st) {
    const EditorSkin* skin = editorSkin();
    if (skin == nullptr)
        return;
    Surface& c = st.compositeDC;
    c.copyFrom(0, 0, kWaveColumns, kWaveRows, skin->skinDC, waveOnWindow.left, waveOnWindow.top);
    // White mask pixels keep the skin and black colour pixels add nothing, so places without a
    // stroke show the plain skin. The AND must come before the OR, or it would cut into the
    // strokes too.
    c.copyFrom(0, 0, kWaveColumns, kWaveRows, st.waveMaskDC, 0, 0, RasterOp::bitAnd);
    c.copyFrom(0, 0, kWaveColumns, kWaveRows, st.waveColourDC, 0, 0, RasterOp::bitOr);

    const std::int32_t t = thresholdLineOffset(e.thresholdAmplitude.load(), e.zoom.load());
    // An offset of 64 gives rows 63 and 192; 127 gives the outermost pair, 0 and 255. Anything
    // larger draws no line.
    if (t <= 127) {
        // t may be any 32-bit value (a negative zoom from the host): the
        // rows are formed in 64 bits, and a row off the panel, which draws
        // nothing, is kept just outside it.
        c.setPen(EditorSkin::thresholdPen);
        for (std::int64_t row : {std::int64_t(127) - t, std::int64_t(128) + t}) {
            const int y = int(std::clamp<std::int64_t>(row, -1, kWaveRows));
            c.moveTo(0, y);
            c.lineTo(kWaveColumns, y);
        }
    }
    applyGlow(*skin, c, 0, 0);
    c.clearClip();
}

void displayTick(GateEffect& e, EditorState& st) {
    // These early returns come before the peaks are read or cleared, so a tick that cannot draw
    // leaves them for a later one.
    if (st.window == nullptr || !st.window->alive() || editorSkin() == nullptr)
        return;
    Surface* dc = st.window->beginDraw();
    if (dc == nullptr)
        return;

    // The channel with the larger gained peak; the right one on a tie.
    float p[peakCount];
    for (int k = 0; k < peakCount; ++k)
        p[k] = e.engine.viewPeaks.value[k].load();
    const float gain = e.engine.gateGain.load();
    auto magnitude = [](float max, float min) { return max > -min ? max : -min; };
    // Of a max of 0.3 and a min of -0.5 the magnitude is 0.5. A gain of 0 makes both sides 0,
    // which counts as a tie.
    const float left = magnitude(p[peakAudioMaxLeft], p[peakAudioMinLeft]) * gain;
    const float right = magnitude(p[peakAudioMaxRight], p[peakAudioMinRight]) * gain;
    const bool useLeft = left > right;
    const float audioMax = useLeft ? p[peakAudioMaxLeft] : p[peakAudioMaxRight];
    const float audioMin = useLeft ? p[peakAudioMinLeft] : p[peakAudioMinRight];
    // The order must match the row constants that drawColumn reads. The final 0 is the detail
    // flag, which selects the normal pens for live columns.
    const std::int32_t v[kWaveColumnRows] = {
        columnValue(audioMax),
        columnValue(audioMin),
        columnValue(useLeft ? p[peakTriggerMaxLeft] : p[peakTriggerMaxRight]),
        columnValue(useLeft ? p[peakTriggerMinLeft] : p[peakTriggerMinRight]),
        columnValue(audioMax * gain),
        columnValue(audioMin * gain),
        0,
    };

    drawGateStateDisplay(e, st);

    // Scroll both layers one column to the left and clear the new column.
    constexpr int last = kWaveColumns - 1;
    // Source and target overlap on the same surface, so this relies on copyFrom coping with that.
    // Both layers must move together, or the mask would no longer lie under its strokes.
    st.waveMaskDC.copyFrom(0, 0, last, kWaveRows, st.waveMaskDC, 1, 0);
    st.waveColourDC.copyFrom(0, 0, last, kWaveRows, st.waveColourDC, 1, 0);
    st.waveMaskDC.fillRect({last, 0, kWaveColumns, kWaveRows}, EditorSkin::whiteBrush);
    st.waveColourDC.fillRect({last, 0, kWaveColumns, kWaveRows}, EditorSkin::blackBrush);
    drawColumn(st, last, v, e.zoom.load());

    const int position = e.waveColumnIndex % kWaveColumns;
    for (int r = 0; r < kWaveColumnRows; ++r)
        e.waveColumns[r][position] = v[r];
    clearViewPeaks(e.engine);
    // The index now points at the oldest column again, so redrawWave would give the same order as
    // the scrolled layers.
    e.waveColumnIndex = std::uint8_t((position + 1) % kWaveColumns);

    composeWaveView(e, st);

    dc->copyFrom(waveOnWindow.left, waveOnWindow.top, kWaveColumns, kWaveRows, st.compositeDC, 0, 0);
    dc->copyFrom(gateStateOnWindow.left, gateStateOnWindow.top, kGateStateWidth, kGateStateRows, st.compositeDC,
                 kGateStateColumn, 0);
    st.window->endDraw(dc);
}

void takeDetailedSnapshot(GateEffect& e) {
    const GateEngineState& g = e.engine;
    const std::int32_t index = g.historyIndex.load();
    for (int k = 0; k < kWaveColumns; ++k) {
        // The 64-bit sum cannot overflow for any index. Since % keeps the sign, a sum of -3 leaves
        // -3, and adding kHistoryColumns before the second % turns it into a valid slot.
        const int at = int(((std::int64_t(index) + kWaveColumns + k) % kHistoryColumns + kHistoryColumns) %
                           kHistoryColumns);
        const float audioMax = g.gateHistory[historyAudioMax][at].load();
        const float audioMin = g.gateHistory[historyAudioMin][at].load();
        const float gain = g.gateHistory[historyGain][at].load();
        e.waveColumns[inputMaxRow][k] = columnValue(audioMax);
        e.waveColumns[inputMinRow][k] = columnValue(audioMin);
        e.waveColumns[triggerMaxRow][k] = columnValue(g.gateHistory[historyTriggerMax][at].load());
        e.waveColumns[triggerMinRow][k] = columnValue(g.gateHistory[historyTriggerMin][at].load());
        e.waveColumns[outputMaxRow][k] = columnValue(audioMax * gain);
        e.waveColumns[outputMinRow][k] = columnValue(audioMin * gain);
        e.waveColumns[detailRow][k] = 1;
    }
    // Slot 0 holds the first column copied, so it becomes the left edge, and later live ticks
    // replace the snapshot from there on.
    e.waveColumnIndex = 0;
}
