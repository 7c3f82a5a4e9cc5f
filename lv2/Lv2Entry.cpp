// The LV2 entry point: the descriptor whose callbacks check the instance
// pointer and forward to Lv2Gate. The library exports lv2_descriptor alone
// (lv2/exports.map).
#include <lv2/core/lv2.h>

#include <new>

#include "lv2/Lv2Gate.h"
#include "lv2/Lv2Ports.h"

namespace {

// Host's instantiation thread. Features are not needed: unknown ones are
// ignored, and the bundle path is not read.
LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const*) {
    return new (std::nothrow) Lv2Gate(sampleRate);
}

void connectPort(LV2_Handle instance, uint32_t port, void* data) {
    if (instance != nullptr)
        static_cast<Lv2Gate*>(instance)->connect(port, data);
}

void activate(LV2_Handle instance) {
    if (instance != nullptr)
        static_cast<Lv2Gate*>(instance)->activate();
}

void run(LV2_Handle instance, uint32_t frames) {
    if (instance != nullptr)
        static_cast<Lv2Gate*>(instance)->run(frames);
}

void deactivate(LV2_Handle) {}

void cleanup(LV2_Handle instance) { delete static_cast<Lv2Gate*>(instance); }

const void* extensionData(const char*) { return nullptr; }

const LV2_Descriptor descriptor = {kLv2Uri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &descriptor : nullptr;
}
