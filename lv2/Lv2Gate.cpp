#include "lv2/Lv2Gate.h"

#include <cfloat>
#include <cstdint>
#include <cstring>

namespace {

// A host's rate as the effect's float: saturated, so that a huge one becomes
// infinity (the effect limits its delay) rather than an undefined conversion.
float rateAsFloat(double rate) {
    if (rate > double(FLT_MAX))
        return INFINITY;
    if (rate < -double(FLT_MAX))
        return -INFINITY;
    return float(rate);
}

// The gate number goes first, so that "internal" on the trigger source port
// names the number the gate holds after this block's change.
constexpr int kApplyOrder[kLv2ParameterPorts] = {paramGateNumber,   paramThreshold,     paramAttack, paramHold,
                                                 paramRelease,      paramTriggerSource, paramZoom,   paramSoftgate,
                                                 paramReleaseCurve, paramTriggerFilter};

}  // namespace

Lv2Gate::Lv2Gate(double sampleRate) {
    gate.getAeffect()->user = this;
    gate.setEditor(&updateFlag);
    gate.setSampleRate(rateAsFloat(sampleRate));
}

// The flag is a member, not the effect's to delete.
Lv2Gate::~Lv2Gate() { gate.setEditor(nullptr); }

VstIntPtr VSTCALLBACK lv2HostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float) {
    if (opcode == audioMasterVersion)
        return 2400;
    Lv2Gate* owner = effect != nullptr ? static_cast<Lv2Gate*>(effect->user) : nullptr;
    if (owner == nullptr || opcode != audioMasterAutomate || index < 0 || index >= kLv2ParameterPorts)
        return 0;
    // The port takes the value the editor set, the own gate as its own
    // value on the trigger source port.
    GateEffect& gate = owner->effect();
    float value = gate.rawParameter(index);
    if (index == paramTriggerSource && value == gate.gateNumber.load())
        value = kOwnGatePortValue;
    owner->uiLink().recordEdit(index, value);
    return 0;
}

void Lv2Gate::connect(std::uint32_t port, void* data) {
    if (port <= portOutputRight)
        audio[port] = static_cast<float*>(data);
    else if (port == portLatency)
        latency = static_cast<float*>(data);
    else if (port < kLv2PortCount)
        control[port - portFirstParameter] = static_cast<const float*>(data);
}

void Lv2Gate::activate() { gate.suspend(); }

void Lv2Gate::applyParameter(int index, float portValue) {
    if (index == paramTriggerSource && portValue == kOwnGatePortValue) {
        gate.setParameter(paramTriggerSource, gate.gateNumber.load());
        return;
    }
    float raw = 0.0f;
    if (portRawValue(index, portValue, raw))
        gate.setParameter(index, raw);
}

void Lv2Gate::applyPorts() {
    bool gateMoved = false;
    for (int index : kApplyOrder) {
        if (control[index] == nullptr)
            continue;
        const float value = *control[index];
        const bool followsGate = index == paramTriggerSource && gateMoved && value == kOwnGatePortValue;
        if (seen[index] && samePortValue(value, lastPortValue[index]) && !followsGate)
            continue;
        seen[index] = true;
        lastPortValue[index] = value;
        const float before = gate.gateNumber.load();
        applyParameter(index, value);
        if (index == paramGateNumber)
            gateMoved = !samePortValue(before, gate.gateNumber.load());
    }
}

void Lv2Gate::restoreGateNumber(float number) {
    float raw = 0.0f;
    if (!portRawValue(paramGateNumber, number, raw))
        return;
    if (seen[paramGateNumber] && lastPortValue[paramGateNumber] != kOwnGatePortValue)
        return;
    gate.setParameter(paramGateNumber, raw);
    if (seen[paramTriggerSource] && lastPortValue[paramTriggerSource] == kOwnGatePortValue)
        gate.setParameter(paramTriggerSource, raw);
}

void Lv2Gate::run(std::uint32_t frames) {
    applyPorts();
    if (latency != nullptr)
        *latency = float(__atomic_load_n(&gate.getAeffect()->initialDelay, __ATOMIC_RELAXED));
    for (float* buffer : audio)
        if (buffer == nullptr)
            return;
    // The effect counts frames in a signed 32-bit word.
    std::uint32_t done = 0;
    while (done < frames) {
        const std::uint32_t chunk = frames - done < std::uint32_t(INT32_MAX) ? frames - done : INT32_MAX;
        float* inputs[2] = {audio[portInputLeft] + done, audio[portInputRight] + done};
        float* outputs[2] = {audio[portOutputLeft] + done, audio[portOutputRight] + done};
        gate.processReplacing(inputs, outputs, std::int32_t(chunk));
        done += chunk;
    }
}
