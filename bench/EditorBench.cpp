// The editor's recurring costs against their budgets: one display tick
// (every 125 ms; budget 100 microseconds), one full paint of the window
// (budget 2 milliseconds), and on the editor opened through the host
// interface on the headless window services, a click on a fader to the end
// of its redraw (budget 1 millisecond) and a full paint of the open window. Each runs beside a baseline in the same
// process that moves the same pixels with plain memory copies, so the ratio says how much the drawing rules cost beyond
// the memory traffic; the `of_budget` counter is the mean time as a share of the budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "core/Parameters.h"
#include "editor/EditorGeometry.h"
#include "editor/EditorSkin.h"
#include "editor/EditorState.h"
#include "editor/GateEditor.h"
#include "editor/GateViews.h"
#include "editor/WaveView.h"
#include "effect/GateEffectEdit.h"
#include "platform/MemoryCanvas.h"
#include "platform/headless/HeadlessWindowServices.h"

namespace {

using namespace geometry;

VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

// An open editor on a headless window over an effect with a busy picture:
// loud peaks, the gate half open, a logarithmic release, zoom 2.
struct OpenEditor {
    OpenEditor() : window(kWindowWidth, kWindowHeight) {
        record = createGateEffect(host);
        effect = static_cast<GateEffect*>(AudioEffectX::fromAEffect(record));
        effect->setParameter(paramZoom, 2.0f);
        effect->setParameter(paramReleaseCurve, 1.0f);
        effect->setParameter(paramHold, 200.0f);
        effect->setParameter(paramRelease, 400.0f);
        acquireEditorSkin();
        state.window = &window;
        createSurfaces(state, *editorSkin());
        createControls(state, *editorSkin());
        updateControls(*effect, state);
        redrawWave(*effect, state);
        effect->engine.gateGain.store(0.5f);
    }
    ~OpenEditor() {
        releaseEditorState(state);
        releaseEditorSkin();
        record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);
    }
    void loudPeaks(int k) {
        const float a = 0.3f + 0.6f * float(k % 7) / 7.0f;
        const float v[peakCount] = {a, -a * 0.9f, a * 0.8f, -a, a, -a, a * 0.7f, -a * 0.6f};
        for (int i = 0; i < peakCount; ++i)
            effect->engine.viewPeaks.value[i].store(v[i]);
        announceViewPeaksWrite(effect->engine);
    }

    AEffect* record;
    GateEffect* effect;
    MemoryCanvas window;
    EditorState state;
};

