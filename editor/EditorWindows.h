// What every open editor of the process shares beyond the skin: the count of
// open editors, the editor window kind (acquired by the first open, released
// with the last close) and the list of editor windows, so that windows a
// host left behind after effEditClose are destroyed with the last editor.
//
// The list has a slot for every editor window of ours that may still live:
// a slot whose window is gone is reused, and a new slot is added only when
// every slot holds a live one. A window the host keeps after effEditClose
// and gives again to effEditOpen holds the closed editor's window, which the
// new editor window covers: that one goes when the new one is recorded, so
// reopening into a kept window never piles windows up. Only windows of the
// editor class made by these services are ever destroyed: a handle that the
// system has since given to another window (a host's) is left alone.
//
// User interface thread, and the thread that deletes an effect (which
// closes its editor); all of it under the process lock
// (platform/ProcessLock.h).
#pragma once

#include "platform/WindowServices.h"

// The kind of the editor windows: the class "Hushwarden2" with the arrow,
// the application icon and the window frame colour behind.
inline constexpr WindowKind editorWindowKind{"Hushwarden2", WindowCursor::arrow, WindowIcon::application,
                                             WindowBackground::frame()};

int openEditorWindowCount();

// Raises the count; the first editor acquires the window kind (on Win32
// that starts the common controls too) and takes the skin. False, with the count and
// everything as before, when the class or the skin cannot be had.
bool acquireEditorWindowResources();
// Lowers the count; the last editor destroys every listed window that is
// still an editor window of ours, releases the kind and lets the skin go.
void releaseEditorWindowResources();

// Stores a new editor window, made in the host's window `parent`, in the
// first slot whose window is gone (a new slot when none is); the windows
// of closed editors in the same parent are destroyed first.
void recordEditorWindow(WindowHandle window, void* parent);
// The window's editor has closed; the window waits for its parent, the
// next editor window in that parent or the last close.
void editorWindowClosed(WindowHandle window);

// The slot's window (0 for none) and the number of slots, for tests.
WindowHandle editorWindowSlot(int slot);
int editorWindowSlots();
