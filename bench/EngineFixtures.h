// What the engine benchmarks share: the test signals, the working values of
// their gate and one instance that runs blocks over a signal in turn.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/GateEngine.h"

constexpr std::int32_t kSignalFrames = 1 << 17;  // about 3 s at 44.1 kHz, used in turn
constexpr float kRate = 44100.0f;

struct Stereo {
    std::vector<float> left = std::vector<float>(kSignalFrames), right = std::vector<float>(kSignalFrames);
};
using Output = Stereo;

// A drum track: noise hits, tone hits and falling kicks with decays and
// silences between them; the gate of settings() is open a good part of the
// time and fires on about a sixth of the samples.
const Stereo& drums();

// Quiet noise that never reaches the threshold of settings().
const Stereo& hiss();

// Threshold 25, attack code 1, hold 50 ms, release 100 ms linear, no floor,
// gate 0 on its own trigger, look-ahead 5 ms, at 44.1 kHz, with the trigger
// filter given (0 all .. 3 low).
BlockSettings settings(float filter);

struct Gate {
    std::unique_ptr<GateEngineState> state = std::make_unique<GateEngineState>();
    BlockSettings settings;
    std::int32_t signalOffset = 0;  // where in the signal this instance reads

    // One block of `frames` frames from `offset` (plus signalOffset, wrapped
    // to stay inside the signal), replacing into the same place of `out`.
    void run(SyncMatrix& sync, const Stereo& in, Output& out, std::int32_t offset, std::int32_t frames) {
        std::int32_t at = offset + signalOffset;
        if (at > kSignalFrames - frames)
            at -= kSignalFrames - frames;
        float* inputs[2] = {const_cast<float*>(in.left.data()) + at, const_cast<float*>(in.right.data()) + at};
        float* outputs[2] = {out.left.data() + at, out.right.data() + at};
        runGateBlock(*state, settings, sync, inputs, outputs, frames, OutputMode::replace);
    }
};
