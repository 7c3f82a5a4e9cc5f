// A fixed set of gating scenarios driven through a plug-in's entry point
// only, each reduced to a checksum of every output bit. The same scenarios
// run against the Linux library and, under Wine, against both Windows DLLs;
// equal checksums mean equal output bits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Vst2.h"

using PluginEntry = AEffect* (*)(audioMasterCallback);
// Stores the look-ahead setting that instances created next will read.
using LookAheadWriter = void (*)(std::uint32_t ms);

struct ScenarioResult {
    std::string name;
    std::uint64_t checksum;
};

std::vector<ScenarioResult> runScenarios(PluginEntry entry, LookAheadWriter writeLookAhead);