template <class F>
void timed(benchmark::State& state, double budgetSeconds, F f) {
    const auto start = std::chrono::steady_clock::now();
    long n = 0;
    for (auto _ : state) {
        f(n++);
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["of_budget"] = n > 0 ? seconds / double(n) / budgetSeconds : 0.0;
}

void EditorDisplayTick(benchmark::State& s) {
    OpenEditor editor;
    timed(s, 100e-6, [&](long k) {
        editor.loudPeaks(int(k));
        displayTick(*editor.effect, editor.state);
    });
}
BENCHMARK(EditorDisplayTick);

// The pixels a tick moves at the least: the two layers scrolled, the
// skin, mask and colour layer through the composite, and the composite to
// the window, each as one plain copy.
void BaselineTickPixelCopies(benchmark::State& s) {
    const std::size_t layer = std::size_t(kWaveColumns) * kWaveRows;
    std::vector<std::uint32_t> a(layer), b(layer), c(layer), d(layer);
    timed(s, 100e-6, [&](long) {
        std::memmove(a.data(), a.data() + 1, (layer - 1) * 4);
        std::memmove(b.data(), b.data() + 1, (layer - 1) * 4);
        std::memcpy(c.data(), d.data(), layer * 4);
        std::memcpy(c.data(), a.data(), layer * 4);
        std::memcpy(c.data(), b.data(), layer * 4);
        std::memcpy(d.data(), c.data(), layer * 4);
        benchmark::DoNotOptimize(d.data());
    });
}
BENCHMARK(BaselineTickPixelCopies);

void EditorFullPaint(benchmark::State& s) {
    OpenEditor editor;
    drawGateStateDisplay(*editor.effect, editor.state);
    composeWaveView(*editor.effect, editor.state);
    timed(s, 2e-3, [&](long) { paintEditor(*editor.effect, editor.state, editor.window.surface); });
}
BENCHMARK(EditorFullPaint);

// A paint moves the skin once over the whole window and the views once.
void BaselineWindowCopy(benchmark::State& s) {
    const std::size_t window = std::size_t(kWindowWidth) * kWindowHeight;
    std::vector<std::uint32_t> skin(window), screen(window);
    timed(s, 2e-3, [&](long) {
        std::memcpy(screen.data(), skin.data(), window * 4);
        benchmark::DoNotOptimize(screen.data());
    });
}
BENCHMARK(BaselineWindowCopy);

// The editor opened as a host opens it, on the headless window services.
struct HostedEditor {
    HostedEditor() {
        useWindowServices(&services);
        host = services.createHostWindow(kWindowWidth, kWindowHeight);
        record = createGateEffect(hostCallback);
        effect = static_cast<GateEffect*>(AudioEffectX::fromAEffect(record));
        effect->setParameter(paramZoom, 2.0f);
        effect->setParameter(paramReleaseCurve, 1.0f);
        effect->setParameter(paramHold, 200.0f);
        record->dispatcher(record, effEditOpen, 0, 0, HeadlessWindowServices::hostParent(host), 0.0f);
        editor = static_cast<GateEditor*>(effect->getEditor());
        window = editor->state.editorWindow;
        for (int k = 0; k < 122; ++k) {
            const float a = 0.3f + 0.6f * float(k % 7) / 7.0f;
            for (int i = 0; i < peakCount; ++i)
                effect->engine.viewPeaks.value[i].store(i % 2 == 0 ? a : -a);
            announceViewPeaksWrite(effect->engine);
            effect->engine.gateGain.store(float(k % 5) / 4.0f);
            services.advanceTime(GateEditor::kDisplayTimerPeriodMs);
        }
        services.paintPending(window);
    }
    ~HostedEditor() {
        record->dispatcher(record, effEditClose, 0, 0, nullptr, 0.0f);
        record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);
        useWindowServices(nullptr);
    }
    static VstIntPtr VSTCALLBACK hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
        return opcode == audioMasterVersion ? 2400 : 0;
    }

    HeadlessWindowServices services;
    WindowHandle host = 0;
    AEffect* record = nullptr;
    GateEffect* effect = nullptr;
    GateEditor* editor = nullptr;
    WindowHandle window = 0;
};

// A fine-step click on the threshold fader, alternately below and above its
// handle: the press (the fader redraws itself, the host hears the change),
// the release, the host's next idle (update) and the paint of what it
// invalidated.
void EditorFaderClickToRedraw(benchmark::State& s) {
    HostedEditor e;
    timed(s, 1e-3, [&](long k) {
        const int handle = thresholdFaderPlace.top + e.editor->state.faders[faderThreshold]->getHandleOffset();
        const int y = handle + (k % 2 == 0 ? 30 : -30);
        e.services.mouseDown(e.window, 30, y);
        e.services.mouseUp(e.window, 30, y);
        e.record->dispatcher(e.record, effEditIdle, 0, 0, nullptr, 0.0f);
        e.services.paintPending(e.window);
    });
}
BENCHMARK(EditorFaderClickToRedraw);

void EditorOpenWindowPaint(benchmark::State& s) {
    HostedEditor e;
    timed(s, 2e-3, [&](long) {
        e.services.invalidate(e.window, {});
        e.services.paintPending(e.window);
    });
}
BENCHMARK(EditorOpenWindowPaint);

}  // namespace
