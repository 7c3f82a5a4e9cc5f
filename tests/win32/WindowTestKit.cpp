/*
 * Gives window tests a real window to work with, copies client pixels into memory, saves them as a
 * bitmap and searches for windows of the running process. The host window gets a short spell of
 * message pumping before its handle is returned. Pixels read from a window own their words, so
 * they can be examined or written to disk after the window has gone.
 */
#include "tests/win32/WindowTestKit.h"

#include <cstdio>
#include <cstring>

namespace kit {

int passed = 0;
int failed = 0;

namespace {

LRESULT CALLBACK hostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

HWND createHostWindow(int width, int height, int x, int y) {
    // The class is registered once per process. A failed registration leaves this false, so the
    // next call tries again.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA c{};
        c.lpfnWndProc = hostProc;
        c.hInstance = GetModuleHandleA(nullptr);
        c.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        c.lpszClassName = "TestHostFrame";
        registered = RegisterClassA(&c) != 0;
    }
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    RECT r{0, 0, width, height};
    // The rectangle grows from the client size to the outer size. Its left and top turn negative,
    // so the outer width and height are differences of edges.
    AdjustWindowRect(&r, style, FALSE);
    HWND h = CreateWindowExA(0, "TestHostFrame", "Test host", style, x, y, r.right - r.left, r.bottom - r.top, nullptr,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
    pump(50);
    return h;
}

Pixels readClient(HWND window) {
    Pixels p;
    RECT c;
    if (!GetClientRect(window, &c) || c.right <= 0 || c.bottom <= 0)
        return p;
    p.width = c.right;
    p.height = c.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = p.width;
    info.bmiHeader.biHeight = -p.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HDC dc = GetDC(window);
    BitBlt(memory, 0, 0, p.width, p.height, dc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
    // GDI may batch the copy, so it must be flushed before the bitmap's memory is read directly.
    GdiFlush();
    p.words.resize(std::size_t(p.width) * p.height);
    const auto* src = static_cast<const std::uint32_t*>(bits);
    // Dropping the top byte, which carries no colour, keeps a stored word from equalling the
    // 0xFFFFFFFF that at() gives for a point outside.
    for (std::size_t k = 0; k < p.words.size(); ++k)
        p.words[k] = src[k] & 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return p;
}

bool writeBmp(const Pixels& p, const char* path) {
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr)
        return false;
    const std::uint32_t imageBytes = std::uint32_t(p.width) * p.height * 4;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + imageBytes;
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = p.width;
    info.biHeight = -p.height;
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    std::fwrite(&file, sizeof file, 1, f);
    std::fwrite(&info, sizeof info, 1, f);
    std::fwrite(p.words.data(), 4, p.words.size(), f);
    return std::fclose(f) == 0;
}

HWND findTopLevel(const char* className, const char* title, DWORD ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        HWND h = nullptr;
        while ((h = FindWindowExA(nullptr, h, className, title)) != nullptr) {
            DWORD pid = 0;
            GetWindowThreadProcessId(h, &pid);
            if (pid == GetCurrentProcessId() && IsWindowVisible(h))
                return h;
        }
        // Unsigned subtraction stays right when the tick count wraps. With ms at 0 the windows are
        // searched exactly once.
        if (GetTickCount() - start >= ms)
            return nullptr;
        Sleep(10);
    }
}

}  // namespace kit
