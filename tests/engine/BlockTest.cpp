// The block as a whole: replace and accumulate, in-place buffers, the
// forced floor's output, and blocks of no frames.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/engine/GateRig.h"

namespace {

// The gate's state, bit for bit; the engine's own memory of earlier
// computations (the last member) is not part of it.
bool sameBits(const GateEngineState& a, const GateEngineState& b) {
    // Compares only the bytes in front of memory. A member placed after it would drop out of the
    // comparison unnoticed.
    const auto gateBytes = std::size_t(reinterpret_cast<const char*>(&a.memory) - reinterpret_cast<const char*>(&a));
    return std::memcmp(&a, &b, gateBytes) == 0;
}

}  // namespace

TEST(Block, AccumulateAddsToTheOutputReplaceOverwritesIt) {
    const Stereo in = drumSignal(20000, 44100, 21);
    const Stereo before = drumSignal(20000, 44100, 22);
    for (bool listen : {false, true}) {
        BlockSettings s = programSettings(1, 0, 44100, 5);
        s.listen = listen;
        // Each instance has a sync matrix of its own, so none of them can hear another's trigger.
        SyncMatrix syncA{}, syncZ{}, syncR{};
        Instance a, z, r;
        Stereo added = before, ontoZero(in.frames());
        // 20000 frames divide into 40 blocks of 500, so no short block is needed at the end.
        for (std::size_t i = 0; i < in.frames(); i += 500) {
            a.run(s, syncA, in, added, i, 500, OutputMode::accumulate);
            z.run(s, syncZ, in, ontoZero, i, 500, OutputMode::accumulate);
        }
        const Stereo replaced = r.runAll(s, syncR, in, 500);
        // Adding to a silent output has to give exactly what replace writes.
        EXPECT_EQ(ontoZero.left, replaced.left) << "listen " << listen;
        EXPECT_EQ(ontoZero.right, replaced.right) << "listen " << listen;
        if (listen) {
            // the trigger sample is a float: one rounding of the sum
            for (std::size_t i = 0; i < in.frames(); ++i)
                ASSERT_EQ(added.left[i], replaced.left[i] + before.left[i]) << i;
        }
        EXPECT_TRUE(sameBits(*a.state, *r.state)) << "the mode changes only the output";
    }
}

TEST(Block, AccumulateRoundsGatedSampleAndOldOutputOnce) {
    // The same manually triggered envelope over a constant 0.25 (whose
    // output is exactly 0.25 x g) and over a signal accumulated onto a
    // filled output.
    EnvelopeProbe probe;
    probe.settings.attack = 15;
    probe.settings.hold = 2;
    probe.settings.releaseCurve = 2;
    probe.settings.release = 5;
    // Run first to record the gain of each frame. The second probe below gets the same settings
    // and trigger, so its envelope passes through the same gains.
    probe.triggerNow();
    std::vector<float> gains;
    for (const auto& st : probe.steps(800))
        gains.push_back(st.gain);

    EnvelopeProbe p;
    p.settings = probe.settings;
    p.triggerNow();
    const Stereo in = sine(800, 997, 44100, 0.8f);
    Stereo out = sine(800, 313, 44100, 0.6f);
    const Stereo old = out;
    int doubleRoundingWouldDiffer = 0;
    for (std::size_t i = 0; i < 800; ++i) {
        // One frame per call keeps the output in step with the recorded gain of index i.
        p.instance.run(p.settings, p.sync, in, out, i, 1, OutputMode::accumulate);
        // The product of two floats fits exactly in a double, so the narrowing to float is where
        // the result loses its digits.
        const double exact = double(in.left[i]) * double(gains[i]) + double(old.left[i]);
        ASSERT_EQ(out.left[i], float(exact)) << i;
        ASSERT_EQ(out.right[i], float(double(in.right[i]) * double(gains[i]) + double(old.right[i]))) << i;
        // Counts the frames where plain float arithmetic, which rounds the product and then the
        // sum, gives another result.
        doubleRoundingWouldDiffer += float(exact) != in.left[i] * gains[i] + old.left[i];
    }
    EXPECT_GT(doubleRoundingWouldDiffer, 0) << "the signal should tell the two roundings apart";
}

