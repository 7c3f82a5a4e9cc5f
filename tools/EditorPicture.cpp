// Draws the editor's picture: an instance gating a drum-like pattern for 15
// seconds with its editor open on the headless window services (one display
// tick per 125 ms), a click on the wave view for the detailed wave 17 ticks
// before the end, then the window with its lists, the trigger list dropped.
// With a third argument, the help window too.
//   hushwarden_editor_picture OUT.png [SCALE [HELP.png]]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/Parameters.h"
#include "editor/EditorGeometry.h"
#include "editor/EditorRender.h"
#include "editor/EditorSkin.h"
#include "editor/EditorState.h"
#include "editor/GateEditor.h"
#include "editor/WaveView.h"
#include "effect/GateEffectEdit.h"
#include "platform/headless/HeadlessWindowServices.h"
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
        const double hit = 0.5 * std::exp(-snare * 28.0) *
                           std::sin(2 * M_PI * 190.0 * snare + 3.0 * std::sin(t * 7919.0));
        const double pad = 0.035 * std::sin(2 * M_PI * 220.0 * t) + 0.025 * std::sin(2 * M_PI * 331.0 * t);
        left[k] = float(0.7 * kick + hit + pad);
        right[k] = float(0.62 * kick + 0.85 * hit + pad);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.png [SCALE [HELP.png]]\n", argv[0]);
        return 2;
    }
    const int scale = argc > 2 ? std::atoi(argv[2]) : 1;
    HeadlessWindowServices services;
    useWindowServices(&services);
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

    // The editor open in a host's window, as a user sees it.
    const WindowHandle hostWindow = services.createHostWindow(geometry::kWindowWidth, geometry::kWindowHeight);
    if (a->dispatcher(a, effEditOpen, 0, 0, HeadlessWindowServices::hostParent(hostWindow), 0.0f) != 1)
        return 1;
    GateEditor& editor = *static_cast<GateEditor*>(effect.getEditor());
    const WindowHandle window = editor.state.editorWindow;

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
        if (tick == ticks - 17)
            services.click(window, 236, 140);  // the detailed wave
        services.advanceTime(GateEditor::kDisplayTimerPeriodMs);
        a->dispatcher(a, effEditIdle, 0, 0, nullptr, 0.0f);
    }

    // The window with its lists, the trigger list dropped below its box with
    // the pointer on "-----".
    Surface shot, dropped, picture;
    bool ok = services.snapshot(window, shot) &&
              services.droppedListPixels(editor.state.triggerList, kTriggerSourceNone, dropped);
    const Rect list = geometry::triggerListRect;
    const int height = std::max(shot.height(), list.bottom + dropped.height());
    ok = ok && picture.create(shot.width(), height);
    if (ok) {
        picture.fillRect(picture.bounds(), {32, 34, 38});
        picture.copyFrom(0, 0, shot.width(), shot.height(), shot, 0, 0);
        picture.copyFrom(list.left, list.bottom, dropped.width(), dropped.height(), dropped, 0, 0);
        ok = writePng(argv[1], picture, scale);
    }
    if (ok && argc > 3) {
        editor.help().show(window);
        ok = services.snapshot(editor.help().window(), shot) && writePng(argv[3], shot, scale);
    }
    a->dispatcher(a, effEditClose, 0, 0, nullptr, 0.0f);
    a->dispatcher(a, effClose, 0, 0, nullptr, 0.0f);
    useWindowServices(nullptr);
    if (!ok) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
