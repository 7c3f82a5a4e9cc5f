// One program as the effect keeps it: the fields of a GateProgram as
// relaxed words, since effSetProgram, setParameter and the name calls may
// come on different host threads. A whole record is never read or written
// in one step; each word is.
#pragma once

#include "core/Programs.h"
#include "engine/Relaxed.h"

struct ProgramRecord {
    Relaxed<float> threshold;
    Relaxed<float> attack;
    Relaxed<float> hold;
    Relaxed<float> release;
    Relaxed<float> triggerSource;
    Relaxed<float> gateNumber;
    Relaxed<std::int32_t> zoom;
    Relaxed<float> softgate;
    Relaxed<float> releaseCurve;
    Relaxed<float> triggerFilter;
    Relaxed<char> name[kVstMaxProgNameLen];

    void assign(const GateProgram& p) {
        threshold.store(p.threshold);
        attack.store(p.attack);
        hold.store(p.hold);
        release.store(p.release);
        triggerSource.store(p.triggerSource);
        gateNumber.store(p.gateNumber);
        zoom.store(p.zoom);
        softgate.store(p.softgate);
        releaseCurve.store(p.releaseCurve);
        triggerFilter.store(p.triggerFilter);
        setName(p.name);
    }

    GateProgram load() const {
        GateProgram p{threshold.load(),     attack.load(),     hold.load(),         release.load(),
                      triggerSource.load(), gateNumber.load(), zoom.load(),         softgate.load(),
                      releaseCurve.load(),  triggerFilter.load(), {}};
        loadName(p.name);
        return p;
    }

    // The name's characters, the last one always the terminating zero.
    void setName(const char (&text)[kVstMaxProgNameLen]) {
        for (int k = 0; k < kVstMaxProgNameLen - 1; ++k)
            name[k].store(text[k]);
        name[kVstMaxProgNameLen - 1].store('\0');
    }
    void loadName(char (&text)[kVstMaxProgNameLen]) const {
        for (int k = 0; k < kVstMaxProgNameLen; ++k)
            text[k] = name[k].load();
    }
};
