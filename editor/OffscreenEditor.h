// The editor without a host window, for hosts that ask the effect for its
// picture through the dispatcher (core/EditorPicture.h): the editor's
// surfaces on a window that exists only in memory, advanced by the same
// display tick as an open editor's timer, and the whole window composed on
// request by renderEditorImage, from the column store, as an editor that
// opens now would show it.
//
// It holds the shared skin while it exists. Caller's thread, between blocks.
//
// Beside an open editor of the same instance: the picture changes nothing
// in the effect (renderEditorImage draws on surfaces of its own), and a
// requested tick appends nothing while that editor is open, whose timer
// advances the same column store.
#pragma once

#include <cstdint>

#include "core/Vst2.h"
#include "editor/EditorState.h"
#include "platform/MemoryCanvas.h"

class GateEffect;
struct EditorPicture;

class OffscreenEditor {
public:
    // Null when the skin or the surfaces cannot be had.
    static OffscreenEditor* create(GateEffect& effect);
    ~OffscreenEditor();
    OffscreenEditor(const OffscreenEditor&) = delete;
    OffscreenEditor& operator=(const OffscreenEditor&) = delete;

    // One display tick (displayTick of the wave view), unless an editor of
    // the instance is open.
    void tick();
    // The window into the caller's buffer; false, writing nothing, when the
    // buffer cannot take it or the picture cannot be composed.
    bool draw(EditorPicture& picture);

private:
    explicit OffscreenEditor(GateEffect& effect);

    GateEffect& effect;
    MemoryCanvas window;
    EditorState state;
    std::uint32_t seenWaveChanges = 0;
};

// Answers one effVendorSpecific request with index kEditorPictureTag, with
// `command` and `ptr` as the host sent them. Makes the off-screen editor
// (kept in `offscreen`) on the first request it understands; 0 for any
// other command or pointer, as for any opcode outside the table.
VstIntPtr editorPictureRequest(GateEffect& effect, OffscreenEditor*& offscreen, VstIntPtr command, void* ptr);