TEST(Block, InPlaceBuffersGiveTheSameResult) {
    const Stereo in = drumSignal(20000, 48000, 23);
    // Runs once without the trigger filter and once with it.
    for (float filter : {0.0f, 2.0f}) {
        BlockSettings s = programSettings(1, 0, 48000, 10);
        s.triggerFilter = filter;
        SyncMatrix sync1{}, sync2{};
        Instance a, b;
        const Stereo separate = a.runAll(s, sync1, in, 441);
        Stereo buffer = in;
        for (std::size_t i = 0; i < buffer.frames(); i += 441) {
            // The last block is short: 45 blocks of 441 make 19845 frames and leave 155.
            const std::int32_t n = std::int32_t(std::min<std::size_t>(441, buffer.frames() - i));
            float* io[2] = {buffer.left.data() + i, buffer.right.data() + i};
            // Input and output are the same memory, so a sample must be read before the output for
            // it is written.
            runGateBlock(*b.state, s, sync2, io, io, n, OutputMode::replace);
        }
        EXPECT_EQ(buffer.left, separate.left) << "filter " << filter;
        EXPECT_EQ(buffer.right, separate.right) << "filter " << filter;
    }
}

TEST(Block, SourceNoneOutputsTheDelayedInputAtTheFloor) {
    BlockSettings s = plainSettings();
    s.triggerSource = 16;
    s.softgate = 500;
    s.lookAhead = 10;
    const Stereo in = drumSignal(5000, 44100, 24);
    Instance g;
    SyncMatrix sync{};
    const Stereo out = g.runAll(s, sync, in, 512);
    for (std::size_t i = 0; i < in.frames(); ++i) {
        // 10 ms at 44100 Hz are 441 frames. Until then the delay has only silence to give, and
        // from there on each sample appears at softgate / 1000 = 0.5.
        ASSERT_EQ(out.left[i], i < 441 ? 0.0f : in.left[i - 441] * 0.5f) << i;
        ASSERT_EQ(out.right[i], i < 441 ? 0.0f : in.right[i - 441] * 0.5f) << i;
    }
    EXPECT_EQ(sync.flag[0][0].load(), 1) << "it still sends its own trigger";
}

TEST(Block, ABlockOfNoFramesChangesOnlyAClosedGatesGain) {
    Instance g;
    SyncMatrix sync{};
    BlockSettings s = programSettings(1, 0, 44100, 10);
    // Real signal first, so that the state compared below holds more than its initial values.
    g.runAll(s, sync, drumSignal(3000, 44100, 25), 512);
    // Zero and negative counts alike mean no frames, and the null buffers below must then stay
    // untouched.
    for (std::int32_t frames : {0, -1, INT32_MIN}) {
        for (std::uint8_t state : {std::uint8_t(Closed), std::uint8_t(Hold)}) {
            g.state->envelopeState.store(state);
            g.state->gateGain.store(0.75f);
            GateEngineState before;
            // A byte copy, because the state holds atomics and cannot be copied by assignment.
            std::memcpy(static_cast<void*>(&before), g.state.get(), sizeof before);
            s.softgate = 250;
            runGateBlock(*g.state, s, sync, nullptr, nullptr, frames, OutputMode::replace);
            // A closed gate takes the new floor, 250 / 1000 = 0.25, at once, while a gate in Hold
            // keeps its 0.75.
            EXPECT_EQ(g.state->gateGain.load(), state == Closed ? 0.25f : 0.75f);
            // Puts the gain back to its value in the copy, so the comparison covers everything
            // else.
            g.state->gateGain.store(0.75f);
            EXPECT_TRUE(sameBits(*g.state, before)) << frames << " frames";
        }
    }
}
