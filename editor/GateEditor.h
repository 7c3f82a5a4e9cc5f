// The editor object behind the host's editor operations. It exists from the
// effect's construction on and has no window until the host opens one; the
// window's messages come back to it as the window's handler.
//
// Input rules (mouse, lists, menu, item drawing) are in EditorInput.cpp,
// the lifecycle in GateEditor.cpp.
#pragma once

#include <cstdint>

#include "core/AEffEditor.h"
#include "core/Vst2.h"
#include "editor/EditorState.h"
#include "editor/HelpWindow.h"
#include "platform/WindowServices.h"

class GateEffect;

class GateEditor : public AEffEditor, public WindowHandler {
public:
    static constexpr int kDisplayTimerId = 1;
    static constexpr int kDisplayTimerPeriodMs = 125;
    static constexpr int kTriggerListId = 1;
    static constexpr int kFilterListId = 2;

    // Attaches itself to the effect: the effect's editor reference points
    // here and the record announces an editor.
    explicit GateEditor(GateEffect* effect);
    // An editor the effect does not point at: for a host interface whose
    // own object takes the parameter setter's posts and outlives the editor
    // (the LV2 UI, whose library can go before the effect does).
    struct Detached {};
    GateEditor(GateEffect* effect, Detached);
    // Closes an editor that is still open, so that no window, list or timer
    // is left pointing at the effect; the help window goes too.
    ~GateEditor() override;

    // User interface thread.
    bool getRect(ERect** rect) override;
    // 1 with the window open; 0 when the class or the window cannot be made
    // (a zero or foreign parent included), with nothing left behind.
    bool open(void* parent) override;
    void close() override;
    void update() override;

    bool isOpen() const { return state.editorWindow != 0; }
    // Counts the display ticks and click snapshots that changed the wave
    // columns, so that the off-screen editor knows when its layers are stale.
    std::uint32_t waveChanges() const { return waveChangeCount; }
    HelpWindow& help() { return helpWindow; }
    GateEffect& gateEffect() { return *gate; }

    // The window's messages (user interface thread).
    void paint(Surface& target, const Rect& invalid) override;
    void mouseDown(int x, int y, unsigned keys) override;
    void mouseMove(int x, int y, unsigned keys) override;
    void mouseUp(int x, int y, unsigned keys) override;
    void contextMenu(int screenX, int screenY) override;
    void timer(int timerId) override;
    void command(int commandId) override;
    void listSelectionChanged(int listId) override;
    void drawListItem(int listId, const ListItemDrawing& drawing) override;
    void destroyed() override;

    static const ERect editorRect;

    // The open editor's window, lists, menu, surfaces and controls; empty
    // while closed.
    EditorState state;

private:
    void fillTriggerList();
    void checkLookAheadItem();
    // Sets a parameter and tells the host, as automation does.
    void send(int index, float value);
    // A call into the host about this effect, made through the window
    // services (never under their lock); the caller touches nothing after.
    void tellHost(VstInt32 opcode, VstInt32 index, float opt);
    // Sends the value of the fader in row `row` of geometry::faderRows.
    void sendFader(int row);

    GateEffect* gate;
    HelpWindow helpWindow;
    std::uint32_t waveChangeCount = 0;
};
