// The editor object behind the host's editor operations. It exists from the
// effect's construction on and has no window until the host opens one.
#pragma once

#include "core/AEffEditor.h"
#include "core/Vst2.h"
#include "editor/EditorState.h"

class GateEffect;

class GateEditor : public AEffEditor {
public:
    // Attaches itself to the effect: the effect's editor reference points
    // here and the record announces an editor.
    explicit GateEditor(GateEffect* effect);
    ~GateEditor() override;

    // User interface thread.
    bool getRect(ERect** rect) override;
    bool open(void* parent) override;
    void close() override;

    static const ERect editorRect;

    // The open editor's window, surfaces and controls; empty while closed.
    EditorState state;
};
