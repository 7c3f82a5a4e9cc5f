// The LV2 entry point: the descriptor whose callbacks check the instance
// pointer and forward to its Lv2Gate, and the state interface. The library exports lv2_descriptor alone
// (lv2/exports.map).
#include <lv2/core/lv2.h>

#include <new>

#include <cstring>

#include "lv2/Lv2Ports.h"
#include "lv2/Lv2State.h"

namespace {

// Host's instantiation thread. No feature is required: urid:map, when
// offered, lets the state be saved; unknown ones are ignored, and the bundle
// path is not read.
LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features) {
    return new (std::nothrow) Lv2PluginInstance(sampleRate, mapStateUrids(features));
}

Lv2Gate* gateOf(LV2_Handle instance) {
    return instance != nullptr ? &static_cast<Lv2PluginInstance*>(instance)->gate : nullptr;
}

void connectPort(LV2_Handle instance, uint32_t port, void* data) {
    if (Lv2Gate* gate = gateOf(instance))
        gate->connect(port, data);
}

void activate(LV2_Handle instance) {
    if (Lv2Gate* gate = gateOf(instance))
        gate->activate();
}

void run(LV2_Handle instance, uint32_t frames) {
    if (Lv2Gate* gate = gateOf(instance))
        gate->run(frames);
}

void deactivate(LV2_Handle) {}

void cleanup(LV2_Handle instance) { delete static_cast<Lv2PluginInstance*>(instance); }

const void* extensionData(const char* uri) {
    return uri != nullptr && std::strcmp(uri, LV2_STATE__interface) == 0 ? lv2StateInterface() : nullptr;
}

const LV2_Descriptor descriptor = {kLv2Uri, instantiate, connectPort, activate,
                                   run,     deactivate,  cleanup,     extensionData};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &descriptor : nullptr;
}
