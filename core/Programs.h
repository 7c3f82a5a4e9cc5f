// The nine factory programs (the record is GateProgram, core/Parameters.h).
#pragma once

#include "core/Parameters.h"
#include "core/PluginFacts.h"

// Columns: threshold, attack, hold, release, trigger source, gate number,
// zoom, softgate, release curve, trigger filter, name. 999 is the keep marker.
inline constexpr GateProgram factoryPrograms[kNumPrograms] = {
    {15, 69, 20, 700, 999, 999, 1, 0, 2, 0, "Init"},
    {28, 1, 140, 20, 999, 999, 6, 0, 1, 2, "Snare"},
    {33, 2, 80, 80, 999, 999, 7, 0, 1, 3, "BD"},
    {25, 1, 220, 880, 999, 999, 2, 0, 0, 0, "Toms"},
    {20, 1, 140, 20, 999, 999, 2, 500, 1, 0, "Soft Gating -6 dB"},
    {15, 69, 20, 700, 999, 999, 1, 0, 2, 0, "User 1"},
    {15, 69, 20, 700, 999, 999, 1, 0, 2, 0, "User 2"},
    {15, 69, 20, 700, 999, 999, 1, 0, 2, 0, "User 3"},
    {15, 69, 20, 700, 999, 999, 1, 0, 2, 0, "User 4"},
};
