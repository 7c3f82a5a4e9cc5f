// What every open editor of the process shares beyond the skin: the count of
// open editors, the editor window class (registered by the first open, gone
// with the last close) and the list of editor windows, 128 slots, so that
// windows a host left behind after effEditClose are destroyed with the last
// editor.
//
// User interface thread, and the thread that deletes an effect (which
// closes its editor); all of it under the process lock
// (platform/ProcessLock.h).
#pragma once

#include "platform/WindowServices.h"

constexpr int kEditorWindowSlots = 128;

int openEditorWindowCount();

// Raises the count; the first editor initialises the common controls,
// registers the class and takes the skin. False, with the count and
// everything as before, when the class or the skin cannot be had.
bool acquireEditorWindowResources();
// Lowers the count; the last editor destroys every listed window that is
// still alive, unregisters the class and lets the skin go.
void releaseEditorWindowResources();

// Stores a new editor window in the first slot whose window is gone; not
// stored when all 128 hold live windows.
void recordEditorWindow(WindowHandle window);
// The slot's window (0 for none), for tests.
WindowHandle editorWindowSlot(int slot);
int editorWindowHigh();
