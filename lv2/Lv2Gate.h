// One LV2 instance: a GateEffect driven through its ports. The host's port
// values reach the effect through its one parameter setter, at the start of
// the first block after they change; the audio goes through the effect's
// processReplacing, so the LV2 plug-in and the VST 2 library compute the same
// samples.
#pragma once

#include <cstdint>

#include "core/GateEffect.h"
#include "lv2/Lv2Ports.h"
#include "lv2/Lv2UiLink.h"

// The effect's host: the editor's edits go to the UI link of the instance
// that owns the effect (the record's user pointer).
VstIntPtr VSTCALLBACK lv2HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                      float opt);

class Lv2Gate {
public:
    // Thread on which the host instantiates: any rate is taken, as the VST 2
    // build takes any rate (NaN and negative ones give no delay).
    explicit Lv2Gate(double sampleRate);
    ~Lv2Gate();
    Lv2Gate(const Lv2Gate&) = delete;
    Lv2Gate& operator=(const Lv2Gate&) = delete;

    // Host's set-up thread; an unknown port or a null buffer is kept as given
    // (a null one is never read or written).
    void connect(std::uint32_t port, void* data);
    // Audio thread, while not running: clears the look-ahead delay.
    void activate();
    // Audio thread: allocates nothing, takes no lock, calls nothing of the
    // system. Without all four audio buffers no frame is processed.
    void run(std::uint32_t frames);

    GateEffect& effect() { return gate; }
    // What the UI library reaches through instance-access (lv2/Lv2UiLink.h).
    Lv2UiLink& uiLink() { return link; }
    Lv2UpdateFlag& updates() { return updateFlag; }

    // Host's non-audio thread, never during run: the gate number the instance
    // holds, and a saved one given back (the host's state restore). A saved
    // number takes effect unless the gate number port names one, which wins;
    // a trigger source port on "internal" follows it.
    float heldGateNumber() const { return gate.gateNumber.load(); }
    void restoreGateNumber(float number);

private:
    void applyPorts();
    void applyParameter(int index, float portValue);

    // First, so that a UI reads its tag at the handle's address.
    Lv2UiLink link{&gate, sizeof(Lv2Gate)};
    GateEffect gate{lv2HostCallback};
    // The effect's editor for its whole life: the parameter setter posts
    // here, and an open UI takes the flag at its idle.
    Lv2UpdateFlag updateFlag{&gate};
    float* audio[4] = {};
    float* latency = nullptr;
    const float* control[kLv2ParameterPorts] = {};
    // The last value read from each control port; `seen` false until then.
    float lastPortValue[kLv2ParameterPorts] = {};
    bool seen[kLv2ParameterPorts] = {};
};
