#include "editor/EditorState.h"

#include <new>

#include "core/GateEffect.h"
#include "editor/EditorGeometry.h"
#include "editor/EditorSkin.h"

using namespace geometry;

namespace {

template <class Control>
std::unique_ptr<Control> makeFader(EditorState& s, const Surface& handle, const EditorSkin& skin, const FaderPlace& p) {
    return std::unique_ptr<Control>(new (std::nothrow) Control(s.window, &handle, &skin.skinDC, p.left, p.top,
                                                               p.minimum, p.maximum, p.travel, p.width));
}

}  // namespace

void createControls(EditorState& s, const EditorSkin& skin) {
    s.thresholdFader = makeFader<Fader>(s, skin.faderHandleBitmap, skin, thresholdFaderPlace);
    s.attackFader = makeFader<Fader>(s, skin.faderHandleBitmap, skin, attackFaderPlace);
    s.holdFader = makeFader<Fader>(s, skin.faderHandleBitmap, skin, holdFaderPlace);
    s.releaseFader = makeFader<Fader>(s, skin.faderHandleBitmap, skin, releaseFaderPlace);
    s.zoomFader = makeFader<SmallFader>(s, skin.smallHandleBitmap, skin, zoomFaderPlace);
    const Rect b = speakerButtonRect;
    s.speakerButton.reset(new (std::nothrow) BitmapButton(s.window, &skin.speakerPressedBitmap, &skin.speakerBitmap,
                                                          &skin.skinDC, b.left, b.top, b.width(), b.height()));
}

bool createSurfaces(EditorState& s, const EditorSkin& skin) {
    bool ok = s.waveColourDC.create(kWaveColourWidth, kWaveColourHeight);
    s.waveColourDC.fillRect(waveRect, EditorSkin::windowFrame);
    ok = s.paramViewDC.create(kParamViewWidth, kParamViewHeight) && ok;
    s.paramViewDC.fillRect(paramGraphRect, EditorSkin::windowFrame);
    ok = s.compositeDC.create(kCompositeWidth, kCompositeHeight) && ok;
    s.compositeDC.copyFrom(0, 0, kWaveColumns, kWaveRows, skin.skinDC, waveOnWindow.left, waveOnWindow.top);
    s.compositeDC.copyFrom(kGateStateColumn, 0, kGateStateWidth, kGateStateRows, skin.skinDC, gateStateOnWindow.left,
                           gateStateOnWindow.top);
    applyGlow(skin, s.compositeDC, 0, 0);
    ok = s.waveMaskDC.create(kWaveMaskWidth, kWaveMaskHeight) && ok;
    s.waveMaskDC.fillRect(waveRect, EditorSkin::whiteBrush);
    return ok;
}

void releaseEditorState(EditorState& s) {
    s.waveColourDC.release();
    s.paramViewDC.release();
    s.compositeDC.release();
    s.waveMaskDC.release();
    s.thresholdFader.reset();
    s.attackFader.reset();
    s.holdFader.reset();
    s.releaseFader.reset();
    s.zoomFader.reset();
    s.speakerButton.reset();
}

void updateControls(GateEffect& effect, EditorState& s) {
    // A negative value (a parameter beyond the fader's top, or a negative
    // threshold or zoom) puts the fader at the bottom end of its range.
    auto set = [](auto& fader, std::int64_t v) {
        if (fader != nullptr)
            fader->setValue(v < 0 ? 3.0e38f : float(v));
    };
    set(s.thresholdFader, thresholdFaderScale.valueFor(effect.threshold.load()));
    set(s.attackFader, attackFaderScale.valueFor(effect.attack.load()));
    set(s.holdFader, holdFaderScale.valueFor(effect.hold.load()));
    set(s.releaseFader, releaseFaderScale.valueFor(effect.release.load()));
    set(s.zoomFader, effect.zoom.load());

    const bool internal = effect.triggerSource.load() == effect.gateNumber.load();
    if (s.speakerButton != nullptr)
        s.speakerButton->setVisible(internal ? 1 : 0);
}
