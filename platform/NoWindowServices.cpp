// The window services of a build without a window backend: every window,
// list and menu fails to be made, so the editor's open answers 0 and the
// help window never appears. CMake links this file when no backend for the
// target exists (see HW_WINDOW_BACKEND).
#include "platform/WindowServices.h"

namespace {

// Holds no state, so its methods can be called in any order. Handles come back as 0 and the canvas
// as null, no handler is stored or called, and the methods that take a handle ignore it.
class NoWindowServices final : public WindowServices {
public:
    // Succeeds although no window can follow, so a caller meets the failure only when it creates a
    // window and gets 0. Nothing is acquired, which is why the release has nothing to undo.
    bool acquireWindowKind(const WindowKind&) override { return true; }
    void releaseWindowKind(const WindowKind&) override {}
    WindowHandle createChildWindow(const WindowKind&, void*, int, int, WindowHandler*) override { return 0; }
    WindowHandle createTopLevelWindow(const WindowKind&, WindowHandle, const char*, int, int, WindowHandler*) override {
        return 0;
    }
    bool isWindow(WindowHandle) override { return false; }
    void setHandler(WindowHandle, WindowHandler*) override {}
    void destroyWindow(WindowHandle) override {}
    bool isWindowOfKind(const WindowKind&, WindowHandle) override { return false; }
    void releaseSurfaces(WindowHandle) override {}
    Rect clientRect(WindowHandle) override { return {}; }
    bool clientContainsScreenPoint(WindowHandle, int, int) override { return false; }
    void setFocus(WindowHandle) override {}
    void restoreAndActivate(WindowHandle) override {}
    void invalidate(WindowHandle, const Rect&) override {}
    WindowCanvas* canvas(WindowHandle) override { return nullptr; }
    bool startTimer(WindowHandle, int, int) override { return false; }
    void stopTimer(WindowHandle, int) override {}
    void setScrollBar(WindowHandle, int, int, int, int) override {}
    WindowHandle createDropList(WindowHandle, int, int, int, int, int) override { return 0; }
    void listAddItem(WindowHandle, const char*) override {}
    void listClear(WindowHandle) override {}
    int listCount(WindowHandle) override { return 0; }
    // Besides answering -1 it leaves an empty string in the buffer, so a caller that reads the
    // text without checking the result finds a terminated one. A null buffer or a size of 0 is
    // left untouched.
    int listItemText(WindowHandle, int, char* text, int size) override {
        if (text != nullptr && size > 0)
            text[0] = '\0';
        return -1;
    }
    void listSelect(WindowHandle, int) override {}
    int listSelection(WindowHandle) override { return -1; }
    void listEnable(WindowHandle, bool) override {}
    MenuHandle createPopupMenu(const MenuItem*, int) override { return 0; }
    void destroyMenu(MenuHandle) override {}
    void checkMenuItem(MenuHandle, int, bool) override {}
    bool menuItemChecked(MenuHandle, int) override { return false; }
    void trackPopupMenu(MenuHandle, WindowHandle, int, int) override {}
    void messageBox(WindowHandle, const char*, const char*) override {}
};

}  // namespace

WindowServices& platformWindowServices() {
    // Made on the first call and kept until the process ends, so callers may hold on to the
    // reference; later calls return the same object.
    static NoWindowServices services;
    return services;
}
