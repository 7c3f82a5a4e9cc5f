// The Win32 window tests: the backend on its own, then the editor through
// the DLL beside this program (loaded by LoadLibrary, entered through
// "main"). Needs a true-colour display (Xvfb with a 24-bit screen under
// Wine). With --picture FILE it only writes the open editor's window, as
// the DLL draws it on the screen, to a .bmp file; with --handle-reuse it
// only runs the check that waits for a window handle to come back.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "tests/win32/EditorHost.h"
#include "tests/win32/WindowTestKit.h"

void runWindowServicesTests();
int writeEditorPicture(PluginEntry entry, const char* path);

int main(int argc, char** argv) {
    HMODULE dll = LoadLibraryA("hushwarden.dll");
    auto entry = dll != nullptr ? reinterpret_cast<PluginEntry>(reinterpret_cast<void*>(GetProcAddress(dll, "main")))
                                : nullptr;
    if (argc == 3 && std::strcmp(argv[1], "--picture") == 0)
        return entry != nullptr ? writeEditorPicture(entry, argv[2]) : 1;
    if (argc == 2 && std::strcmp(argv[1], "--handle-reuse") == 0) {
        if (entry != nullptr)
            runEditorWindowListTests(entry, true);
        std::printf("%d checks passed, %d failed\n", kit::passed, kit::failed);
        return entry != nullptr && kit::failed == 0 ? 0 : 1;
    }
    runWindowServicesTests();
    kit::check(entry != nullptr, "hushwarden.dll loads and exports main");
    if (entry != nullptr) {
        // The editor window tests end by unloading the library: they go last.
        runEditorWindowListTests(entry);
        runEditorWindowTests(entry, dll);
    }
    std::printf("%d checks passed, %d failed\n", kit::passed, kit::failed);
    return kit::failed == 0 ? 0 : 1;
}
