/*
 * Makes settings and repeatable signals for engine tests and drives the engine over them. An
 * Instance hands spans of a signal to runGateBlock and keeps the engine state from one call to the
 * next, so consecutive runs continue each other. EnvelopeProbe goes through the same run() with
 * one-frame blocks, which lets a test follow the envelope frame by frame.
 */
#include "tests/engine/GateRig.h"

#include <algorithm>
#include <cmath>

#include "engine/ParameterUnits.h"

// Only the threshold is converted, to an amplitude; the other columns go in as listed. The program
// indexes the table unchecked, so it must be 0 to 8. A gate below kSyncGates is also the highest
// used gate (gate 3 gives 3), any other gives 0.
BlockSettings programSettings(int program, float gate, float sampleRate, std::uint32_t lookAhead) {
    struct Row {
        float threshold, attack, hold, release, softgate, curve, filter;
    };
    static const Row rows[9] = {
        {15, 69, 20, 700, 0, 2, 0}, {28, 1, 140, 20, 0, 1, 2},   {33, 2, 80, 80, 0, 1, 3},
        {25, 1, 220, 880, 0, 0, 0}, {20, 1, 140, 20, 500, 1, 0}, {15, 69, 20, 700, 0, 2, 0},
        {15, 69, 20, 700, 0, 2, 0}, {15, 69, 20, 700, 0, 2, 0},  {15, 69, 20, 700, 0, 2, 0},
    };
    const Row& r = rows[program];
    return BlockSettings{
        .thresholdAmplitude = thresholdToAmplitude(r.threshold),
        .attack = r.attack,
        .hold = r.hold,
        .release = r.release,
        .softgate = r.softgate,
        .releaseCurve = r.curve,
        .triggerSource = gate,
        .gateNumber = gate,
        .triggerFilter = r.filter,
        .sampleRate = sampleRate,
        .lookAhead = lookAhead,
        .listen = false,
        .highestUsedGate = gate < kSyncGates ? std::int32_t(gate) : 0,
    };
}

BlockSettings plainSettings() {
    return BlockSettings{
        .thresholdAmplitude = 0.5f,
        .attack = 0,
        .hold = 0,
        .release = 20,
        .softgate = 0,
        .releaseCurve = 0,
        .triggerSource = 0,
        .gateNumber = 0,
        .triggerFilter = 0,
        .sampleRate = 44100.0f,
        .lookAhead = 0,
        .listen = false,
        .highestUsedGate = 0,
    };
}

