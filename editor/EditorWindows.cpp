#include "editor/EditorWindows.h"

#include <vector>

#include "editor/EditorSkin.h"
#include "platform/ProcessLock.h"
#include "platform/SharedLifetime.h"

namespace {

struct Slot {
    WindowHandle window = 0;
    void* parent = nullptr;
    bool closed = false;
};

// Both under the process lock: editors open on the user interface thread,
// but an effect closes its editor on whatever thread deletes it. The open
// editors hold the window class; the last one takes its windows with it.
SharedLifetime openEditors;
std::vector<Slot> windowList;

bool makeEditorClass() { return windowServices().acquireWindowKind(editorWindowKind); }

void releaseEditorClass() {
    WindowServices& ws = windowServices();
    // Taken out of the list first: a destruction may come back here.
    std::vector<Slot> slots;
    slots.swap(windowList);
    for (const Slot& s : slots)
        if (s.window != 0 && ws.isWindowOfKind(editorWindowKind, s.window))
            ws.destroyWindow(s.window);
    ws.releaseWindowKind(editorWindowKind);
}

}  // namespace

int openEditorWindowCount() { return openEditors.users(); }

bool acquireEditorWindowResources() {
    ProcessLock lock;
    if (!openEditors.acquire(makeEditorClass))
        return false;
    if (!acquireEditorSkin()) {
        openEditors.release(releaseEditorClass);
        return false;
    }
    return true;
}

void releaseEditorWindowResources() {
    ProcessLock lock;
    if (openEditors.users() == 0)
        return;
    openEditors.release(releaseEditorClass);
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
            if (ws.isWindowOfKind(editorWindowKind, covered))
                ws.destroyWindow(covered);
        }
    }
    for (Slot& s : windowList) {
        if (s.window == 0 || !ws.isWindowOfKind(editorWindowKind, s.window)) {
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
