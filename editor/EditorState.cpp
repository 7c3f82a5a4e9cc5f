/*
 * Builds, refreshes and frees the controls and surfaces of one editor. Both create functions draw
 * on the shared skin, and the faders keep pointers to its bitmaps, so the skin must stay held
 * until releaseEditorState has run. The state's window must be set before createControls, because
 * the faders draw on construction. updateControls may then be called repeatedly to carry the
 * effect's parameters into the controls.
 */
#include "editor/EditorState.h"

#include <new>

#include "core/GateEffect.h"
#include "editor/EditorGeometry.h"
#include "editor/EditorSkin.h"

using namespace geometry;

void createControls(EditorState& s, const EditorSkin& skin) {
    for (int k = 0; k < kFaderCount; ++k) {
        const FaderRow& r = faderRows[k];
        const FaderPlace& p = r.place;
        // Shape and bitmap are chosen by the same flag and must agree: the fader draws as many
        // bitmap rows as its shape states.
        const FaderShape& shape = r.smallHandle ? smallFaderShape : largeFaderShape;
        const Surface& handle = r.smallHandle ? skin.smallHandleBitmap : skin.faderHandleBitmap;
        s.faders[k].reset(new (std::nothrow) FaderControl(shape, s.window, &handle, &skin.skinDC, p.left, p.top,
                                                          p.minimum, p.maximum, p.travel, p.width));
    }
    const Rect b = speakerButtonRect;
    s.speakerButton.reset(new (std::nothrow) BitmapButton(s.window, &skin.speakerPressedBitmap, &skin.speakerBitmap,
                                                          &skin.skinDC, b.left, b.top, b.width(), b.height()));
}

bool createSurfaces(EditorState& s, const EditorSkin& skin) {
    // Each create stands to the left of the && below, so one failure does not stop the later
    // surfaces from being tried; ok still ends up false.
    bool ok = s.waveColourDC.create(kWaveColourWidth, kWaveColourHeight);
    s.waveColourDC.fillRect(waveRect, EditorSkin::windowFrame);
    ok = s.paramViewDC.create(kParamViewWidth, kParamViewHeight) && ok;
    s.paramViewDC.fillRect(paramGraphRect, EditorSkin::windowFrame);
    ok = s.compositeDC.create(kCompositeWidth, kCompositeHeight) && ok;
    // Source positions are window coordinates, while the target starts at 0, 0 with the wave view
    // and has the gate display at kGateStateColumn.
    s.compositeDC.copyFrom(0, 0, kWaveColumns, kWaveRows, skin.skinDC, waveOnWindow.left, waveOnWindow.top);
    s.compositeDC.copyFrom(kGateStateColumn, 0, kGateStateWidth, kGateStateRows, skin.skinDC, gateStateOnWindow.left,
                           gateStateOnWindow.top);
    // After the skin copies, because the glow is blended with the pixels already there.
    applyGlow(skin, s.compositeDC, 0, 0);
    ok = s.waveMaskDC.create(kWaveMaskWidth, kWaveMaskHeight) && ok;
    s.waveMaskDC.fillRect(waveRect, EditorSkin::whiteBrush);
    return ok;
}

// Works on a partly built state, as resetting an empty pointer does nothing. GateEditor::close has
// released the four surfaces before it calls this, so they are released twice there. The window,
// lists and menu are left to the caller.
void releaseEditorState(EditorState& s) {
    s.waveColourDC.release();
    s.paramViewDC.release();
    s.compositeDC.release();
    s.waveMaskDC.release();
    for (std::unique_ptr<FaderControl>& f : s.faders)
        f.reset();
    s.speakerButton.reset();
}

void updateControls(GateEffect& effect, EditorState& s) {
    // A negative value (a parameter beyond the fader's top, or a negative
    // threshold or zoom) puts the fader at the bottom end of its range.
    for (int k = 0; k < kFaderCount; ++k) {
        const FaderScale& scale = *faderRows[k].scale;
        const std::int64_t v = scale.valueFor(effect.rawParameter(scale.parameter));
        // setValue clamps the huge number to the fader's maximum, which lies at the bottom: with a
        // travel of 100 the handle offset becomes 99.
        if (s.faders[k] != nullptr)
            s.faders[k]->setValue(v < 0 ? 3.0e38f : float(v));
    }

    const bool internal = effect.triggerSource.load() == effect.gateNumber.load();
    if (s.speakerButton != nullptr)
        s.speakerButton->setVisible(internal ? 1 : 0);
}
