// The editor windows a host leaves behind: through the DLL beside this
// program, a host that opens the editor again and again into a window it
// keeps while another instance's editor stays open, and (with
// --handle-reuse, as it takes minutes under Wine) a host window that the
// system gives the handle of a destroyed editor window the DLL still lists;
// and the editors' window list of this program's own copy, given handles
// that name windows which are not its editor windows.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "editor/HelpWindow.h"
#include "core/Vst2.h"
#include "editor/EditorWindows.h"
#include "platform/win32/Win32WindowServices.h"
#include "tests/win32/EditorHost.h"
#include "tests/win32/WindowTestKit.h"

using kit::check;

namespace {

VstIntPtr dispatch(AEffect* e, VstInt32 opcode, VstIntPtr value = 0, void* ptr = nullptr) {
    return e->dispatcher(e, opcode, 0, value, ptr, 0.0f);
}

int childrenOfClass(HWND parent, const char* className) {
    int n = 0;
    for (HWND w = FindWindowExA(parent, nullptr, className, nullptr); w != nullptr;
         w = FindWindowExA(parent, w, className, nullptr))
        ++n;
    return n;
}

// The process's committed private memory, summed over its address space.
// A window's back buffer is a DIB section the DLL allocates in this
// process (about 0.4 MB for the editor's), and so is every heap block; the
// sum counts them whatever the allocator keeps for reuse, and reads the
// same under Wine as on Windows, where the process counters differ.
std::size_t committedPrivateBytes() {
    std::size_t total = 0;
    MEMORY_BASIC_INFORMATION m;
    const char* p = nullptr;
    while (VirtualQuery(p, &m, sizeof m) == sizeof m) {
        if (m.State == MEM_COMMIT && m.Type == MEM_PRIVATE)
            total += m.RegionSize;
        const char* next = static_cast<const char*>(m.BaseAddress) + m.RegionSize;
        if (next <= p)
            break;
        p = next;
    }
    return total;
}

// 500 reopenings into one kept window beside another open editor: the
// windows the closes leave hold no back buffer and do not pile up, and none
// is left once the last editor has closed.
void checkReopeningIntoAKeptWindow(PluginEntry entry) {
    AEffect* first = entry(editorHost);
    AEffect* second = entry(editorHost);
    HWND kept = kit::createHostWindow(400, 320);
    HWND other = kit::createHostWindow(400, 320, 100, 500);
    KIT_EQ(dispatch(second, effEditOpen, 0, other), 1, "the second editor opens");
    auto cycle = [&] {
        dispatch(first, effEditClose);
        const VstIntPtr opened = dispatch(first, effEditOpen, 0, kept);
        HWND w = FindWindowExA(kept, nullptr, "Hushwarden2", nullptr);
        UpdateWindow(w);
        dispatch(first, effEditIdle);
        kit::pump(0);
        return opened == 1;
    };
    bool opened = true;
    for (int k = 0; k < 20; ++k)
        opened &= cycle();
    const std::size_t before = committedPrivateBytes();
    const DWORD gdiBefore = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    int mostWindows = 0;
    for (int k = 0; k < 500; ++k) {
        opened &= cycle();
        const int n = childrenOfClass(kept, "Hushwarden2");
        mostWindows = n > mostWindows ? n : mostWindows;
    }
    const std::size_t after = committedPrivateBytes();
    std::printf("committed private bytes before %zu, after 500 reopenings %zu\n", before, after);
    check(opened, "every reopening into the kept window answers 1");
    check(after < before + 2 * 1024 * 1024, "500 reopenings into a kept window: memory grows less than 2 MB",
          (long long)(after - before), 2 * 1024 * 1024);
    if (gdiBefore != 0)
        check(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS) <= gdiBefore + 2, "and no GDI objects pile up");
    KIT_EQ(mostWindows, 1, "the kept window holds one editor window at a time");

    dispatch(first, effEditClose);
    dispatch(second, effEditClose);
    kit::pump(50);
    KIT_EQ(childrenOfClass(kept, "Hushwarden2"), 0, "the last close leaves no editor window in the kept window");
    KIT_EQ(childrenOfClass(other, "Hushwarden2"), 0, "nor in the other");
    dispatch(first, effClose);
    dispatch(second, effClose);
    DestroyWindow(kept);
    DestroyWindow(other);
    kit::pump(0);
}

