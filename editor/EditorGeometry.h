// The editor window's constant rectangles and the places of its controls,
// in window coordinates (which are also the coordinates of the skin bitmap)
// unless a rectangle says it lies in one of the editor's memory surfaces.
// The skin art is drawn to these places too.
#pragma once

#include "core/FaderScales.h"
#include "core/PluginFacts.h"
#include "platform/gfx/Gfx.h"
#include "editor/SkinBitmaps.h"

namespace geometry {

// The window is the size of the skin's background bitmap.
constexpr int kWindowWidth = skinBitmapFile(backgroundBitmapId).width;
constexpr int kWindowHeight = skinBitmapFile(backgroundBitmapId).height;

// Gate parameter view: the whole panel, the graph in paramViewDC, the gate
// number in paramViewDC, and the part of the graph that reaches the window.
constexpr Rect paramViewRect{13, 13, 170, 53};
constexpr Rect paramGraphRect{0, 0, 160, 39};
constexpr Rect gateNumberRect{107, 3, 146, 16};
constexpr Rect paramGraphShown{13, 19, 164, 52};  // paramViewDC rows 6..38, columns 0..150
constexpr int kGraphOpenRow = 6;
constexpr int kGraphLastColumn = 159;

// The value row: texts laid out from rows 68 and 69, of which rows 71..78 show.
constexpr Rect valueRowRect{14, 71, 160, 80};
constexpr Rect valueRowShown{14, 71, 160, 79};
constexpr Rect thresholdValueRect{10, 68, 33, 81};
constexpr Rect attackValueRect{53, 68, 68, 81};
constexpr Rect holdValueRect{84, 68, 106, 81};
constexpr Rect releaseValueRect{126, 68, 144, 81};
constexpr Rect thresholdUnitRect{34, 69, 50, 82};
constexpr Rect attackUnitRect{69, 69, 82, 82};
constexpr Rect holdUnitRect{107, 69, 125, 82};
constexpr Rect releaseUnitRect{145, 69, 162, 82};

// Release curve button: the click area and the face (23 x 14 at (132, 225)).
constexpr Rect curveButtonRect{132, 227, 156, 242};
constexpr Rect curveFaceRect{132, 225, 155, 239};

// Wave view: its rectangle in the wave surfaces and its place on the window,
// one pixel column per column of the effect's store.
constexpr int kWaveColumns = kWaveColumnCount;
constexpr int kWaveRows = 256;
constexpr int kWaveZeroRow = 128;
constexpr Rect waveRect{0, 0, kWaveColumns, kWaveRows};
constexpr Rect waveOnWindow{175, 13, 175 + kWaveColumns, 13 + kWaveRows};

// Gate state display: 13 x 257 at (328, 13), columns 122..134 of compositeDC.
constexpr Rect gateStateOnWindow{328, 13, 341, 270};
constexpr int kGateStateColumn = kWaveColumns;
constexpr int kGateStateWidth = gateStateOnWindow.right - gateStateOnWindow.left;
constexpr int kGateStateRows = gateStateOnWindow.bottom - gateStateOnWindow.top;
constexpr int kGateStateCentreRow = kGateStateRows / 2;  // 128, window row 141

constexpr Rect helpMarkRect{303, 182, 319, 198};

// Memory surfaces of an open editor.
constexpr int kWaveColourWidth = kWaveColumns, kWaveColourHeight = kWaveRows;
constexpr int kWaveMaskWidth = kWaveColumns + 1, kWaveMaskHeight = kWaveRows;
constexpr int kCompositeWidth = 170, kCompositeHeight = 257;
constexpr int kParamViewWidth = 200, kParamViewHeight = 83;

// A fader's place: left edge, handle centre row at the minimum, width,
// travel and value range (from the fader's scale, core/FaderScales.h).
struct FaderPlace {
    int left;
    int top;
    int width;
    float travel;
    float minimum;
    float maximum;
};

// One row per fader: the value GateEffect::dragTarget holds while it is
// dragged (kNoDrag while none is), its scale, its place, the region of the
// skin behind its travel (an exclusive rectangle), and whether it has the
// small 13 x 21 handle (else the 19 x 34 one). The editor makes, draws,
// sets and reads the faders in row order; a press tries them in that order.
struct FaderRow {
    int dragTarget;
    const FaderScale* scale;
    FaderPlace place;
    Rect track;
    bool smallHandle;
};
constexpr FaderRow faderRow(int dragTarget, const FaderScale& scale, int left, int top, int width, float travel,
                            Rect track, bool smallHandle) {
    return {dragTarget, &scale, {left, top, width, travel, scale.minimum(), scale.maximum()}, track, smallHandle};
}
enum FaderIndex : int { faderThreshold, faderAttack, faderHold, faderRelease, faderZoom, kFaderCount };
constexpr int kNoDrag = 0;
inline constexpr FaderRow faderRows[kFaderCount] = {
    faderRow(1, thresholdFaderScale, 25, 118, 19, 104.0f, {25, 102, 44, 240}, false),  // x 25..43, y 102..239
    faderRow(2, attackFaderScale, 66, 118, 19, 104.0f, {66, 102, 85, 240}, false),
    faderRow(3, holdFaderScale, 100, 118, 19, 104.0f, {100, 102, 119, 240}, false),
    faderRow(4, releaseFaderScale, 134, 118, 19, 89.0f, {134, 102, 153, 225}, false),  // y 102..224
    faderRow(5, zoomFaderScale, 304, 222, 13, 39.0f, {304, 211, 317, 271}, true),      // x 304..316, y 211..270
};
// The row of the fader being dragged, or -1 for none.
constexpr int faderDragged(int dragTarget) {
    for (int k = 0; k < kFaderCount; ++k)
        if (dragTarget != kNoDrag && faderRows[k].dragTarget == dragTarget)
            return k;
    return -1;
}
inline constexpr const FaderPlace& thresholdFaderPlace = faderRows[faderThreshold].place;
inline constexpr const FaderPlace& attackFaderPlace = faderRows[faderAttack].place;
inline constexpr const FaderPlace& holdFaderPlace = faderRows[faderHold].place;
inline constexpr const FaderPlace& releaseFaderPlace = faderRows[faderRelease].place;
inline constexpr const FaderPlace& zoomFaderPlace = faderRows[faderZoom].place;

constexpr Rect speakerButtonRect{42, 250, 57, 273};

// The two lists (their closed boxes; the lists themselves are windows).
constexpr Rect triggerListRect{60, 249, 122, 269};
constexpr Rect filterListRect{120, 249, 167, 269};

}  // namespace geometry
