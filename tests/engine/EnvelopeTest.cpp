// The gate envelope through the block loop: attack, hold and release timing,
// the three curves, the floor, and the block-end rule of a closed gate.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/engine/GateRig.h"

namespace {

// Index of the first step at which `pred` holds, or -1.
template <class P>
int firstStep(const std::vector<EnvelopeProbe::Step>& steps, P pred) {
    // Only the first match counts, so a condition that stays true afterwards, such as full gain
    // during Hold, still gives the step where it began.
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (pred(steps[i]))
            return int(i);
    return -1;
}

}  // namespace

TEST(Envelope, AttackReachesFullGainOnTheExpectedSample) {
    struct Row {
        float attackCode;
        float startGain;
        int sample;  // counted from the trigger sample, which is the first
    };
    const Row rows[] = {
        {0, 0.0f, 1},     // no attack: full gain on the trigger sample
        {5, 0.0f, 23},    // 0.5 ms: 22.05 samples, rounded up
        {10, 0.0f, 45},   // code 10 is 1 ms
        {11, 0.0f, 89},   // 2 ms
        {15, 0.0f, 265},  // 6 ms: 264.6 samples
        {10, 0.4f, 27},   // from 0.4 in Release: 0.6 x 44.1 = 26.46
    };
    for (const Row& r : rows) {
        EnvelopeProbe p;
        p.settings.attack = r.attackCode;
        p.settings.hold = 50;
        p.instance.state->gateGain.store(r.startGain);
        // The state has to suit the gain set above: a gain between floor and full belongs to
        // Release, a gain of 0 to Closed. The attack then continues from that gain instead of
        // restarting at 0.
        p.instance.state->envelopeState.store(r.startGain > 0 ? Release : Closed);
        p.triggerNow();
        // Enough steps for the slowest row, which needs 265.
        const auto steps = p.steps(400);
        const int full = firstStep(steps, [](const auto& s) { return s.gain == 1.0f; });
        EXPECT_EQ(full + 1, r.sample) << "attack code " << r.attackCode << " from " << r.startGain;
        EXPECT_EQ(steps[std::size_t(full)].state, Hold);
        EXPECT_GT(steps[0].gain, r.startGain) << "the trigger sample is the first Attack step";
    }
}

