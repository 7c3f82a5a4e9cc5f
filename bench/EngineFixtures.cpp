/*
 * Builds the benchmark signals and gate settings. Each signal is generated inside a function-local
 * static on the first call, and later calls return a reference to the same buffers, so a first
 * call within a timed loop would be charged for the generation. Fixed seeds make every run measure
 * identical samples.
 */
#include "bench/EngineFixtures.h"

#include <cmath>

#include "engine/ParameterUnits.h"

const Stereo& drums() {
    static const Stereo s = [] {
        Stereo d;
        std::uint32_t seed = 12345;
        auto random = [&seed] {
            // Unsigned overflow wraps modulo 2^32. Dropping the low 8 bits leaves 24, so the
            // result lies in [0, 1).
            seed = seed * 1664525u + 1013904223u;
            return double(seed >> 8) / double(1u << 24);
        };
        const double pi = 3.14159265358979323846;
        std::int32_t i = 0;
        while (i < kSignalFrames) {
            // A silence of up to 11024 frames. It may carry i past the end, and the inner loop's
            // own bound then writes nothing.
            i += std::int32_t(random() * 0.25 * kRate);
            const double peak = 0.2 + 0.7 * random();
            const double decay = 0.005 + 0.05 * random();
            const double f = random() < 0.5 ? 200 + 800 * random() : 3000 + 9000 * random();
            const int kind = int(random() * 3);
            double phase = 0;
            // Six time constants: the hit stops at e^-6, about 0.25% of its peak.
            for (std::int32_t k = 0; k < std::int32_t(decay * 6 * kRate) && i < kSignalFrames; ++k, ++i) {
                const double t = k / double(kRate);
                const double env = peak * std::exp(-t / decay);
                // Summing the phase keeps the wave continuous while a kick falls from 150 Hz
                // towards 50 Hz.
                phase += 2 * pi * (kind == 2 ? 50 + 100 * std::exp(-t * 30) : f) / kRate;
                const double v = kind == 0 ? env * (2 * random() - 1) : env * std::sin(phase);
                d.left[std::size_t(i)] = float(v);
                d.right[std::size_t(i)] = float(0.8 * v);
            }
        }
        return d;
    }();
    return s;
}

const Stereo& hiss() {
    static const Stereo s = [] {
        Stereo d;
        std::uint32_t seed = 777;
        for (std::int32_t i = 0; i < kSignalFrames; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // Centred on zero, the noise stays within about 0.001 either way.
            d.left[std::size_t(i)] = float(double(seed >> 8) / double(1u << 24) - 0.5) * 0.002f;
            d.right[std::size_t(i)] = -d.left[std::size_t(i)];
        }
        return d;
    }();
    return s;
}

BlockSettings settings(float filter) {
    return BlockSettings{
        .thresholdAmplitude = thresholdToAmplitude(25.0f),
        .attack = 1,
        .hold = 50,
        .release = 100,
        .softgate = 0,
        .releaseCurve = 0,
        .triggerSource = 0,
        .gateNumber = 0,
        .triggerFilter = filter,
        .sampleRate = kRate,
        .lookAhead = 5,
        .listen = false,
        .highestUsedGate = 0,
    };
}
