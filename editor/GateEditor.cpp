#include "editor/GateEditor.h"

#include "core/GateEffect.h"
#include "editor/EditorGeometry.h"

const ERect GateEditor::editorRect = {0, 0, geometry::kWindowHeight, geometry::kWindowWidth};

GateEditor::GateEditor(GateEffect* gate) : AEffEditor(gate) { gate->setEditor(this); }

GateEditor::~GateEditor() = default;

bool GateEditor::getRect(ERect** rect) {
    *rect = const_cast<ERect*>(&editorRect);
    return true;
}

// The editor window comes with the drawing layer; until then the host is
// told that no editor window could be opened.
bool GateEditor::open(void* parent) {
    parentWindow = parent;
    return false;
}

void GateEditor::close() {}
