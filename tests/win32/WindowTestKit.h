// What the Win32 window tests share: checks that count and report, a
// message pump, a host frame window and pixels read back from the screen.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kit {

extern int passed;
extern int failed;

inline void check(bool ok, const char* what, long long got = 0, long long expected = 0) {
    if (ok) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAILED: %s (got %lld, expected %lld)\n", what, got, expected);
        std::fflush(stdout);
    }
}
inline void checkText(const std::string& got, const std::string& expected, const char* what) {
    if (got == expected) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAILED: %s (got \"%s\", expected \"%s\")\n", what, got.c_str(), expected.c_str());
        std::fflush(stdout);
    }
}
#define KIT_EQ(got, expected, what) kit::check((got) == (expected), what, (long long)(got), (long long)(expected))

// Dispatches what is queued for this thread, for at least `ms`
// milliseconds (0: only what is there now). onMessage, when given, sees
// each message before it is dispatched.
template <class OnMessage>
void pump(DWORD ms, OnMessage onMessage) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            onMessage(msg);
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (GetTickCount() - start >= ms)
            break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}
inline void pump(DWORD ms = 0) {
    pump(ms, [](const MSG&) {});
}

// A top-level window standing for a host's editor frame, its client area
// `width` x `height`, at (x, y) on the screen.
HWND createHostWindow(int width, int height, int x = 620, int y = 40);

// The pixels of a window's client area as the screen shows them, 0x00RRGGBB
// words, top row first (a BitBlt from the window's DC into a DIB section).
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> words;
    std::uint32_t at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height ? words[std::size_t(y) * width + x] : 0xFFFFFFFFu;
    }
};
Pixels readClient(HWND window);

// Writes pixels as a 32-bit top-down .bmp file.
bool writeBmp(const Pixels& pixels, const char* path);

// The first visible top-level window of a class (and title, when given)
// belonging to this process, waiting up to `ms` for it.
HWND findTopLevel(const char* className, const char* title, DWORD ms = 0);

}  // namespace kit
