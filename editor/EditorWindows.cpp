#include "editor/EditorWindows.h"

#include "editor/EditorSkin.h"
#include "platform/ProcessLock.h"

namespace {

// All three under the process lock: editors open on the user interface
// thread, but an effect closes its editor on whatever thread deletes it.
int openEditors = 0;
WindowHandle windowList[kEditorWindowSlots] = {};
int windowHigh = 0;

}  // namespace

int openEditorWindowCount() {
    ProcessLock lock;
    return openEditors;
}

bool acquireEditorWindowResources() {
    ProcessLock lock;
    WindowServices& ws = windowServices();
    if (openEditors == 0) {
        ws.initCommonControls();
        if (!ws.registerEditorClass())
            return false;
    }
    if (!acquireEditorSkin()) {
        if (openEditors == 0)
            ws.unregisterEditorClass();
        return false;
    }
    ++openEditors;
    return true;
}

void releaseEditorWindowResources() {
    ProcessLock lock;
    if (openEditors == 0)
        return;
    if (--openEditors == 0) {
        WindowServices& ws = windowServices();
        for (int k = 0; k <= windowHigh; ++k) {
            if (windowList[k] != 0 && ws.isWindow(windowList[k]))
                ws.destroyWindow(windowList[k]);
            windowList[k] = 0;
        }
        windowHigh = 0;
        ws.unregisterEditorClass();
    }
    releaseEditorSkin();
}

void recordEditorWindow(WindowHandle window) {
    ProcessLock lock;
    WindowServices& ws = windowServices();
    for (int k = 0; k < kEditorWindowSlots; ++k) {
        if (windowList[k] == 0 || !ws.isWindow(windowList[k])) {
            windowList[k] = window;
            if (k > windowHigh)
                windowHigh = k;
            return;
        }
    }
}

WindowHandle editorWindowSlot(int slot) {
    ProcessLock lock;
    return slot >= 0 && slot < kEditorWindowSlots ? windowList[slot] : 0;
}

int editorWindowHigh() {
    ProcessLock lock;
    return windowHigh;
}
