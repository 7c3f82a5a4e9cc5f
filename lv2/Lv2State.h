// The instance's state as LV2 hosts save it with a project: the gate number
// it holds, so that an instance whose gate number port says "as taken" gets
// its number back on loading, as a VST 2 host restores the gate number
// parameter. Everything else lives in the ports, which hosts save anyway.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include "lv2/Lv2Gate.h"

inline constexpr char kLv2GateNumberKey[] = "urn:tavro:hushwarden#gateNumber";

// The words the state needs, mapped at instantiation; zero without the
// host's urid:map, and then save and restore answer "no feature".
struct Lv2StateUrids {
    LV2_URID gateNumberKey = 0;
    LV2_URID atomFloat = 0;
};
Lv2StateUrids mapStateUrids(const LV2_Feature* const* features);

// Instantiation thread: an instance and the words its state is saved in.
struct Lv2PluginInstance {
    Lv2PluginInstance(double sampleRate, const Lv2StateUrids& urids) : gate(sampleRate), urids(urids) {}
    Lv2Gate gate;
    Lv2StateUrids urids;
};

const LV2_State_Interface* lv2StateInterface();