TEST(Envelope, HoldLengthIsTruncatedFromHoldTimes44Point1PlusOne) {
    struct Row {
        float hold;
        std::int32_t samples;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Converting an out-of-range or NaN float to an integer is undefined in C++, so the limits
    // have to be applied before the conversion. Hold 0 still gives a countdown of 1.
    const Row rows[] = {
        {0, 1},
        {10, 441},
        {20, 882},
        {140, 6174},
        // out of range: saturated, NaN gives the shortest hold
        {1e30f, INT32_MAX},
        {inf, INT32_MAX},
        {-1e30f, INT32_MIN},
        {-inf, INT32_MIN},
        {nan, 0},
    };
    for (const Row& r : rows) {
        EnvelopeProbe p;
        p.settings.hold = r.hold;
        p.triggerNow();
        // The step that enters Hold only sets the countdown; counting down begins on the next one,
        // so the full length is visible here.
        const EnvelopeProbe::Step s = p.step();  // attack code 0 completes at once
        EXPECT_EQ(s.state, Hold) << "hold " << r.hold;
        EXPECT_EQ(s.holdCountdown, r.samples) << "hold " << r.hold;
    }
}

TEST(Envelope, HoldZeroKeepsFullGainForTwoMoreSamples) {
    EnvelopeProbe p;
    p.triggerNow();
    const auto steps = p.steps(5);
    // The countdown runs 1, 0, -1. Hold ends on the step that takes it from 0 to -1, and that step
    // only changes the state, leaving the gain for the next one.
    const std::uint8_t states[] = {Hold, Hold, Release, Release, Release};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(steps[std::size_t(i)].state, states[i]) << "sample " << i;
    EXPECT_EQ(steps[0].gain, 1.0f);
    EXPECT_EQ(steps[1].gain, 1.0f);
    EXPECT_EQ(steps[2].gain, 1.0f);  // Hold to Release: no release step yet
    EXPECT_EQ(steps[2].holdCountdown, -1);
    EXPECT_LT(steps[3].gain, 1.0f);  // the first release step
}

TEST(Envelope, ReleasesEndOnTheirExpectedStep) {
    struct Row {
        float curve;
        float releaseMs;
        int lastStep;
        float gainBeforeLast;  // < 0: not checked
    };
    // The logarithmic rows fit a position that starts at 1 and advances by 100 / Y per step. With
    // Y = 441 it reaches 100, where the gain is 0, on step 438. With Y = 88.2 it advances by 1.134
    // and passes 88.2 after step 77, while the gain of step 76 was still about 0.033.
    const Row rows[] = {
        {0, 10, 441, -1},
        {1, 10, 438, -1},
        {2, 10, 431, -1},
        {1, 2, 77, 0.033f},  // Y = 88.2: the position passes Y before the curve reaches the floor
    };
    for (const Row& r : rows) {
        EnvelopeProbe p;
        p.settings.releaseCurve = r.curve;
        p.settings.release = r.releaseMs;
        p.triggerNow();
        const auto steps = p.steps(600);
        const int closed = firstStep(steps, [](const auto& s) { return s.state == Closed; });
        const int firstRelease = 3;  // hold 0: see above
        // Both ends count: the first release step is number 1, so closing on index 443 is step
        // 441.
        EXPECT_EQ(closed - firstRelease + 1, r.lastStep) << "curve " << r.curve << ", " << r.releaseMs << " ms";
        EXPECT_EQ(steps[std::size_t(closed)].gain, 0.0f);
        if (r.gainBeforeLast >= 0) {
            EXPECT_NEAR(steps[std::size_t(closed - 1)].gain, r.gainBeforeLast, 0.002f);
        }
        // the gain only falls on the way
        for (int i = firstRelease; i < closed; ++i)
            ASSERT_LE(steps[std::size_t(i)].gain, steps[std::size_t(i - 1)].gain) << "step " << i;
    }
}

TEST(Envelope, LogarithmicGainIsAFunctionOfThePositionAlone) {
    EnvelopeProbe p;
    p.settings.releaseCurve = 1;
    p.settings.release = 100;
    p.settings.softgate = 200;  // W = 0.2, X = 0.8
    p.triggerNow();
    // A release of 100 ms lasts far longer than 200 samples, so the floor is not reached here.
    const auto steps = p.steps(200);
    for (int i = 4; i < 200 && steps[std::size_t(i)].state == Release; ++i) {
        // A step records its position after advancing it, so the gain of step i belongs to the
        // position recorded by step i - 1.
        const float pos = steps[std::size_t(i - 1)].position;  // the position this step used
        const float x = float(1.0 - double(0.2f));
        // The curve falls from 1 at position 1 to the floor at position 100: 1 - 2 x 0.8 / 2 =
        // 0.2.
        EXPECT_NEAR(steps[std::size_t(i)].gain, 1.0 - std::log10(double(pos)) * double(x) / 2, 1e-6) << i;
    }
    EXPECT_EQ(steps[3].gain, 1.0f) << "the first logarithmic step is at position 1";
}

TEST(Envelope, FullSoftgateEndsOnlyByThePositionRule) {
    struct Row {
        float curve;
        int lastStep;  // 0: never ends
    };
    // With the floor at 1.0 the gain cannot fall, so it never signals the end. The linear curve
    // then stays in Release. The curve 2 row ends after Y = 441 steps. The logarithmic position
    // gains 100 / 441 per step from 1 and passes 441 on step 1941.
    const Row rows[] = {{0, 0}, {2, 441}, {1, 1941}};
    for (const Row& r : rows) {
        EnvelopeProbe p;
        p.settings.softgate = 1000;
        p.settings.releaseCurve = r.curve;
        p.settings.release = 10;
        p.triggerNow();
        const auto steps = p.steps(3000);
        const int closed = firstStep(steps, [](const auto& s) { return s.state == Closed; });
        EXPECT_EQ(closed < 0 ? 0 : closed - 3 + 1, r.lastStep) << "curve " << r.curve;
        for (const auto& s : steps)
            ASSERT_EQ(s.gain, 1.0f) << "curve " << r.curve;
    }
}

TEST(Envelope, ForcedFloorHoldsTheGainAndFreezesTheEnvelope) {
    for (bool listen : {false, true}) {
        EnvelopeProbe p;
        p.settings.softgate = 500;
        if (listen)
            p.settings.listen = true;
        else
            p.settings.triggerSource = 16;
        GateEngineState& s = *p.instance.state;
        // A Hold under way with full gain: a countdown that moved or a state that changed under
        // the floor would show at once.
        s.envelopeState.store(Hold);
        s.holdCountdown.store(100);
        s.gateGain.store(1.0f);
        p.triggerNow();  // not looked at under the floor
        const auto steps = p.steps(20);
        for (const auto& st : steps) {
            EXPECT_EQ(st.state, Hold) << "listen " << listen;
            EXPECT_EQ(st.holdCountdown, 100) << "listen " << listen;
            if (!listen) {
                EXPECT_EQ(st.gain, 0.5f);
            }
        }
        EXPECT_EQ(s.gateGain.load(), 0.5f) << "listen " << listen;
        EXPECT_EQ(p.sync.flag[0][1].load(), 1) << "the flag waits for the end of the floor";
        // Fresh settings end the forced floor, whichever of the two causes was set. The softgate
        // has to be set again because it is replaced too.
        p.settings = EnvelopeProbe().settings;
        p.settings.softgate = 500;
        EXPECT_EQ(p.step().state, Hold) << "the waiting event arrives on the first free sample";
        // The state was Hold before as well, so it is the cleared flag that proves the event was
        // taken.
        EXPECT_EQ(p.sync.flag[0][1].load(), 0);
    }
}

TEST(Envelope, AClosedGateTakesTheNewFloorAtBlockEnd) {
    EnvelopeProbe p;
    GateEngineState& s = *p.instance.state;
    s.envelopeState.store(Closed);
    // A gain that matches neither floor, so the output tells which value the block used.
    s.gateGain.store(0.7f);
    p.settings.softgate = 250;
    Stereo in(10, 0.25f), out(10);
    p.instance.run(p.settings, p.sync, in, out, 0, 10);
    for (float v : out.left)
        EXPECT_EQ(v, 0.25f * 0.7f) << "the block that reads the new floor keeps the old gain";
    EXPECT_EQ(s.gateGain.load(), 0.25f);

    p.settings.softgate = 500;
    // The floor is taken over at the end of the call, not per sample, so it needs no frames.
    p.instance.run(p.settings, p.sync, in, out, 0, 0);
    EXPECT_EQ(s.gateGain.load(), 0.5f) << "also after a block of no frames";
    p.instance.run(p.settings, p.sync, in, out, 0, -5);
    EXPECT_EQ(s.gateGain.load(), 0.5f);
}

TEST(Envelope, ClosedSetFromOutsideWhileOpenDropsToTheFloorAfterOneBlock) {
    // What a release-curve change does: Closed without touching the gain.
    EnvelopeProbe p;
    // Long enough that Hold cannot run out by itself, which leaves the outside write as the only
    // cause of the change.
    p.settings.hold = 500;
    p.triggerNow();
    p.step();
    GateEngineState& s = *p.instance.state;
    ASSERT_EQ(s.envelopeState.load(), Hold);
    s.envelopeState.store(Closed);
    p.settings.softgate = 125;
    Stereo in(64, 0.25f), out(64);
    p.instance.run(p.settings, p.sync, in, out, 0, 64);
    // The gain was still 1.0 when the state was overwritten, and the whole block is played with
    // it; the floor arrives only after the last frame.
    for (float v : out.left)
        EXPECT_EQ(v, 0.25f);
    EXPECT_EQ(s.gateGain.load(), 0.125f);
    EXPECT_EQ(s.envelopeState.load(), Closed);
}

TEST(Envelope, AnEventDuringHoldRestartsTheCountdown) {
    EnvelopeProbe p;
    p.settings.hold = 10;
    p.triggerNow();
    p.steps(100);
    // The first of the 100 steps sets 441 and the other 99 count down, giving 342.
    EXPECT_EQ(p.instance.state->holdCountdown.load(), 441 - 99);
    p.triggerNow();
    const EnvelopeProbe::Step s = p.step();
    EXPECT_EQ(s.state, Hold);
    // The new event sets the countdown to the full length again; it is not added to the 342 that
    // were left.
    EXPECT_EQ(s.holdCountdown, 441);
    EXPECT_EQ(s.gain, 1.0f);
}

TEST(Envelope, ANegativeHoldCountsDownWithoutOverflow) {
    EnvelopeProbe p;
    GateEngineState& s = *p.instance.state;
    s.envelopeState.store(Hold);
    s.gateGain.store(1.0f);
    s.holdCountdown.store(INT32_MIN + 2);
    // The countdown stops at INT32_MIN, since one more decrement would overflow a signed integer.
    // A count that is already negative does not end Hold; only the step from 0 to -1 does, so this
    // gate stays open.
    const auto steps = p.steps(5);
    EXPECT_EQ(steps[0].holdCountdown, INT32_MIN + 1);
    for (std::size_t i = 1; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].holdCountdown, INT32_MIN);
        EXPECT_EQ(steps[i].state, Hold);
        EXPECT_EQ(steps[i].gain, 1.0f);
    }
}
