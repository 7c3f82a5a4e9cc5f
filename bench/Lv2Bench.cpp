// The LV2 plug-in's cost per frame against the VST 2 library's, both loaded
// from their built binaries into this process and given the same signal and
// the same blocks (the snare program's settings on both: filter, logarithmic
// release). The VST 2 run is the baseline; the ratio is the cost of the LV2
// glue (reading the ports each block, the latency port).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <lv2/core/lv2.h>

#include <cmath>
#include <vector>

#include "core/Parameters.h"
#include "core/Programs.h"
#include "core/Vst2.h"
#include "lv2/Lv2Ports.h"

namespace {

// Answers the version question with 2400 and all other requests with 0.
VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

constexpr int kSnare = 1;
// A multiple of each block size registered below, which the wrap of the read position relies on.
constexpr std::size_t kFrames = 1 << 16;

// Bursts of 2000 frames at 0.8, one every 11025 frames (a quarter of a second at 44.1 kHz), with
// 0.002 in between, so the gate has both loud and quiet stretches to work on. The channels carry
// different frequencies.
struct Signal {
    std::vector<float> left = std::vector<float>(kFrames), right = std::vector<float>(kFrames);
    Signal() {
        for (std::size_t i = 0; i < kFrames; ++i) {
            const float hit = i % 11025 < 2000 ? 0.8f : 0.002f;
            left[i] = hit * std::sin(float(i) * 0.37f);
            right[i] = hit * std::sin(float(i) * 0.21f);
        }
    }
};

const Signal& signal() {
    static Signal s;
    return s;
}

void Baseline_Vst2ProcessReplacing(benchmark::State& state) {
    // RTLD_LOCAL keeps this library's symbols from resolving references in the other plug-in,
    // which is loaded into the same process.
    void* library = dlopen(HW_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    auto entry = library ? reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(library, "main")) : nullptr;
    if (entry == nullptr) {
        state.SkipWithError("the VST 2 library cannot be loaded");
        return;
    }
    AEffect* e = entry(host);
    // Rate and program are set before effMainsChanged with value 1 resumes the effect, so
    // processing starts from the final settings.
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    e->dispatcher(e, effSetProgram, 0, kSnare, nullptr, 0.0f);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
    const auto block = std::size_t(state.range(0));
    // Copies, because processReplacing takes pointers to non-const samples while the shared signal
    // is const. They are made before the loop and stay out of the timing.
    std::vector<float> in[2] = {signal().left, signal().right},
                       out[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    std::size_t at = 0;
    for (auto _ : state) {
        float* i[2] = {in[0].data() + at, in[1].data() + at};
        float* o[2] = {out[0].data() + at, out[1].data() + at};
        e->processReplacing(e, i, o, VstInt32(block));
        // With blocks of 64, the last one starts at 65472 and ends exactly at 65536, then the
        // position returns to 0. A block size that does not divide kFrames would run past the
        // buffers.
        at = (at + block) % kFrames;
        benchmark::ClobberMemory();
    }
    // Counts frames rather than blocks, so the rates of different block sizes and of both plug-ins
    // compare directly.
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(block));
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}
BENCHMARK(Baseline_Vst2ProcessReplacing)->ArgName("block")->Arg(64)->Arg(512)->Arg(4096);

void Lv2Run(benchmark::State& state) {
    void* library = dlopen(HW_LV2_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    auto entry = library ? reinterpret_cast<const LV2_Descriptor* (*)(uint32_t)>(dlsym(library, "lv2_descriptor"))
                         : nullptr;
    // Index 0 asks for the first plug-in in the library; a missing library or symbol also ends up
    // as null here.
    const LV2_Descriptor* d = entry ? entry(0) : nullptr;
    if (d == nullptr) {
        state.SkipWithError("the LV2 plug-in cannot be loaded");
        return;
    }
    LV2_Handle h = d->instantiate(d, 44100.0, "", nullptr);
    // LV2 ports are connected by address, so this array has to outlive every run call.
    float controls[kLv2ParameterPorts];
    for (int index = 0; index < kLv2ParameterPorts; ++index) {
        controls[index] = programValue(factoryPrograms[kSnare], index);
        d->connect_port(h, parameterPort(index), &controls[index]);
    }
    // These two replace the program's values after the loop has filled them. The ports already
    // point at the array, so no new connection is needed.
    controls[paramTriggerSource] = kOwnGatePortValue;
    controls[paramGateNumber] = kOwnGatePortValue;
    float latency = 0.0f;
    d->connect_port(h, portLatency, &latency);
    // LV2 requires activate before the first run.
    d->activate(h);
    const auto block = std::size_t(state.range(0));
    std::vector<float> in[2] = {signal().left, signal().right},
                       out[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    std::size_t at = 0;
    for (auto _ : state) {
        // The audio ports are connected anew for each block because the read position moves. This
        // is inside the timed loop and counts as part of the LV2 cost.
        d->connect_port(h, portInputLeft, in[0].data() + at);
        d->connect_port(h, portInputRight, in[1].data() + at);
        d->connect_port(h, portOutputLeft, out[0].data() + at);
        d->connect_port(h, portOutputRight, out[1].data() + at);
        d->run(h, uint32_t(block));
        at = (at + block) % kFrames;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(block));
    d->cleanup(h);
}
BENCHMARK(Lv2Run)->ArgName("block")->Arg(64)->Arg(512)->Arg(4096);

}  // namespace
