// The parameters: indices, the working values, the program record and the
// one table that says, row by row, what each parameter is called, what unit
// it is read in, which working value and which field of a program record
// hold it, what a new instance starts from, which raw values the editor
// produces and how a value reads to a musician. The effect's getter, setter
// and program selection, the editor's texts and lists and the renderer's
// --set all read this table (header only: the renderer links none of the
// plug-in's code).
//
// Values travel in their own units (raw values). The host sees them as raw
// value / 1000, in getParameter and in automation alike (core/HostValue.h),
// and may send either form back (see GateEffect::setParameter).
#pragma once

#include <cstdint>
#include <iterator>

#include "core/Vst2.h"
#include "engine/ParameterUnits.h"
#include "engine/Relaxed.h"

enum ParameterIndex : int {
    paramThreshold = 0,      // dB below full scale, shown as minus the value
    paramAttack = 1,         // attack code (attackCodeMs in engine/ParameterUnits.h)
    paramHold = 2,           // ms
    paramRelease = 3,        // ms
    paramTriggerSource = 4,  // 0..15 a gate number (own number: internal), kTriggerSourceNone none
    paramGateNumber = 5,     // this instance's gate number
    paramZoom = 6,           // wave view zoom, whole numbers
    paramSoftgate = 7,       // floor in thousandths of full gain
    paramReleaseCurve = 8,   // an index into kReleaseCurveNames
    paramTriggerFilter = 9,  // an index into kTriggerFilterNames
    paramSpare = 10,         // counted, without function
    paramCount = 11
};

// A program: one field per parameter that programs keep, and its name.
struct GateProgram {
    float threshold;
    float attack;
    float hold;
    float release;
    float triggerSource;
    float gateNumber;
    std::int32_t zoom;
    float softgate;
    float releaseCurve;
    float triggerFilter;
    char name[kVstMaxProgNameLen];
};

// The working values: the parameters in their own units, with the threshold
// as an amplitude and the look-ahead time beside them. Each is one word that
// the setter stores and the engine reads once per block.
struct WorkingValues {
    Relaxed<float> thresholdAmplitude;
    Relaxed<float> threshold;
    Relaxed<float> attack;
    Relaxed<float> hold;
    Relaxed<float> release;
    Relaxed<float> triggerSource;
    Relaxed<float> gateNumber;
    Relaxed<float> triggerFilter;
    Relaxed<std::uint32_t> lookAhead;  // ms
    Relaxed<std::int32_t> zoom;
    Relaxed<float> softgate;
    Relaxed<float> releaseCurve;
};

