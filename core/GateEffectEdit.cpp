#include "core/GateEffectEdit.h"

#include <new>

#include "core/PluginFacts.h"
#include "editor/GateEditor.h"

GateEffectEdit::GateEffectEdit(audioMasterCallback host) : GateEffect(host) {
    setUniqueID(kUniqueId);
    // The editor attaches itself; without one the effect works without an editor.
    new (std::nothrow) GateEditor(this);
}

// The editor goes while the effect is still whole: an editor still open
// closes first, so no window, list or timer is left pointing at the effect.
GateEffectEdit::~GateEffectEdit() {
    AEffEditor* attached = getEditor();
    setEditor(nullptr);
    delete attached;
}

AEffect* createGateEffect(audioMasterCallback host) {
    if (host == nullptr || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    GateEffectEdit* effect = new (std::nothrow) GateEffectEdit(host);
    return effect != nullptr ? effect->getAeffect() : nullptr;
}
