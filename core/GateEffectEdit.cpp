#include "core/GateEffectEdit.h"

#include <new>

#include "core/EditorPicture.h"
#include "core/PluginFacts.h"
#include "core/RawValueRequest.h"
#include "editor/GateEditor.h"
#include "editor/OffscreenEditor.h"
#include "platform/WindowServices.h"

namespace {

// One host call into the editor, held apart from the window messages of a
// backend that delivers them on its own thread.
class UserInterfaceCall {
public:
    UserInterfaceCall() : services(windowServices()) { services.enterUserInterface(); }
    ~UserInterfaceCall() { services.leaveUserInterface(); }
    UserInterfaceCall(const UserInterfaceCall&) = delete;
    UserInterfaceCall& operator=(const UserInterfaceCall&) = delete;

private:
    WindowServices& services;
};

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
    UserInterfaceCall call;
    if (opcode == effVendorSpecific && index == kEditorPictureTag)
        return editorPictureRequest(*this, offscreenEditor, value, ptr);
    return GateEffect::dispatcher(opcode, index, value, ptr, opt);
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
