// The effect object: one per insert slot. Holds the working parameter
// values, the nine programs, the engine's running state and the editor's
// per-instance state, all in one allocation.
#pragma once

#include <cstdint>

#include "core/AudioEffectX.h"
#include "core/PluginFacts.h"
#include "core/ProgramRecord.h"
#include "core/Programs.h"
#include "engine/GateEngine.h"
#include "engine/Relaxed.h"

class GateEffect : public AudioEffectX {
public:
    // Thread on which the host creates and closes instances.
    explicit GateEffect(audioMasterCallback host);
    ~GateEffect() override;

    // Any thread: the single setter for every parameter change.
    void setParameter(VstInt32 index, float value) override;
    // Any thread: the value in the host's domain (core/HostValue.h).
    float getParameter(VstInt32 index) override;
    // Any thread: the working value in its own units; 0 for an index
    // without one.
    float rawParameter(VstInt32 index) const;
    // Audio thread.
    void process(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    // Host threads (programs and names).
    void setProgram(VstInt32 program) override;
    void setProgramName(const char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    void getParameterLabel(VstInt32 index, char* text) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;
    float getVu() override;
    // Host's set-up thread, while processing is stopped.
    void suspend() override;
    void setSampleRate(float rate) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 canDo(const char* text) override;
    // Any thread: answers the raw value request (core/RawValueRequest.h).
    VstIntPtr rawValueRequest(void* ptr) const;

    // User interface thread: the flag of gate number n, 0 when n lies
    // outside the table.
    virtual std::uint16_t isGateSlotTaken(VstInt32 n);
    // Construction thread: n as trigger source and gate number of all programs.
    virtual void assignGateToPrograms(float n);

    // User interface thread: a "Look Ahead" menu command (lookAheadItems)
    // sets the time, reports the latency and stores the setting for the user.
    // False for any other command.
    bool lookAheadMenuCommand(int commandId);
    // Reports the delay the ring applies as the latency.
    void reportLatency();

    // Any thread: a copy of program `index`, read word by word.
    GateProgram program(int index) const { return programs[index].load(); }

    // Working values (parameters in raw units), read once per block.
    Relaxed<float> thresholdAmplitude;
    Relaxed<float> threshold;
    Relaxed<float> attack;
    Relaxed<float> hold;
    Relaxed<float> release;
    Relaxed<float> triggerSource;
    Relaxed<float> gateNumber;
    Relaxed<float> triggerFilter;
    Relaxed<std::uint32_t> lookAhead;
    Relaxed<std::int32_t> zoom;
    Relaxed<float> softgate;
    Relaxed<float> releaseCurve;

    // Editor flags and state kept per instance.
    Relaxed<std::uint16_t> curveChanged;
    Relaxed<std::uint16_t> listRefresh;
    Relaxed<std::uint16_t> listenTrigger;
    std::int32_t dragTarget = 0;
    std::int32_t waveColumns[kWaveColumnRows][kWaveColumnCount] = {};
    std::uint8_t waveColumnIndex = 0;

    GateEngineState engine;

private:
    // The raw value a host's value stands for (see setParameter).
    float rawFromHost(VstInt32 index, float value) const;
    void runBlock(float** inputs, float** outputs, VstInt32 sampleFrames, OutputMode mode);

    ProgramRecord programs[kNumPrograms];
    // Per parameter, the last host value getParameter answered (high word)
    // and the raw value it stood for (low word), as float bits.
    Relaxed<std::uint64_t> lastAnswer[paramCount];
};
