#include "editor/EditorWindows.h"

#include <vector>

#include "editor/EditorSkin.h"
#include "platform/ProcessLock.h"

namespace {

struct Slot {
    WindowHandle window = 0;
    void* parent = nullptr;
    bool closed = false;
};

// Both under the process lock: editors open on the user interface thread,
// but an effect closes its editor on whatever thread deletes it.
int openEditors = 0;
std::vector<Slot> windowList;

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
        // Taken out of the list first: a destruction may come back here.
        std::vector<Slot> slots;
        slots.swap(windowList);
        for (const Slot& s : slots)
            if (s.window != 0 && ws.isEditorWindow(s.window))
                ws.destroyWindow(s.window);
        ws.unregisterEditorClass();
    }
    releaseEditorSkin();
}

void recordEditorWindow(WindowHandle window, void* parent) {
    ProcessLock lock;
    WindowServices& ws = windowServices();
    for (Slot& s : windowList) {
        // A slot naming the new window is stale: its window went and the
        // handle came back for this one.
        if (s.window == window) {
            s = {};
        } else if (s.window != 0 && s.closed && s.parent == parent) {
            const WindowHandle covered = s.window;
            s = {};
            if (ws.isEditorWindow(covered))
                ws.destroyWindow(covered);
        }
    }
    for (Slot& s : windowList) {
        if (s.window == 0 || !ws.isEditorWindow(s.window)) {
            s = {window, parent, false};
            return;
        }
    }
    windowList.push_back({window, parent, false});
}

void editorWindowClosed(WindowHandle window) {
    ProcessLock lock;
    for (Slot& s : windowList)
        if (s.window == window)
            s.closed = true;
}

WindowHandle editorWindowSlot(int slot) {
    ProcessLock lock;
    return slot >= 0 && slot < int(windowList.size()) ? windowList[std::size_t(slot)].window : 0;
}

int editorWindowSlots() {
    ProcessLock lock;
    return int(windowList.size());
}