Stereo drumSignal(std::size_t frames, float sampleRate, std::uint32_t seed, std::size_t longGap) {
    Stereo s(frames);
    // The multiplication wraps modulo 2^32, and the added 1 gives seed 0 a start value of 1.
    Random rnd{seed * 2654435761u + 1};
    const double pi = 3.14159265358979323846;
    const double freqs[] = {50, 90, 900, 1000, 3000, 14000};
    std::size_t i = 0;
    while (i < frames) {
        const double fs = sampleRate;
        // A gap only moves i on, as the buffer starts out silent. The short gaps are 2 to 150 ms,
        // about 88 to 6615 frames at 44.1 kHz.
        if (rnd.uniform() < 0.5)
            i += std::size_t(double(longGap) * rnd.between(1.0, 1.3));
        else
            i += std::size_t(rnd.between(2, 150) * fs / 1000.0);
        const int kind = int(rnd.next() % 4);
        const double peak = rnd.between(0.05, 0.95);
        const double decayMs = rnd.between(3, 80);
        // After three decay times the envelope is at exp(-3), about 5% of the peak, where the hit
        // is cut off.
        const double lengthMs = decayMs * 3;
        // Drawn for every kind of hit, even those that don't use it. Adding, dropping or
        // reordering a draw changes all samples after it for a given seed.
        const double f = freqs[rnd.next() % 6];
        const int sides = int(rnd.next() % 4);  // 0, 1 both, 2 left only, 3 right only
        double phase = 0;
        const std::size_t n = std::size_t(lengthMs * fs / 1000.0);
        // The second condition cuts off a hit at the end of the buffer, and skips it if the gap
        // already went past the end.
        for (std::size_t k = 0; k < n && i < frames; ++k, ++i) {
            const double t = double(k) / fs;
            const double env = peak * std::exp(-t * 1000.0 / decayMs);
            double v;
            // every hit carries some noise, so that every filter band sees it
            if (kind == 0) {
                v = env * rnd.noise();
            } else if (kind == 1) {
                v = env * (0.85 * std::sin(2 * pi * f * t) + 0.15 * rnd.noise());
            } else if (kind == 2) {
                // The pitch falls from 120 Hz towards 50 Hz, so the phase is summed frame by
                // frame; multiplying the current frequency by t would give another sweep.
                phase += 2 * pi * (50.0 + 70.0 * std::exp(-t * 40.0)) / fs;  // falling kick
                v = env * (0.9 * std::sin(phase) + 0.1 * rnd.noise());
            } else {
                v = env * (0.6 * std::sin(2 * pi * f * t) + 0.4 * rnd.noise());
            }
            const float left = sides == 3 ? 0.0f : float(v);
            // With sides at 1 the right channel is inverted and at 0.7 of the left, so the
            // channels differ in sign and size.
            const float right = sides == 2 ? 0.0f : float(sides == 1 ? -0.7 * v : v);
            s.left[i] = left;
            s.right[i] = right;
        }
    }
    return s;
}

Stereo sine(std::size_t frames, double frequency, float sampleRate, float amplitude) {
    Stereo s(frames);
    const double pi = 3.14159265358979323846;
    for (std::size_t i = 0; i < frames; ++i)
        s.left[i] = s.right[i] = float(amplitude * std::sin(2 * pi * frequency * double(i) / sampleRate));
    return s;
}

void Instance::run(const BlockSettings& settings, SyncMatrix& sync, const Stereo& in, Stereo& out, std::size_t first,
                   std::int32_t frames, OutputMode mode) {
    float* inputs[2] = {const_cast<float*>(in.left.data()) + first, const_cast<float*>(in.right.data()) + first};
    float* outputs[2] = {out.left.data() + first, out.right.data() + first};
    runGateBlock(*state, settings, sync, inputs, outputs, frames, mode);
}

// The last block takes what is left: 1000 frames in blocks of 300 run as 300, 300, 300 and 100.
// The block size must be above zero, or i would not advance. The state isn't reset first, so a
// second call goes on from the first.
Stereo Instance::runAll(const BlockSettings& settings, SyncMatrix& sync, const Stereo& in, std::int32_t block) {
    Stereo out(in.frames());
    for (std::size_t i = 0; i < in.frames(); i += std::size_t(block)) {
        const std::int32_t n = std::int32_t(std::min<std::size_t>(std::size_t(block), in.frames() - i));
        run(settings, sync, in, out, i, n);
    }
    return out;
}

EnvelopeProbe::EnvelopeProbe() {
    settings.gateNumber = 1;
    settings.triggerSource = 0;
    settings.highestUsedGate = 1;
    settings.thresholdAmplitude = 10.0f;
}

EnvelopeProbe::Step EnvelopeProbe::step() {
    Stereo in(1, 0.25f), out(1);
    instance.run(settings, sync, in, out, 0, 1);
    const GateEngineState& s = *instance.state;
    // Multiplying by 4 undoes the input of 0.25: an output of 0.125 means a gain of 0.5.
    return {out.left[0] * 4.0f, s.envelopeState.load(), s.holdCountdown.load(), s.releasePosition.load()};
}

std::vector<EnvelopeProbe::Step> EnvelopeProbe::steps(int n) {
    std::vector<Step> v;
    for (int i = 0; i < n; ++i)
        v.push_back(step());
    return v;
}
