// The effect as hosts create it: a GateEffect with its editor attached, and
// the off-screen editor that answers offline hosts' picture requests. This
// is where the effect and the editor meet: the effect layer, above both
// (see CMakeLists.txt); core/ sees no editor.
#pragma once

#include "core/GateEffect.h"

class OffscreenEditor;

class GateEffectEdit : public GateEffect {
public:
    explicit GateEffectEdit(audioMasterCallback host);
    // Closes an open editor first, so that no window calls into the effect
    // once it is gone.
    ~GateEffectEdit() override;

    // The host interface's table, plus the editor picture requests of
    // offline hosts (core/EditorPicture.h), on the caller's thread. The
    // editor's opcodes run as one call of the user interface (see
    // WindowServices::enterUserInterface).
    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

private:
    // Made by the first editor picture request, freed with the effect.
    OffscreenEditor* offscreenEditor = nullptr;
};

// What the library's `main` does: asks the host for its version (0 means no
// host that speaks the interface) and creates an instance. Returns the
// instance's record, or null when the host answers 0 or the instance cannot
// be created.
AEffect* createGateEffect(audioMasterCallback host);
