// The effect as hosts create it: a GateEffect with its editor attached.
#pragma once

#include "core/GateEffect.h"

class GateEffectEdit : public GateEffect {
public:
    explicit GateEffectEdit(audioMasterCallback host);
    ~GateEffectEdit() override;
};

// What the library's `main` does: asks the host for its version (0 means no
// host that speaks the interface) and creates an instance. Returns the
// instance's record, or null when the host answers 0 or the instance cannot
// be created.
AEffect* createGateEffect(audioMasterCallback host);
