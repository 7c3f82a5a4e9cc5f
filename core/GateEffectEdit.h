// The effect as hosts create it: a GateEffect with its editor attached.
#pragma once

#include "core/GateEffect.h"

class GateEffectEdit : public GateEffect {
public:
    explicit GateEffectEdit(audioMasterCallback host);
    ~GateEffectEdit() override;
};
