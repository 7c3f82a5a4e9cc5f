// The look-ahead delay line: its length, where an impulse comes out,
// clearing, and continuity across blocks.
#include <gtest/gtest.h>

#include <limits>

#include "tests/engine/GateRig.h"

namespace {

// Gain exactly 1 on every sample: source "-----" with the floor at full gain.
BlockSettings openGate(float rate, std::uint32_t lookAhead) {
    BlockSettings s = plainSettings();
    s.triggerSource = 16;
    // The floor counts in thousandths, so 1000 is a gain of 1.0 and the output is the delayed
    // input itself.
    s.softgate = 1000;
    s.sampleRate = rate;
    s.lookAhead = lookAhead;
    return s;
}

}  // namespace

TEST(DelayLine, LengthFromLookAheadAndRateIsLimitedToTheRing) {
    struct Row {
        std::uint32_t ms;
        float rate;
        std::int32_t frames;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Fractions of a frame are cut off: 5 ms at 44100 is 220.5 frames and gives 220, 7 ms is 308.7
    // and gives 308. The row with 3.4e38 has a product beyond the float range, which must still
    // end at 2047.
    const Row rows[] = {
        {0, 44100, 0},
        {5, 44100, 220},
        {10, 44100, 441},
        {5, 48000, 240},
        {10, 48000, 480},
        {10, 96000, 960},
        {5, 192000, 960},
        {10, 192000, 1920},
        {7, 44100, 308},
        {10, 22050, 220},
        {10, 204700, 2047},
        {10, 204799, 2047},  // the longest delay that fits, and just below the next frame
        // Delays the ring cannot hold are limited to its longest, 2047 frames.
        {10, 204800, 2047},
        {10, 250000, 2047},
        {10, 384000, 2047},
        {47, 44100, 2047},
        {3000, 44100, 2047},
        {4294967295u, 44100, 2047},
        {16777217, 44100, 2047},
        {10, inf, 2047},
        {4294967295u, 3.4e38f, 2047},
        // No delay for what is not a length.
        {1, -44100, 0},
        {0, nan, 0},
        {10, nan, 0},
        {10, -inf, 0},
        {10, 0, 0},
        {10, 1e-30f, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(lookAheadFrames(r.ms, r.rate), r.frames) << r.ms << " ms at " << r.rate;
}

TEST(DelayLine, AnImpulseComesOutDelayedByTheLookAhead) {
    struct Row {
        std::uint32_t ms;
        float rate;
        std::size_t at;
    };
    const Row rows[] = {{0, 44100, 0},    {5, 44100, 220}, {10, 44100, 441},
                        {10, 96000, 960}, {7, 48000, 336}, {10, 384000, 2047}};
    for (const Row& r : rows) {
        SyncMatrix sync{};
        // Longer than the longest delay, so even the limited 2047 row has its impulse inside the
        // output. Different values left and right would show swapped channels.
        Stereo in(3000);
        in.left[0] = 1.0f;
        in.right[0] = -0.5f;
        // Each run takes a new instance, so its ring holds nothing from the run before. Blocks of
        // 37 make the impulse wait in the ring across many calls.
        for (std::int32_t block : {3000, 37}) {
            const Stereo out = Instance().runAll(openGate(r.rate, r.ms), sync, in, block);
            for (std::size_t i = 0; i < out.frames(); ++i) {
                ASSERT_EQ(out.left[i], i == r.at ? 1.0f : 0.0f) << r.ms << " ms, frame " << i;
                ASSERT_EQ(out.right[i], i == r.at ? -0.5f : 0.0f) << r.ms << " ms, frame " << i;
            }
        }
    }
}

TEST(DelayLine, TheGateIsOpenWhenTheSoundThatOpensItArrives) {
    Instance g;
    SyncMatrix sync{};
    BlockSettings s = plainSettings();  // attack 0, threshold 0.5
    // The undelayed impulse triggers on frame 0 and sets the countdown to 441. It falls by one per
    // frame and is 0 on frame 441, the last frame of Hold, just as the delayed impulse comes out.
    s.hold = 10;
    s.lookAhead = 10;
    Stereo in(1000);
    in.left[0] = 1.0f;
    const Stereo out = g.runAll(s, sync, in, 256);
    EXPECT_EQ(out.left[441], 1.0f);
}

TEST(DelayLine, ClearingSilencesTheRingButKeepsThePosition) {
    Instance g;
    SyncMatrix sync{};
    const BlockSettings s = openGate(44100, 10);
    const Stereo in(2000, 0.5f);
    Stereo out(2000);
    g.run(s, sync, in, out, 0, 1000);
    const std::int32_t position = g.state->delayIndex;
    clearDelayLine(*g.state);
    EXPECT_EQ(g.state->delayIndex, position);
    // Frame 1000 comes out at 1441. Until then the ring is read where it held frames 559 to 999,
    // so 0.5 there would mean the clearing missed a slot.
    g.run(s, sync, in, out, 1000, 1000);
    for (std::size_t i = 1000; i < 2000; ++i)
        ASSERT_EQ(out.left[i], i < 1441 ? 0.0f : 0.5f) << "frame " << i;
}

TEST(DelayLine, BlockBoundariesDoNotDisturbTheSignal) {
    const Stereo in = drumSignal(30000, 48000, 11);
    BlockSettings s = programSettings(1, 0, 48000, 5);
    SyncMatrix sync{};
    Instance whole;
    const Stereo reference = whole.runAll(s, sync, in, 30000);
    for (std::int32_t block : {1, 37, 443, 2047, 4096}) {
        Instance g;
        // The matrix carries trigger flags between calls, so each instance needs its own to start
        // from the same state as the reference.
        SyncMatrix own{};
        const Stereo out = g.runAll(s, own, in, block);
        EXPECT_EQ(out.left, reference.left) << "blocks of " << block;
        EXPECT_EQ(out.right, reference.right) << "blocks of " << block;
        EXPECT_EQ(g.state->delayIndex, whole.state->delayIndex);
    }
}

TEST(DelayLine, AChangedDelayReadsWhatTheRingHeldALapEarlier) {
    // D grows from 0 to 441 between blocks: the next 441 frames come from
    // slots last written one lap (2048 frames) before.
    Instance g;
    SyncMatrix sync{};
    Stereo in(4096 + 1000);
    // Each sample is its own frame number, exact in a float, so an output value names the frame
    // that was read.
    for (std::size_t i = 0; i < in.frames(); ++i)
        in.left[i] = float(i);
    Stereo out(in.frames());
    g.run(openGate(44100, 0), sync, in, out, 0, 4096);
    // The results fit a line that writes D slots ahead of where it reads. Frame 4096 goes to slot
    // 441 and comes out at 4537, while slot 0, read at once, still holds frame 2048.
    g.run(openGate(44100, 10), sync, in, out, 4096, 1000);
    EXPECT_EQ(out.left[4095], 4095.0f);
    EXPECT_EQ(out.left[4096], 4096.0f - 2048.0f);
    EXPECT_EQ(out.left[4096 + 440], 4096.0f + 440.0f - 2048.0f);
    EXPECT_EQ(out.left[4096 + 441], 4096.0f);
}
