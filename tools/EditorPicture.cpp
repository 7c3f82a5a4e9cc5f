// Draws the editor's picture: an instance gating a drum-like pattern for 15
// seconds with the editor open (one display tick per 125 ms), a detailed
// snapshot taken 17 ticks before the end, then the whole window.
//   hushwarden_editor_picture OUT.png [SCALE]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/GateEffectEdit.h"
#include "core/Parameters.h"
#include "editor/EditorGeometry.h"
#include "editor/EditorRender.h"
#include "editor/EditorSkin.h"
#include "editor/EditorState.h"
#include "editor/WaveView.h"
#include "platform/headless/HeadlessWindow.h"
#include "tests/editor/PngFile.h"

namespace {

VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

// A kick every half second and a snare on the last quarter of each second,
// over a quiet pad that stays under the threshold.
void fillPattern(std::vector<float>& left, std::vector<float>& right, long start) {
    for (std::size_t k = 0; k < left.size(); ++k) {
        const double t = double(start + long(k)) / 44100.0;
        const double beat = std::fmod(t, 0.5), snare = std::fmod(t + 0.25, 1.0);
        const double kick = std::exp(-beat * 14.0) * std::sin(2 * M_PI * (50.0 + 80.0 * std::exp(-beat * 25.0)) * beat);
        const double hit = 0.5 * std::exp(-snare * 28.0) * std::sin(2 * M_PI * 190.0 * snare + 3.0 * std::sin(t * 7919.0));
        const double pad = 0.035 * std::sin(2 * M_PI * 220.0 * t) + 0.025 * std::sin(2 * M_PI * 331.0 * t);
        left[k] = float(0.7 * kick + hit + pad);
        right[k] = float(0.62 * kick + 0.85 * hit + pad);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.png [SCALE]\n", argv[0]);
        return 2;
    }
    const int scale = argc > 2 ? std::atoi(argv[2]) : 1;
    AEffect* a = createGateEffect(host);
    if (a == nullptr)
        return 1;
    GateEffect& effect = *static_cast<GateEffect*>(AudioEffectX::fromAEffect(a));
    effect.setParameter(paramThreshold, 20.0f);
    effect.setParameter(paramAttack, 12.0f);
    effect.setParameter(paramHold, 40.0f);
    effect.setParameter(paramRelease, 220.0f);
    effect.setParameter(paramSoftgate, 120.0f);
    effect.setParameter(paramReleaseCurve, 1.0f);
    effect.setParameter(paramZoom, 1.0f);

    if (!acquireEditorSkin())
        return 1;
    HeadlessWindow window(geometry::kWindowWidth, geometry::kWindowHeight);
    EditorState state;
    state.window = &window;
    createSurfaces(state, *editorSkin());
    redrawWave(effect, state);

    constexpr int kTickFrames = 5512;  // 125 ms
    std::vector<float> left(kTickFrames), right(kTickFrames), outLeft(kTickFrames), outRight(kTickFrames);
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    long position = 0;
    constexpr int ticks = 122;
    for (int tick = 0; tick < ticks; ++tick) {
        fillPattern(left, right, position);
        a->processReplacing(a, in, out, kTickFrames);
        position += kTickFrames;
        if (tick == ticks - 17) {
            takeDetailedSnapshot(effect);
            redrawWave(effect, state);
        }
        displayTick(effect, state);
    }
    releaseEditorState(state);
    releaseEditorSkin();

    Surface picture;
    const bool ok = renderEditorImage(effect, picture) && writePng(argv[1], picture, scale);
    a->dispatcher(a, effClose, 0, 0, nullptr, 0.0f);
    if (!ok) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
