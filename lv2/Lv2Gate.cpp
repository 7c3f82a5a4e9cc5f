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

bool sameBits(float a, float b) {
    std::uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

// The gate number goes first, so that "internal" on the trigger source port
// names the number the gate holds after this block's change.
constexpr int kApplyOrder[kLv2ParameterPorts] = {paramGateNumber, paramThreshold, paramAttack, paramHold,
                                                 paramRelease, paramTriggerSource, paramZoom, paramSoftgate,
                                                 paramReleaseCurve, paramTriggerFilter};

}  // namespace

Lv2Gate::Lv2Gate(double sampleRate) { gate.setSampleRate(rateAsFloat(sampleRate)); }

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
        if (seen[index] && sameBits(value, lastPortValue[index]) && !followsGate)
            continue;
        seen[index] = true;
        lastPortValue[index] = value;
        const float before = gate.gateNumber.load();
        applyParameter(index, value);
        if (index == paramGateNumber)
            gateMoved = !sameBits(before, gate.gateNumber.load());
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
