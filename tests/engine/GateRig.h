// Fixtures for the engine tests: working values as the effect would load
// them, deterministic test signals, and an instance that runs blocks over
// whole signals.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/GateEngine.h"
#include "engine/ParameterUnits.h"

// Working values of factory program 0..8 (as the table lists them, trigger
// source and gate number both set to `gate`), at a sample rate and look-ahead.
BlockSettings programSettings(int program, float gate = 0.0f, float sampleRate = 44100.0f, std::uint32_t lookAhead = 0);

// A plain starting point for hand-made cases: gate 0, internal trigger, no
// filter, threshold amplitude 0.5, attack code 0, hold 0, release 20 ms
// linear, floor 0, 44.1 kHz, no look-ahead.
BlockSettings plainSettings();

// A small linear congruential generator: the same seed gives the same
// numbers on every target.
struct Random {
    std::uint32_t x;
    std::uint32_t next() {
        x = x * 1664525u + 1013904223u;
        return x >> 8;
    }
    double uniform() { return double(next()) / double(1u << 24); }  // [0, 1)
    double between(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    double noise() { return 2.0 * uniform() - 1.0; }
};

struct Stereo {
    std::vector<float> left, right;
    explicit Stereo(std::size_t frames = 0, float value = 0.0f) : left(frames, value), right(frames, value) {}
    std::size_t frames() const { return left.size(); }
};

// Hits of noise, tones from 50 Hz to 14 kHz and falling kicks, some on one
// channel only, with decays through the threshold. Between them, silences of
// a few milliseconds (hits landing in Hold or Release) and, about every second
// time, of longGap to 1.3 x longGap frames (long enough for a release to
// end), so that a gate opens, holds, releases and closes many times. The
// same seed gives the same samples.
Stereo drumSignal(std::size_t frames, float sampleRate, std::uint32_t seed, std::size_t longGap = 44100);

// A sine of amplitude `amplitude` on both channels.
Stereo sine(std::size_t frames, double frequency, float sampleRate, float amplitude = 1.0f);

// One instance's engine state with helpers to run a span of a signal.
struct Instance {
    std::unique_ptr<GateEngineState> state = std::make_unique<GateEngineState>();

    void run(const BlockSettings& settings, SyncMatrix& sync, const Stereo& in, Stereo& out, std::size_t first,
             std::int32_t frames, OutputMode mode = OutputMode::replace);
    // The whole signal in blocks of `block` frames, into a fresh output.
    Stereo runAll(const BlockSettings& settings, SyncMatrix& sync, const Stereo& in, std::int32_t block);
};

// Envelope cases: gate 1 listening to gate 0 on a constant input of 0.25,
// with a threshold it never reaches, so that events come only from
// triggerNow(), which leaves the flag gate 0 would leave. Each step runs one
// one-frame block and records the gain applied (output / 0.25, exact) and
// the envelope fields after it.
struct EnvelopeProbe {
    struct Step {
        float gain;
        std::uint8_t state;
        std::int32_t holdCountdown;
        float position;
    };

    Instance instance;
    SyncMatrix sync{};
    BlockSettings settings = plainSettings();

    EnvelopeProbe();
    void triggerNow() { sync.flag[0][1].store(1); }
    Step step();
    std::vector<Step> steps(int n);
};