// A hidden window of the test host's class; message-only ones are quicker
// to make.
HWND makeHostWindow(bool messageOnly = false) {
    return CreateWindowExA(0, "TestHostFrame", "Another host window", messageOnly ? 0 : WS_OVERLAPPEDWINDOW, 0, 0, 100,
                           100, messageOnly ? HWND_MESSAGE : nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// A host window that comes to carry the handle of an editor window the DLL
// still lists: the system reuses a destroyed window's handle after enough
// creations (its generation, the handle's upper 16 bits, wraps). The last
// close must leave that window alone. Wine's handle table is its server's,
// shared by every process of the prefix: run alone in a prefix, as other
// processes' windows take the freed handles in between.
void checkReusedHandleIsNotDestroyed(PluginEntry entry) {
    AEffect* first = entry(editorHost);
    AEffect* second = entry(editorHost);
    HWND frame = kit::createHostWindow(400, 320);
    HWND other = kit::createHostWindow(400, 320, 100, 500);
    KIT_EQ(dispatch(second, effEditOpen, 0, other), 1, "the second editor opens");
    KIT_EQ(dispatch(first, effEditOpen, 0, frame), 1, "the first editor opens");
    HWND listed = FindWindowExA(frame, nullptr, "Hushwarden2", nullptr);
    check(listed != nullptr, "the first editor's window is found");
    // The host closes the editor and destroys its frame with the window in
    // it; the second editor keeps the list as it is.
    dispatch(first, effEditClose);
    DestroyWindow(frame);
    kit::pump(0);
    check(!IsWindow(listed), "the editor window went with the host's frame");

    // New host windows until one has the listed window's slot in the
    // handle table (its lower 16 bits), then that one destroyed and made
    // again until the whole handle matches.
    const auto slotOf = [](HWND h) { return reinterpret_cast<std::uintptr_t>(h) & 0xFFFF; };
    HWND spare[32] = {};
    HWND reused = nullptr;
    for (int k = 0; k < 32 && reused == nullptr; ++k) {
        HWND h = makeHostWindow(true);
        if (h != nullptr && slotOf(h) == slotOf(listed))
            reused = h;
        else
            spare[k] = h;
    }
    int creations = 0;
    while (reused != nullptr && reused != listed && creations < 140000) {
        DestroyWindow(reused);
        reused = makeHostWindow(true);
        ++creations;
    }
    for (HWND h : spare)
        if (h != nullptr)
            DestroyWindow(h);
    std::printf("the editor window's handle came back to a host window after %d creations\n", creations);
    check(reused == listed, "a host window gets the destroyed editor window's handle");

    dispatch(second, effEditClose);
    kit::pump(50);
    check(IsWindow(reused) != FALSE, "the last close leaves the host window under the listed handle alone");
    char name[32] = {};
    GetClassNameA(reused, name, sizeof name);
    kit::checkText(name, "TestHostFrame", "and it is still the host's window");
    dispatch(first, effClose);
    dispatch(second, effClose);
    DestroyWindow(reused);
    DestroyWindow(other);
    kit::pump(0);
}

// The list of this program's own editor windows (its copy of the editor
// code, on its own Win32 services, with its own class registration), given
// a handle of a window that is not its editor window as a stale slot would
// hold it: the last close destroys its editor window and not that one, not
// even the DLL's editor window, whose class has the same name.
void checkOnlyOurEditorWindowsAreDestroyed(PluginEntry entry) {
    struct Quiet final : WindowHandler {
    } handler;
    WindowServices& ws = windowServices();
    HWND frame = kit::createHostWindow(400, 320);
    HWND dllFrame = kit::createHostWindow(400, 320, 100, 500);
    AEffect* e = entry(editorHost);
    KIT_EQ(dispatch(e, effEditOpen, 0, dllFrame), 1, "the DLL's editor opens");
    HWND theirs = FindWindowExA(dllFrame, nullptr, "Hushwarden2", nullptr);
    check(ws.acquireWindowKind(helpWindowKind), "the help class registers");
    HWND help = nullptr;
    HWND host = makeHostWindow();
    enum Other { hostFrame, hostWindow, dllEditor, helpWindow, desktop };
    const struct {
        Other other;
        const char* what;
    } cases[] = {
        {hostFrame, "the host's frame holding our editor window"},
        {hostWindow, "another host window"},
        {dllEditor, "the DLL's editor window (same class name, another module)"},
        {helpWindow, "a help window of ours"},
        {desktop, "the desktop window"},
    };
    for (const auto& c : cases) {
        check(acquireEditorWindowResources(), "this program's editor resources are had");
        const WindowHandle ours = ws.createChildWindow(editorWindowKind, frame, 362, 283, &handler);
        recordEditorWindow(ours, frame);
        const WindowHandle list = ws.createDropList(ours, 1, 60, 249, 62, 298);
        if (c.other == helpWindow)
            help = reinterpret_cast<HWND>(ws.createTopLevelWindow(helpWindowKind, ours, "Help", 360, 484, &handler));
        HWND other = c.other == hostFrame    ? frame
                     : c.other == hostWindow ? host
                     : c.other == dllEditor  ? theirs
                     : c.other == helpWindow ? help
                                             : GetDesktopWindow();
        const auto otherHandle = reinterpret_cast<WindowHandle>(other);
        check(ours != 0 && ws.isWindowOfKind(editorWindowKind, ours),
              "this program's editor window is one of its editor windows");
        check(!ws.isWindowOfKind(editorWindowKind, list), "a list of it is none");
        check(other != nullptr && !ws.isWindowOfKind(editorWindowKind, otherHandle), c.what);
        recordEditorWindow(otherHandle, nullptr);
        KIT_EQ(editorWindowSlots(), 2, "both are listed");
        releaseEditorWindowResources();
        check(!IsWindow(reinterpret_cast<HWND>(ours)), "the last close destroys this program's editor window");
        check(IsWindow(other) != FALSE, c.what);
    }
    ws.destroyWindow(reinterpret_cast<WindowHandle>(help));
    ws.releaseWindowKind(helpWindowKind);
    dispatch(e, effEditClose);
    dispatch(e, effClose);
    DestroyWindow(host);
    DestroyWindow(frame);
    DestroyWindow(dllFrame);
    kit::pump(0);
}

}  // namespace

void runEditorWindowListTests(PluginEntry entry, bool handleReuse) {
    if (handleReuse) {
        checkReusedHandleIsNotDestroyed(entry);
        return;
    }
    checkReopeningIntoAKeptWindow(entry);
    checkOnlyOurEditorWindowsAreDestroyed(entry);
}
