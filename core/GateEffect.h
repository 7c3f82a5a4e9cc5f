// The effect object: one per insert slot. Holds the working parameter
// values, the nine programs, the engine's running state and the editor's
// per-instance state, all in one allocation.
#pragma once

#include <cstdint>

#include "core/AudioEffectX.h"
#include "core/Parameters.h"
#include "core/PluginFacts.h"
#include "core/ProgramRecord.h"
#include "core/Programs.h"
#include "engine/GateEngine.h"
#include "engine/Relaxed.h"

// The working values (core/Parameters.h) are the effect's own words: the
// setter stores them, the engine reads them once per block, the editor
// reads them by name.
class GateEffect : public AudioEffectX, public WorkingValues {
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

    // User interface thread: the user's choice of a look-ahead time (one of
    // kLookAheadTimes) sets it, reports the latency and stores the setting
    // for the user.
    void chooseLookAhead(std::uint32_t lookAheadMs);
    // Reports the delay the ring applies as the latency.
    void reportLatency();
    // User interface thread: a new softgate floor (thousandths of full gain)
    // the gate rests at now. A resting gate, or one with nothing to trigger
    // it, takes it at once instead of at its next release.
    void restAtFloor(double softgate);

    // Any thread: a copy of program `index`, read word by word.
    GateProgram program(int index) const { return programs[index].load(); }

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
