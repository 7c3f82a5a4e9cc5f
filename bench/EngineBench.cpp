// The gate engine's cost per stereo frame, against baselines run in the same
// process over the same frames and block sizes:
//   Baseline_FilterRecurrence  the trigger filter's stereo recurrence alone,
//                              with the engine's roundings (goal: a gate with
//                              a filter on costs at most 1.25 times this);
//   Baseline_GainCopy          a plain copy multiplied by a gain.
// Each engine case reports ns_per_frame, x_realtime (how many times faster
// than real time at 44.1 kHz) and its ratios to the baselines of the same
// block size (x_filter, x_copy); the 16 synced instances also report
// x_single, their cost per instance over one instance alone (goal: at most
// 1.1). With the filter "all" the goal is at most 4 ns per frame.
//
// Ratios are only filled in when the baselines ran earlier in the same
// process (they are registered first; keep them in any filter).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/EngineFixtures.h"
#include "core/Parameters.h"
#include "engine/ExactMath.h"
#include "engine/GateEngine.h"

namespace {

const std::vector<std::int64_t> kBlockSizes = {32, 512, 4096};

// ns per frame of the baselines and of the single gate, per block size.
std::map<std::int64_t, double> filterNs, copyNs;
std::map<std::pair<float, std::int64_t>, double> singleNs;

// Runs `block(offset, frames)` over the signal in blocks of state.range(0)
// frames and reports the time per frame. `instances` frames are processed per
// signal frame.
template <class Block>
double measure(benchmark::State& state, int instances, Block block) {
    const std::int32_t frames = std::int32_t(state.range(0));
    std::int32_t offset = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        block(offset, frames);
        benchmark::ClobberMemory();
        offset += frames;
        if (offset + frames > kSignalFrames)
            offset = 0;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double total = double(state.iterations()) * frames * instances;
    state.SetItemsProcessed(std::int64_t(total));
    const double ns = seconds * 1e9 / total;
    state.counters["ns_per_frame"] = ns;
    state.counters["x_realtime"] = 1e9 / (ns * kRate);
    return ns;
}

void ratios(benchmark::State& state, double ns) {
    const std::int64_t frames = state.range(0);
    if (filterNs.count(frames))
        state.counters["x_filter"] = ns / filterNs[frames];
    if (copyNs.count(frames))
        state.counters["x_copy"] = ns / copyNs[frames];
}

// ---- baselines -------------------------------------------------------------------

void Baseline_FilterRecurrence(benchmark::State& state) {
    // The "mid" band-pass at 44.1 kHz, coefficients as the engine derives them.
    const float w0 = float(6.2831855f / kRate) * 900.0f;
    const float alpha = float(exactSin(w0) / (2.0 * 1.8));
    const float a0 = float(1.0 + double(alpha));
    const float b0 = float(double(alpha) / a0), b2 = float(-double(alpha) / a0);
    const float a1 = float((-2.0 * exactCos(w0)) / a0), a2 = float((1.0 - double(alpha)) / a0);
    float memory[8] = {};
    const Stereo& in = drums();
    Output out;
    const double ns = measure(state, 1, [&](std::int32_t offset, std::int32_t frames) {
        float x1L = memory[0], x2L = memory[1], y1L = memory[2], y2L = memory[3];
        float x1R = memory[4], x2R = memory[5], y1R = memory[6], y2R = memory[7];
        const float* inL = in.left.data() + offset;
        const float* inR = in.right.data() + offset;
        float* outL = out.left.data() + offset;
        float* outR = out.right.data() + offset;
        for (std::int32_t i = 0; i < frames; ++i) {
            const float xL = inL[i], xR = inR[i];
            const float yL = float(double(b0) * xL + double(b2) * x2L - double(a1) * y1L - double(a2) * y2L +
                                   double(1e-11f));
            const float yR = float(double(b0) * xR + double(b2) * x2R - double(a1) * y1R - double(a2) * y2R +
                                   double(1e-11f));
            outL[i] = yL;
            outR[i] = yR;
            x2L = x1L, x1L = xL, y2L = y1L, y1L = yL;
            x2R = x1R, x1R = xR, y2R = y1R, y1R = yR;
        }
        memory[0] = x1L, memory[1] = x2L, memory[2] = y1L, memory[3] = y2L;
        memory[4] = x1R, memory[5] = x2R, memory[6] = y1R, memory[7] = y2R;
    });
    filterNs[state.range(0)] = ns;
}
BENCHMARK(Baseline_FilterRecurrence)->ArgName("block")->ArgsProduct({kBlockSizes});

void Baseline_GainCopy(benchmark::State& state) {
    const Stereo& in = drums();
    Output out;
    float gain = 0.5f;
    benchmark::DoNotOptimize(gain);
    const double ns = measure(state, 1, [&](std::int32_t offset, std::int32_t frames) {
        const float* inL = in.left.data() + offset;
        const float* inR = in.right.data() + offset;
        float* outL = out.left.data() + offset;
        float* outR = out.right.data() + offset;
        for (std::int32_t i = 0; i < frames; ++i) {
            outL[i] = inL[i] * gain;
            outR[i] = inR[i] * gain;
        }
    });
    copyNs[state.range(0)] = ns;
}
BENCHMARK(Baseline_GainCopy)->ArgName("block")->ArgsProduct({kBlockSizes});

// ---- the engine --------------------------------------------------------------------

// One instance, own trigger, over the drum track.
void Gate_Filter(benchmark::State& state) {
    const float filter = float(state.range(1));
    state.SetLabel(kTriggerFilterNames[state.range(1)]);
    SyncMatrix sync{};
    Gate gate;
    gate.settings = settings(filter);
    Output out;
    const double ns = measure(
        state, 1, [&](std::int32_t offset, std::int32_t frames) { gate.run(sync, drums(), out, offset, frames); });
    ratios(state, ns);
    singleNs[{filter, state.range(0)}] = ns;
}
BENCHMARK(Gate_Filter)->ArgNames({"block", "filter"})->ArgsProduct({kBlockSizes, {0, 1, 2, 3}});

// Short blocks, filter "all": where the loop without phases (below
// kShortestPhasedBlock frames) meets the phased one. Sizes on both sides.
void Gate_ShortBlocks(benchmark::State& state) {
    SyncMatrix sync{};
    Gate gate;
    gate.settings = settings(0);
    Output out;
    measure(state, 1, [&](std::int32_t offset, std::int32_t frames) { gate.run(sync, drums(), out, offset, frames); });
}
BENCHMARK(Gate_ShortBlocks)->ArgName("block")->DenseRange(4, 40, 4);

// The gate held in Release for whole blocks: each block starts at the top of
// a 900 ms release over quiet input, filter "all" (the vector loop) or "mid"
// (the plain loop).
void Gate_Releasing(benchmark::State& state) {
    state.SetLabel(kReleaseCurveNames[state.range(1)]);
    SyncMatrix sync{};
    Gate gate;
    gate.settings = settings(float(state.range(2)));
    gate.settings.release = 900;
    gate.settings.releaseCurve = float(state.range(1));
    Output out;
    const double ns = measure(state, 1, [&](std::int32_t offset, std::int32_t frames) {
        gate.state->envelopeState.store(Release);
        gate.state->releasePosition.store(1.0f);
        gate.state->gateGain.store(1.0f);
        gate.run(sync, hiss(), out, offset, frames);
    });
    ratios(state, ns);
}
BENCHMARK(Gate_Releasing)->ArgNames({"block", "curve", "filter"})->ArgsProduct({kBlockSizes, {0, 1, 2}, {0, 2}});

// Trigger source "-----": the output at the floor, the own trigger still sent.
void Gate_SourceNone(benchmark::State& state) {
    SyncMatrix sync{};
    Gate gate;
    gate.settings = settings(0);
    gate.settings.triggerSource = 16;
    gate.settings.softgate = 250;
    Output out;
    const double ns = measure(
        state, 1, [&](std::int32_t offset, std::int32_t frames) { gate.run(sync, drums(), out, offset, frames); });
    ratios(state, ns);
}
BENCHMARK(Gate_SourceNone)->ArgName("block")->ArgsProduct({kBlockSizes});

// Speaker button held: the "mid" trigger signal goes to the output.
void Gate_Listen(benchmark::State& state) {
    SyncMatrix sync{};
    Gate gate;
    gate.settings = settings(2);
    gate.settings.listen = true;
    Output out;
    const double ns = measure(
        state, 1, [&](std::int32_t offset, std::int32_t frames) { gate.run(sync, drums(), out, offset, frames); });
    ratios(state, ns);
}
BENCHMARK(Gate_Listen)->ArgName("block")->ArgsProduct({kBlockSizes});

// Sixteen instances in one process, processed in turn as one host thread
// would: gate 0 on its own trigger, gates 1..15 listening to gate 0, each on
// its own stretch of the drum track and sending across all 16 columns.
// Reported per instance.
void Gate_Synced16(benchmark::State& state) {
    const float filter = float(state.range(1));
    state.SetLabel(kTriggerFilterNames[state.range(1)]);
    SyncMatrix sync{};
    std::vector<Gate> gates(16);
    for (int g = 0; g < 16; ++g) {
        gates[std::size_t(g)].settings = settings(filter);
        gates[std::size_t(g)].settings.gateNumber = float(g);
        gates[std::size_t(g)].settings.triggerSource = 0;
        gates[std::size_t(g)].settings.highestUsedGate = 15;
        gates[std::size_t(g)].signalOffset = g * 7919;
    }
    Output out;
    const double ns = measure(state, 16, [&](std::int32_t offset, std::int32_t frames) {
        for (Gate& g : gates)
            g.run(sync, drums(), out, offset, frames);
    });
    ratios(state, ns);
    if (singleNs.count({filter, state.range(0)}))
        state.counters["x_single"] = ns / singleNs[{filter, state.range(0)}];
}
BENCHMARK(Gate_Synced16)->ArgNames({"block", "filter"})->ArgsProduct({kBlockSizes, {0, 2}});

}  // namespace