// The integer part of a float, saturated to the 32-bit range; NaN gives 0.
constexpr std::int32_t truncateToInt32(float value) {
    if (value != value)
        return 0;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// Gate numbers 0 .. kGateSlots - 1 each have a slot in the process's table.
constexpr int kGateSlots = 128;

// The names of the release curves and of the trigger filters, in raw value
// order: the filter list's items and the renderer's words for both.
inline constexpr const char* kReleaseCurveNames[] = {"linear", "logarithmic", "soft"};
inline constexpr const char* kTriggerFilterNames[] = {"all", "high", "mid", "low"};
// The trigger list's words for the own gate and for no gate, and the prefix
// of a gate's name ("Gate n" is gate number n - 1).
inline constexpr const char kInternalSourceText[] = "internal";
inline constexpr const char kNoSourceText[] = "-----";
inline constexpr const char kGateNamePrefix[] = "Gate ";

// Shorter words for the list items that do not fit a host's parameter text
// of seven characters: hosts show them in their place, and the renderer's
// --set takes them besides the items.
struct ShortWord {
    int index;  // a ParameterIndex
    const char* word;
    int choice;
};
inline constexpr ShortWord kShortWords[] = {{paramReleaseCurve, "log", 1}};
inline constexpr const char kOwnSourceWord[] = "own";  // for kInternalSourceText

// Softgate floors as the gate state display sets them: step k of its 128
// rows is k x 1000 / 128 thousandths; steps below the lowest give 0.
constexpr double kSoftgateStep = 1000.0 / 128.0;
constexpr int kSoftgateLowestStep = 4;
constexpr int kSoftgateHighestStep = 127;

// How a raw value reads to a musician: the renderer's --set and summary
// read a value by its kind; the editor's value row shows the same units
// (core/NumberText.h).
enum class ParameterKind {
    level,          // dB below full scale, shown as minus the value
    attackCode,     // shown in ms through attackCodeMs
    time,           // ms
    triggerSource,  // a gate, the own gate ("internal") or kTriggerSourceNone ("-----")
    gateNumber,     // "Gate n" for gate number n - 1
    whole,          // a bare whole number
    floor,          // thousandths of full gain, also read as a level in dB
    choice,         // an index into the row's names
    spare,          // without function
};

// Where a program record keeps a parameter: a float field or a whole-number
// field (set from the integer part of the value); neither for the spare.
// Selecting a program leaves the working value alone when a field marked
// keepAtMarker holds anything but a value below kKeepMarker.
struct ProgramField {
    float GateProgram::*real = nullptr;
    std::int32_t GateProgram::*whole = nullptr;
    bool keepAtMarker = false;
};

// A trigger source or gate number of this value or more in a program record
// leaves the working value alone when the program is selected.
constexpr float kKeepMarker = 999.0f;

// Where an instance keeps a parameter's working value: a float word or a
// whole-number word (set from the integer part of the value); neither for
// the spare.
struct WorkingPlace {
    Relaxed<float> WorkingValues::*real = nullptr;
    Relaxed<std::int32_t> WorkingValues::*whole = nullptr;
};

// The table reads best as rows with their comments in a column.
// clang-format off
struct ParameterInfo {
    const char* name;       // as the renderer's --set names it
    const char* hostName;   // as hosts list it: at most kVstMaxParamStrLen - 1 characters
    const char* unit;       // the unit a value is shown and read in ("" none)
    ParameterKind kind;
    float initial;          // a new instance's working value until it selects its first program
                            // (trigger source and gate number: the instance's gate number instead)
    WorkingPlace working;
    ProgramField field;
    float editorMin;        // the raw values the editor produces
    float editorMax;
    float editorStep;       // between them; 0: any fraction
    const char* const* names = nullptr;  // choice: one per raw value 0 .. count - 1
    int nameCount = 0;
    float editorAfterMin = 0.0f;  // when not 0: the editor's next value above editorMin
};

// Rows in index order.
inline constexpr ParameterInfo parameterTable[paramCount] = {
    {"threshold", "Thresh", "dB", ParameterKind::level, 10.0f, {&WorkingValues::threshold}, {&GateProgram::threshold},
     1.0f, 60.0f, 0.0f},
    {"attack", "Attack", "ms", ParameterKind::attackCode, 0.0f, {&WorkingValues::attack}, {&GateProgram::attack},
     0.0f, 69.0f, 1.0f},
    {"hold", "Hold", "ms", ParameterKind::time, 0.0f, {&WorkingValues::hold}, {&GateProgram::hold}, 0.0f, 600.0f, 1.0f},
    {"release", "Release", "ms", ParameterKind::time, 250.0f, {&WorkingValues::release}, {&GateProgram::release},
     20.0f, 900.0f, 1.0f},
    {"source", "Trigger", "", ParameterKind::triggerSource, 0.0f, {&WorkingValues::triggerSource},
     {&GateProgram::triggerSource, nullptr, true}, 0.0f, float(kTriggerSourceNone), 1.0f},
    {"gate", "Gate", "", ParameterKind::gateNumber, 0.0f, {&WorkingValues::gateNumber},
     {&GateProgram::gateNumber, nullptr, true}, 0.0f, float(kGateSlots - 1), 1.0f},
    {"zoom", "Zoom", "", ParameterKind::whole, 1.0f, {nullptr, &WorkingValues::zoom}, {nullptr, &GateProgram::zoom},
     1.0f, 16.0f, 1.0f},
    {"softgate", "Floor", "", ParameterKind::floor, 0.0f, {&WorkingValues::softgate}, {&GateProgram::softgate}, 0.0f,
     float(kSoftgateHighestStep * kSoftgateStep), float(kSoftgateStep), nullptr, 0,
     float(kSoftgateLowestStep * kSoftgateStep)},
    {"curve", "Curve", "", ParameterKind::choice, 0.0f, {&WorkingValues::releaseCurve}, {&GateProgram::releaseCurve},
     0.0f, float(std::size(kReleaseCurveNames) - 1), 1.0f, kReleaseCurveNames, int(std::size(kReleaseCurveNames))},
    {"filter", "Filter", "", ParameterKind::choice, 0.0f, {&WorkingValues::triggerFilter},
     {&GateProgram::triggerFilter}, 0.0f, float(std::size(kTriggerFilterNames) - 1), 1.0f, kTriggerFilterNames,
     int(std::size(kTriggerFilterNames))},
    {"spare", "Spare", "", ParameterKind::spare, 0.0f, {}, {}, 0.0f, 0.0f, 0.0f},
};
// clang-format on

// Hosts hand kVstMaxParamStrLen bytes for a parameter's name and unit.
constexpr bool fitsHostText(const char* text) {
    int n = 0;
    while (text[n] != '\0')
        ++n;
    return n < kVstMaxParamStrLen;
}
static_assert(
    [] {
        for (const ParameterInfo& row : parameterTable)
            if (!fitsHostText(row.hostName) || !fitsHostText(row.unit))
                return false;
        for (const ShortWord& s : kShortWords)
            if (!fitsHostText(s.word))
                return false;
        return fitsHostText(kOwnSourceWord);
    }(),
    "every host name, unit and short word fits the host's parameter text");

// Every parameter but the spare has a working value of its own.
static_assert(
    [] {
        for (int a = 0; a < paramCount; ++a) {
            const WorkingPlace& p = parameterTable[a].working;
            if ((p.real != nullptr || p.whole != nullptr) != (parameterTable[a].kind != ParameterKind::spare))
                return false;
            for (int b = 0; b < a; ++b) {
                const WorkingPlace& q = parameterTable[b].working;
                if ((p.real != nullptr && p.real == q.real) || (p.whole != nullptr && p.whole == q.whole))
                    return false;
            }
        }
        return true;
    }(),
    "each parameter but the spare has its own working value");

// A parameter's value in a program record.
inline float programValue(const GateProgram& p, int index) {
    const ProgramField& f = parameterTable[index].field;
    return f.real != nullptr ? p.*f.real : f.whole != nullptr ? float(p.*f.whole) : 0.0f;
}

// A parameter's working value; 0 for the spare.
inline float workingValue(const WorkingValues& w, int index) {
    const WorkingPlace& place = parameterTable[index].working;
    if (place.real != nullptr)
        return (w.*place.real).load();
    return place.whole != nullptr ? float((w.*place.whole).load()) : 0.0f;
}
// A parameter's working value set to a raw value, in one store (a whole-number
// word takes its integer part); nothing for the spare.
inline void setWorkingValue(WorkingValues& w, int index, float value) {
    const WorkingPlace& place = parameterTable[index].working;
    if (place.real != nullptr)
        (w.*place.real).store(value);
    else if (place.whole != nullptr)
        (w.*place.whole).store(truncateToInt32(value));
}
