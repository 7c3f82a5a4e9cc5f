// What one open editor owns: the window it draws into, its four memory
// surfaces and its six controls. Created by the editor's open, released by
// its close. (The column store of the wave view and the editor's flags live
// in GateEffect, since they outlive the window.)
//
// User interface thread.
#pragma once

#include <memory>

#include "editor/BitmapButton.h"
#include "editor/EditorGeometry.h"
#include "editor/Fader.h"
#include "platform/Window.h"
#include "platform/WindowServices.h"
#include "platform/gfx/Gfx.h"

struct EditorSkin;
class GateEffect;

struct EditorState {
    // The editor window (0 while closed) and its canvas for direct drawing.
    WindowHandle editorWindow = 0;
    WindowCanvas* window = nullptr;
    // The trigger list (control 1), the filter list (control 2) and the
    // context menu; 0 when they could not be made.
    WindowHandle triggerList = 0;
    WindowHandle filterList = 0;
    MenuHandle contextMenu = 0;

    Surface waveColourDC;  // 122 x 256: black ground, strokes in colour
    Surface paramViewDC;   // 200 x 83: parameter graph and value row
    Surface compositeDC;   // 170 x 257: composed wave view and gate state display
    Surface waveMaskDC;    // 123 x 256: white ground, input strokes in black

    // Absent when they could not be made; whatever uses them skips them then.
    // The faders in the order of geometry::faderRows.
    std::unique_ptr<FaderControl> faders[geometry::kFaderCount];
    std::unique_ptr<BitmapButton> speakerButton;
};

// The six controls at their places, each drawing itself once.
void createControls(EditorState& state, const EditorSkin& skin);
// The four surfaces with their first content: the colour layer and the
// graph's ground black, the mask white, compositeDC the skin under the wave
// view and the gate state display with the glow applied.
bool createSurfaces(EditorState& state, const EditorSkin& skin);
void releaseEditorState(EditorState& state);

// The controls from the working parameter values: the faders (the integer
// part of each parameter, through the setters, which draw only on change),
// and the speaker button shown while the trigger is internal.
void updateControls(GateEffect& effect, EditorState& state);
