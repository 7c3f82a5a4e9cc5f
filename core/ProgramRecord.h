// One program as the effect keeps it: the fields of a GateProgram as
// relaxed words, since effSetProgram, setParameter and the name calls may
// come on different host threads. A whole record is never read or written
// in one step; each word is. The fields are kept by parameter index, in the
// form the parameter table gives for each (a float, or a whole number).
#pragma once

#include "core/Parameters.h"
#include "engine/Relaxed.h"

struct ProgramRecord {
    Relaxed<float> real[paramCount];
    Relaxed<std::int32_t> whole[paramCount];
    Relaxed<char> name[kVstMaxProgNameLen];

    // The record's field of a parameter set to a value (a whole-number
    // field takes its integer part); nothing for a parameter without one.
    void setValue(int index, float value) {
        const ProgramField& f = parameterTable[index].field;
        if (f.real != nullptr)
            real[index].store(value);
        else if (f.whole != nullptr)
            whole[index].store(truncateToInt32(value));
    }

    void assign(const GateProgram& p) {
        for (int index = 0; index < paramCount; ++index)
            setValue(index, programValue(p, index));
        setName(p.name);
    }

    GateProgram load() const {
        GateProgram p{};
        for (int index = 0; index < paramCount; ++index) {
            const ProgramField& f = parameterTable[index].field;
            if (f.real != nullptr)
                p.*f.real = real[index].load();
            else if (f.whole != nullptr)
                p.*f.whole = whole[index].load();
        }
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
