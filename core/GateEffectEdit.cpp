#include "core/GateEffectEdit.h"

#include <new>

#include "core/PluginFacts.h"
#include "editor/GateEditor.h"

GateEffectEdit::GateEffectEdit(audioMasterCallback host) : GateEffect(host) {
    setUniqueID(kUniqueId);
    // The editor attaches itself; without one the effect works without an editor.
    new (std::nothrow) GateEditor(this);
}

GateEffectEdit::~GateEffectEdit() = default;
