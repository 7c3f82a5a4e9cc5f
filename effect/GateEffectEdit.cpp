#include "effect/GateEffectEdit.h"

#include <new>

#include "core/EditorPicture.h"
#include "core/PluginFacts.h"
#include "core/RawValueRequest.h"
#include "editor/GateEditor.h"
#include "editor/OffscreenEditor.h"
#include "platform/WindowServices.h"

namespace {

bool touchesEditor(VstInt32 opcode) {
    switch (opcode) {
    case effEditOpen:
    case effEditClose:
    case effEditIdle:
    case effVendorSpecific:
    case effClose:
        return true;
    default:
        return false;
    }
}

}  // namespace

GateEffectEdit::GateEffectEdit(audioMasterCallback host) : GateEffect(host) {
    setUniqueID(kUniqueId);
    // The editor attaches itself; without one the effect works without an editor.
    new (std::nothrow) GateEditor(this);
}

// The editor goes while the effect is still whole: an editor still open
// closes first, so no window, list or timer is left pointing at the effect.
GateEffectEdit::~GateEffectEdit() {
    UserInterfaceCall call;
    // Callbacks the editor asked for and that were not made yet go with it.
    windowServices().forgetHostCalls(getAeffect());
    AEffEditor* attached = getEditor();
    setEditor(nullptr);
    delete attached;
    delete offscreenEditor;
}

VstIntPtr GateEffectEdit::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    // The raw value request reads one word: no editor, no lock.
    if (opcode == effVendorSpecific && index == kEditorPictureTag && value == kRawValueRequest)
        return rawValueRequest(ptr);
    if (!touchesEditor(opcode))
        return GateEffect::dispatcher(opcode, index, value, ptr, opt);
    WindowServices& services = windowServices();
    // What may take a while (a display that is slow to answer) happens
    // before the call takes any lock another instance needs.
    if (opcode == effEditOpen && (getEditor() == nullptr || !services.prepareWindows()))
        return 0;
    VstIntPtr result = 0;
    {
        UserInterfaceCall call;
        if (opcode == effVendorSpecific && index == kEditorPictureTag) {
            result = editorPictureRequest(*this, offscreenEditor, value, ptr);
        } else {
            // An idling host gets the window messages on its own thread.
            if (opcode == effEditIdle)
                services.hostIdle();
            result = GateEffect::dispatcher(opcode, index, value, ptr, opt);
        }
    }
    // The callbacks the call asked for (the input an idle call handled),
    // with no lock of ours held; the host may close this effect in one of
    // them, so nothing of it is touched from here on.
    if (opcode != effClose)
        services.makeHostCalls();
    return result;
}

AEffect* createGateEffect(audioMasterCallback host) {
    if (host == nullptr || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    // The construction takes the process lock and registers the help
    // window's class: in the same order as every other host call into the
    // editor (the user interface first), whatever thread the host uses.
    UserInterfaceCall call;
    GateEffectEdit* effect = new (std::nothrow) GateEffectEdit(host);
    return effect != nullptr ? effect->getAeffect() : nullptr;
}
