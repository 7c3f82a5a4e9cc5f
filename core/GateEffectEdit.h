// The effect as hosts create it: a GateEffect with its editor attached.
#pragma once

#include "core/GateEffect.h"

class GateEffectEdit : public GateEffect {
public:
    explicit GateEffectEdit(audioMasterCallback host);
    // Closes an open editor first, so that no window calls into the effect
    // once it is gone.
    ~GateEffectEdit() override;

    // The editor's opcodes run as one call of the user interface (see
    // WindowServices::enterUserInterface).
    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;
};

// What the library's `main` does: asks the host for its version (0 means no
// host that speaks the interface) and creates an instance. Returns the
// instance's record, or null when the host answers 0 or the instance cannot
// be created.
AEffect* createGateEffect(audioMasterCallback host);
