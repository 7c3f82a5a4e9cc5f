// The parameters: indices, names and the ranges the editor produces.
//
// Values travel in their own units (raw values). The host sees automation as
// raw value / 1000 and may send either form back (see GateEffect::setParameter).
#pragma once

enum ParameterIndex : int {
    paramThreshold = 0,      // dB below full scale, shown as minus the value
    paramAttack = 1,         // code: below 10 tenths of a ms, from 10 on value - 9 ms
    paramHold = 2,           // ms
    paramRelease = 3,        // ms
    paramTriggerSource = 4,  // 0..15 a gate number (own number: internal), 16 none
    paramGateNumber = 5,     // this instance's gate number
    paramZoom = 6,           // wave view zoom, whole numbers
    paramSoftgate = 7,       // floor in thousandths of full gain
    paramReleaseCurve = 8,   // 0 linear, 1 logarithmic, 2 soft
    paramTriggerFilter = 9,  // 0 all, 1 high, 2 mid, 3 low
    paramSpare = 10,         // counted, without function
    paramCount = 11
};

struct ParameterInfo {
    const char* name;
    const char* unit;
    float editorMin;
    float editorMax;
};

// Rows in index order; the spare parameter has no range.
inline constexpr ParameterInfo parameterTable[paramCount] = {
    {"threshold", "dB", 1.0f, 60.0f},
    {"attack", "code", 0.0f, 69.0f},
    {"hold", "ms", 0.0f, 600.0f},
    {"release", "ms", 20.0f, 900.0f},
    {"source", "gate", 0.0f, 16.0f},
    {"gate", "number", 0.0f, 127.0f},
    {"zoom", "x", 1.0f, 16.0f},
    {"softgate", "1/1000", 0.0f, 992.1875f},
    {"curve", "", 0.0f, 2.0f},
    {"filter", "", 0.0f, 3.0f},
    {"spare", "", 0.0f, 0.0f},
};

// A trigger source or gate number of this value or more in a program record
// leaves the working value alone when the program is selected.
constexpr float kKeepMarker = 999.0f;
