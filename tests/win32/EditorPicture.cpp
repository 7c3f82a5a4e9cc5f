// The README's picture of the editor on Windows: the 32-bit DLL's editor
// in a real window, fed a few seconds of drum-like hits so the wave view
// and the gate state have something to show, read back from the screen.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "tests/win32/EditorHost.h"
#include "tests/win32/WindowTestKit.h"

int writeEditorPicture(PluginEntry entry, const char* path) {
    AEffect* e = entry(editorHost);
    if (e == nullptr)
        return 1;
    const float rate = 44100;
    e->dispatcher(e, effSetBlockSizeAndSampleRate, 0, 441, nullptr, rate);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0);
    e->setParameter(e, 0, 28.0f / 1000.0f);  // threshold
    HWND host = kit::createHostWindow(362, 283);
    e->dispatcher(e, effEditOpen, 0, 0, host, 0);
    HWND window = FindWindowExA(host, nullptr, "Hushwarden2", nullptr);
    // Hits every half second, decaying, over a low hum; 10 ms blocks in
    // real time so every display tick sees fresh audio.
    std::vector<float> left(441), right(441), outLeft(441), outRight(441);
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    long frame = 0;
    for (int block = 0; block < 1000; ++block) {
        for (int k = 0; k < 441; ++k, ++frame) {
            const double t = double(frame % 22050) / rate;
            const double hit = std::exp(-t * 7.0) * std::sin(2 * 3.14159265 * 90.0 * t * (1.0 - t));
            const double hum = 0.02 * std::sin(2 * 3.14159265 * 220.0 * frame / rate);
            left[k] = right[k] = float(0.8 * hit + hum);
        }
        e->processReplacing(e, in, out, 441);
        e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0);
        kit::pump(10);
    }
    UpdateWindow(window);
    kit::pump(50);
    const bool written = kit::writeBmp(kit::readClient(window), path);
    e->dispatcher(e, effEditClose, 0, 0, nullptr, 0);
    DestroyWindow(host);
    e->dispatcher(e, effClose, 0, 0, nullptr, 0);
    return written ? 0 : 1;
}
