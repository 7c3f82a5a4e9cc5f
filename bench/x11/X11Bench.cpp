// The Linux editor's latency on a real X server (an Xvfb the program starts
// itself), against a baseline run in the same process:
//   Baseline_PutWholeWindow  a client's XPutImage of the whole 362 x 283
//                            window and the round trip that sees it done;
//   ClickToFaderPixels       an XTest click on the threshold fader until the
//                            moved handle's pixels read back from the server
//                            (event thread, editor input, fader drawing, put);
//   ExposeRepaint            an expose of the whole editor window until its
//                            last rows are back (event thread, full paint
//                            from the editor's surfaces, put).
// Each reports x_put, its mean time over the baseline's (registered first;
// keep it in any filter). The editor is the library's own, loaded by dlopen
// and opened through its dispatcher on a host window's id.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "core/Vst2.h"
#include "tests/support/RawValue.h"
#include "tests/x11/TestDisplay.h"

namespace {

double baselineSeconds = 0.0;

VstIntPtr VSTCALLBACK hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

void reportRatio(benchmark::State& state, double seconds) {
    if (baselineSeconds > 0.0 && state.iterations() > 0)
        state.counters["x_put"] = seconds / double(state.iterations()) / baselineSeconds;
}

// The library with its editor open on a host window.
struct OpenEditor {
    OpenEditor() {
        library = dlopen(HW_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(library, "main"));
        effect = entry != nullptr ? entry(hostCallback) : nullptr;
        if (effect == nullptr)
            return;
        effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
        frame = host.makeWindow(400, 320, 10, 10);
        if (effect->dispatcher(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t(frame)), 0.0f) != 1)
            return;
        xtest::waitFor([&] {
            const auto kids = host.children(frame);
            child = kids.size() == 1 ? kids[0] : 0;
            return child != 0 && host.viewable(child);
        });
        host.rootOrigin(child, x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ~OpenEditor() {
        if (effect != nullptr) {
            effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
            effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        }
        if (library != nullptr)
            dlclose(library);
    }
    bool ready() const { return child != 0; }

    xtest::Host host;
    void* library = nullptr;
    AEffect* effect = nullptr;
    xcb_window_t frame = 0, child = 0;
    int x = 0, y = 0;
};

bool samePixels(const Surface& a, const Surface& b) {
    for (int row = 0; row < a.height(); ++row)
        for (int col = 0; col < a.width(); ++col)
            if (a.pixel(col, row) != b.pixel(col, row))
                return false;
    return true;
}

void Baseline_PutWholeWindow(benchmark::State& state) {
    xtest::Host host;
    const xcb_window_t w = host.makeWindow(362, 283, 10, 10);
    xcb_connection_t* c = host.connection();
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, w, 0, nullptr);
    std::vector<std::uint32_t> pixels(362 * 283);
    std::uint32_t shade = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::fill(pixels.begin(), pixels.end(), ++shade & 0xFFFFFF);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, gc, 362, 283, 0, 0, 0, 24, 362 * 283 * 4,
                      reinterpret_cast<const std::uint8_t*>(pixels.data()));
        host.sync();
    }
    baselineSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                      double(state.iterations());
    xcb_free_gc(c, gc);
    host.destroyWindow(w);
}

void ClickToFaderPixels(benchmark::State& state) {
    OpenEditor editor;
    if (!editor.ready()) {
        state.SkipWithError("no editor");
        return;
    }
    // The threshold fader's column; clicks 20 rows below and above the
    // handle step it down and up by one, moving the handle a row or two.
    const Rect track{25, 100, 44, 242};
    Surface before, now;
    double seconds = 0.0;
    bool down = true;
    for (auto _ : state) {
        const float threshold = rawValue(editor.effect, 0);
        const int handle = 118 + int((threshold - 1.0f) * 104.0f / 59.0f);
        editor.host.read(editor.child, track, before);
        const auto start = std::chrono::steady_clock::now();
        editor.host.click(editor.x + 34, editor.y + handle + (down ? 22 : -22));
        while (editor.host.read(editor.child, track, now) && samePixels(before, now)) {
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        down = !down;
    }
    reportRatio(state, seconds);
}

void ExposeRepaint(benchmark::State& state) {
    OpenEditor editor;
    if (!editor.ready()) {
        state.SkipWithError("no editor");
        return;
    }
    // The bottom rows, the last the repaint puts, read back as they were.
    const Rect last{0, 270, 362, 283};
    Surface shown, now;
    editor.host.read(editor.child, last, shown);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        editor.host.expose(editor.child);
        while (editor.host.read(editor.child, last, now) && !samePixels(shown, now)) {
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    reportRatio(state, seconds);
}

BENCHMARK(Baseline_PutWholeWindow)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ClickToFaderPixels)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(400);
BENCHMARK(ExposeRepaint)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(400);

}  // namespace

int main(int argc, char** argv) {
    if (!xtest::startServer())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    xtest::stopServer();
    return 0;
}
