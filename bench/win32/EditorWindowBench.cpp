// Timings of the DLL's editor in a real Win32 window (under Wine on the
// virtual display): a click message on a fader to the end of its redraw,
// and a WM_PAINT of the whole window, each against a window-sized BitBlt
// to the same window in the same run. Prints medians and the ratios.
// usage: win32_editor_bench.exe [rounds]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "editor/EditorWindows.h"
#include "editor/HelpWindow.h"
#include "core/Vst2.h"
#include "tests/support/RawValue.h"
#include "platform/win32/Win32WindowServices.h"
#include "tests/win32/EditorHost.h"
#include "tests/win32/WindowTestKit.h"

namespace {

double now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / double(frequency.QuadPart);
}

template <class Work>
double medianMicroseconds(int rounds, Work work) {
    std::vector<double> times;
    for (int k = 0; k < rounds; ++k) {
        const double start = now();
        work(k);
        GdiFlush();
        times.push_back((now() - start) * 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A handler that draws nothing: what a paint costs the backend alone.
struct EmptyHandler : WindowHandler {};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 400;
    HMODULE dll = LoadLibraryA("hushwarden.dll");
    auto entry = dll != nullptr ? reinterpret_cast<PluginEntry>(reinterpret_cast<void*>(GetProcAddress(dll, "main")))
                                : nullptr;
    AEffect* e = entry != nullptr ? entry(editorHost) : nullptr;
    if (e == nullptr) {
        std::printf("hushwarden.dll gives no effect\n");
        return 1;
    }
    HWND host = kit::createHostWindow(362, 283);
    if (e->dispatcher(e, effEditOpen, 0, 0, host, 0) != 1) {
        std::printf("the editor does not open\n");
        return 1;
    }
    HWND w = FindWindowExA(host, nullptr, "Hushwarden2", nullptr);
    UpdateWindow(w);
    kit::pump(100);

    // The baseline: the window's size copied from a DIB section to its DC.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 362;
    info.bmiHeader.biHeight = -283;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HDC windowDc = GetDC(w);
    BitBlt(memory, 0, 0, 362, 283, windowDc, 0, 0, SRCCOPY);
    ReleaseDC(w, windowDc);
    auto blit = [&](int) {
        HDC dc = GetDC(w);
        BitBlt(dc, 0, 0, 362, 283, memory, 0, 0, SRCCOPY);
        ReleaseDC(w, dc);
    };
    // A fine-step click on the hold fader, alternately below and above its
    // handle (the hold travel is long enough for both), so every click
    // moves it one step and redraws its strip.
    const int holdX = 100 + 9;
    int moves = 0;
    auto click = [&](int k) {
        const int y = k % 2 == 0 ? 118 + 100 : 118 - 10;
        const float before = rawValue(e, 2);
        SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(holdX, y));
        SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(holdX, y));
        moves += rawValue(e, 2) != before;
    };
    auto paint = [&](int) {
        InvalidateRect(w, nullptr, FALSE);
        UpdateWindow(w);
    };
    const double blitUs = medianMicroseconds(rounds, blit);
    const double clickUs = medianMicroseconds(rounds, click);
    const double paintUs = medianMicroseconds(rounds, paint);
    const double blitUs2 = medianMicroseconds(rounds, blit);
    const double baseline = std::min(blitUs, blitUs2);

    // The backend's own share of a paint: the same window size in this
    // program's copy of the Win32 services, with a handler that draws nothing.
    Win32WindowServices services;
    services.acquireWindowKind(editorWindowKind);
    EmptyHandler empty;
    HWND bare = reinterpret_cast<HWND>(services.createChildWindow(editorWindowKind, host, 362, 283, &empty));
    ShowWindow(w, SW_HIDE);
    const double barePaintUs = medianMicroseconds(rounds, [&](int) {
        InvalidateRect(bare, nullptr, FALSE);
        UpdateWindow(bare);
    });
    DestroyWindow(bare);
    services.releaseWindowKind(editorWindowKind);
    // The system's own least paint: a child of the host's class, which the
    // default procedure paints by erasing it.
    HWND plain = CreateWindowExA(0, "TestHostFrame", "", WS_CHILD | WS_VISIBLE, 0, 0, 362, 283, host, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    const double plainPaintUs = medianMicroseconds(rounds, [&](int) {
        InvalidateRect(plain, nullptr, TRUE);
        UpdateWindow(plain);
    });
    DestroyWindow(plain);
    ShowWindow(w, SW_SHOW);

    std::printf("window-sized BitBlt: %.1f us (median of %d, the lower of two runs)\n", baseline, rounds);
    std::printf("fader click to the end of its redraw: %.1f us, %.2f x the BitBlt\n", clickUs, clickUs / baseline);
    std::printf("WM_PAINT of the whole window: %.1f us, %.2f x the BitBlt\n", paintUs, paintUs / baseline);
    std::printf("of which the backend (a paint that draws nothing): %.1f us, %.2f x the BitBlt\n", barePaintUs,
                barePaintUs / baseline);
    std::printf("a default window's erase-only paint: %.1f us, %.2f x the BitBlt\n", plainPaintUs,
                plainPaintUs / baseline);
    std::printf("(%d of %d clicks moved the fader)\n", moves, rounds);

    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    e->dispatcher(e, effEditClose, 0, 0, nullptr, 0);
    DestroyWindow(host);
    e->dispatcher(e, effClose, 0, 0, nullptr, 0);
    return 0;
}
