// The plug-in side of the VST 2 interface: owns the AEffect record, turns the
// host's opcodes into virtual operations and gives the effect the few host
// services it uses. Every static callback checks the effect pointer and
// forwards; the answers to the host are fixed here in `dispatcher`.
#pragma once

#include "core/AEffEditor.h"
#include "core/Vst2.h"
#include "engine/Relaxed.h"

class AudioEffectX {
public:
    AudioEffectX(audioMasterCallback host, VstInt32 numPrograms, VstInt32 numParams);
    virtual ~AudioEffectX();

    AEffect* getAeffect() { return &cEffect; }
    // The effect behind a record, or null when the record is not one of ours.
    static AudioEffectX* fromAEffect(AEffect* effect);

    // Operations the host reaches through the record and the dispatcher.
    // The thread each runs on is the host's choice; see the overrides.
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
    virtual void setParameter(VstInt32, float) {}
    virtual float getParameter(VstInt32) { return 0.0f; }
    virtual void process(float**, float**, VstInt32) {}
    virtual void processReplacing(float**, float**, VstInt32) {}
    virtual void open() {}
    virtual void close() {}
    virtual void setProgram(VstInt32 program) { curProgram.store(program); }
    virtual VstInt32 getProgram() { return curProgram.load(); }
    virtual void setProgramName(const char*) {}
    virtual void getProgramName(char* name) {
        if (name != nullptr)
            name[0] = '\0';
    }
    // The name of a program by number into a buffer of kVstMaxProgNameLen;
    // false, writing nothing, when there is no such program.
    virtual bool getProgramNameIndexed(VstInt32, VstInt32, char*) { return false; }
    virtual void getParameterLabel(VstInt32, char*) {}
    virtual void getParameterDisplay(VstInt32, char*) {}
    virtual void getParameterName(VstInt32, char*) {}
    virtual float getVu() { return 0.0f; }
    virtual void setSampleRate(float rate) { sampleRate.store(rate); }
    virtual void setBlockSize(VstInt32 size) { blockSize.store(size); }
    virtual void suspend() {}
    virtual void resume() {}
    virtual bool getEffectName(char*) { return false; }
    virtual bool getVendorString(char*) { return false; }
    virtual bool getProductString(char*) { return false; }
    virtual VstInt32 canDo(const char*) { return 0; }

    // Services for the effect.
    // Sets the parameter in raw units, then reports its host value
    // (core/HostValue.h) to the host.
    void setParameterAutomated(VstInt32 index, float value);
    void setInitialDelay(VstInt32 delay);
    VstInt32 getInitialDelay() const { return __atomic_load_n(&cEffect.initialDelay, __ATOMIC_RELAXED); }
    float getSampleRate() const { return sampleRate.load(); }
    VstInt32 getBlockSize() const { return blockSize.load(); }
    AEffEditor* getEditor() const { return editor; }
    void setEditor(AEffEditor* newEditor);
    void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
    void setNumInputs(VstInt32 n) { cEffect.numInputs = n; }
    void setNumOutputs(VstInt32 n) { cEffect.numOutputs = n; }
    void hasVu(bool state = true) { setFlag(effFlagsHasVu, state); }
    void canMono(bool state = true) { setFlag(effFlagsCanMono, state); }
    void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    audioMasterCallback hostCallback() const { return audioMaster; }

protected:
    void setFlag(VstInt32 flag, bool state) {
        cEffect.flags = state ? (cEffect.flags | flag) : (cEffect.flags & ~flag);
    }

    AEffect cEffect{};
    audioMasterCallback audioMaster;
    AEffEditor* editor = nullptr;
    Relaxed<float> sampleRate;
    Relaxed<VstInt32> blockSize{1024};
    Relaxed<VstInt32> curProgram{0};
    VstInt32 numPrograms;
    VstInt32 numParams;
};
