// Linear release steps taken as runs inside one binade against the plain
// step, value by value: steps that round down, up, to nothing and to a tie
// in some binade, floors at and between the steps' gains, starts on a binade
// boundary and just above it, and gains written from outside.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/BlockPhases.h"

namespace {

EnvelopeConstants linearConstants(float step, float floor, float length) {
    EnvelopeConstants k{};
    k.curve = ReleaseCurve::linear;
    k.linearStep = step;
    k.floor = floor;
    k.range = 1.0f - floor;
    k.length = length;
    return k;
}

// Up to `frames` release steps from (gain, position), as releaseFrames takes
// them and as the plain step takes them; the first difference, or "".
std::string firstDifference(float gain, float position, const EnvelopeConstants& k, std::int32_t frames) {
    ReleaseMemoStore store;
    ReleaseMemo memo(store);
    memo.useConstants(k);
    Envelope runs{Release, gain, -1, position};
    std::vector<float> gains(std::size_t(frames) + 4, -7.0f);
    const std::int32_t end = releaseFrames<ReleaseCurve::linear>(runs, k, memo, gains.data(), 0, frames);

    Envelope plain{Release, gain, -1, position};
    std::int32_t j = 0;
    for (; j < frames && plain.state == Release; ++j) {
        releaseStep<ReleaseCurve::linear>(plain, k);
        if (std::bit_cast<std::uint32_t>(gains[std::size_t(j)]) != std::bit_cast<std::uint32_t>(plain.gain))
            return "step " + std::to_string(j) + ": " + std::to_string(gains[std::size_t(j)]) + " against " +
                   std::to_string(plain.gain);
    }
    if (end != j)
        return "ended after " + std::to_string(end) + " steps against " + std::to_string(j);
    if (runs.state != plain.state ||
        std::bit_cast<std::uint32_t>(runs.gain) != std::bit_cast<std::uint32_t>(plain.gain))
        return "the envelope after the steps differs";
    return "";
}

TEST(LinearReleaseRun, GivesThePlainStepsBitForBit) {
    const float tiny = std::ldexp(1.0f, -30);  // rounds to nothing in the upper binades
    const float tie = std::ldexp(3.0f, -25);   // 1.5 units of 2^-24: a tie in [0.5, 1)
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        const char* name;
        float gain, position, step, floor, length;
        std::int32_t frames;
    };
    const Row rows[] = {
        {"100 ms from the top", 1.0f, 1.0f, 1.0f / 4410.0f, 0.0f, 4410.0f, 5000},
        {"900 ms from the top", 1.0f, 1.0f, 1.0f / 39690.0f, 0.0f, 39690.0f, 40000},
        {"with a floor", 1.0f, 1.0f, 0.75f / 1323.0f, 0.25f, 1323.0f, 2000},
        {"floor on a step's gain", 1.0f, 1.0f, 0.0625f, 0.5f, 8.0f, 20},
        {"step that rounds up", 0.75f, 1.0f, std::ldexp(1.75f, -24), 0.0f, 1e9f, 3000},
        {"step that rounds down", 0.75f, 1.0f, std::ldexp(1.25f, -24), 0.0f, 1e9f, 3000},
        {"a tie in the first binade", 0.9f, 1.0f, tie, 0.0f, 1e9f, 3000},
        {"a step that changes nothing", 0.6f, 1.0f, tiny, 0.0f, 1e9f, 500},
        {"on a binade boundary", 0.5f, 1.0f, 1e-4f, 0.0f, 1e9f, 3000},
        {"just above a boundary", std::nextafter(0.5f, 1.0f), 1.0f, 1e-4f, 0.0f, 1e9f, 3000},
        {"a gain written from outside", 37.5f, 1.0f, 0.01f, 0.0f, 1e9f, 5000},
        {"down to subnormal gains", 1e-30f, 1.0f, 1e-33f, 0.0f, 1e9f, 3000},
        {"a floor of minus infinity", 0.8f, 1.0f, 1e-3f, -inf, 1e9f, 3000},
        {"a position past the length", 1.0f, 2.0f, 1e-3f, 0.0f, 1.5f, 10},
        {"a negative step", 0.5f, 1.0f, -1e-3f, 0.0f, 1e9f, 1000},
    };
    for (const Row& r : rows)
        EXPECT_EQ(firstDifference(r.gain, r.position, linearConstants(r.step, r.floor, r.length), r.frames), "")
            << r.name;
}

}  // namespace
