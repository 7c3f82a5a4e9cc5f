/*
 * Derives each port's range and default from the parameter table and factory program 0, and
 * converts port values to raw values within that range.
 */
#include "lv2/Lv2Ports.h"

#include <cmath>

#include "core/Programs.h"

namespace {
bool ownGatePort(int index) { return index == paramTriggerSource || index == paramGateNumber; }
}  // namespace

Lv2PortRange parameterPortRange(int index) {
    const ParameterInfo& info = parameterTable[index];
    Lv2PortRange range{info.editorMin, info.editorMax, programValue(factoryPrograms[0], index), false, false};
    range.integer = info.editorStep == 1.0f;
    range.enumeration = info.kind == ParameterKind::choice || info.kind == ParameterKind::triggerSource ||
                        info.kind == ParameterKind::gateNumber;
    if (ownGatePort(index)) {
        range.min = kOwnGatePortValue;
        range.defaultValue = kOwnGatePortValue;
    }
    return range;
}

bool portRawValue(int index, float portValue, float& raw) {
    if (std::isnan(portValue) || (ownGatePort(index) && portValue == kOwnGatePortValue))
        return false;
    const Lv2PortRange range = parameterPortRange(index);
    // The two gate ports clamp at 0 rather than at their range's -1, which is no raw value: -0.4
    // becomes 0.
    float value = std::fmin(std::fmax(portValue, ownGatePort(index) ? 0.0f : range.min), range.max);
    if (range.integer)
        value = std::trunc(value);
    // Integer ports are already whole here; on the others 0.49 becomes 0 and 0.5 becomes 1.
    if (value > 0.0f && value < 1.0f)
        value = value < 0.5f ? 0.0f : 1.0f;
    raw = value;
    return true;
}
