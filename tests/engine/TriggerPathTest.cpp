// The trigger path: threshold test, band-pass filters, recovery of the
// filter from non-finite input, trigger sources and the sync channels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/engine/GateRig.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Largest |sample| over the last `tail` frames of the left channel.
float tailAmplitude(const Stereo& s, std::size_t tail) {
    float peak = 0;
    for (std::size_t i = s.frames() - tail; i < s.frames(); ++i)
        peak = std::max(peak, std::fabs(s.left[i]));
    return peak;
}

bool anyOpen(const Stereo& out, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
        if (out.right[i] != 0.0f)
            return true;
    return false;
}

}  // namespace

TEST(TriggerPath, OnlyAPeakStrictlyAboveTheThresholdFires) {
    // Right channel: a constant 0.25 that never fires on its own and shows
    // the gain; left: one trigger sample at frame 10.
    const float T = 0.5f;
    struct Row {
        float left, right;
        bool fires;
    };
    const Row rows[] = {
        {T, 0.25f, false},
        {std::nextafter(T, 1.0f), 0.25f, true},
        {-std::nextafter(T, 1.0f), 0.25f, true},  // the magnitude counts
        {-T, 0.25f, false},
        {kNaN, 0.25f, false},
        {0.0f, -0.75f, true},  // the right channel alone opens the gate for both
        {kNaN, 0.75f, true},   // a NaN channel does not hide the other
    };
    for (const Row& r : rows) {
        Instance g;
        SyncMatrix sync{};
        BlockSettings s = plainSettings();
        s.thresholdAmplitude = T;
        s.hold = 1;
        Stereo in(64, 0.0f);
        for (float& v : in.right)
            v = 0.25f;
        in.left[10] = r.left;
        in.right[10] = r.right;
        const Stereo out = g.runAll(s, sync, in, 64);
        EXPECT_EQ(out.right[9], 0.0f);
        EXPECT_EQ(out.right[11] == 0.25f, r.fires) << r.left << ", " << r.right;
        EXPECT_EQ(sync.flag[0][0].load(), r.fires ? 1 : 0) << r.left << ", " << r.right;
        if (r.fires && r.left == 0.0f) {
            EXPECT_EQ(out.left[11], 0.0f) << "silent left stays silent";
        }
    }
}

TEST(TriggerPath, FiltersPassTheirCentreAtUnityAndAttenuateElsewhere) {
    struct Row {
        float filter, rate;
        double frequency;
        float gain;
        float tolerance;
    };
    const Row rows[] = {
        {1, 44100, 14000, 1.0f, 0.01f},    {2, 44100, 900, 1.0f, 0.01f},     {3, 44100, 50, 1.0f, 0.01f},
        {4, 44100, 1000, 1.0f, 0.01f},     {2, 96000, 900, 1.0f, 0.01f},     {3, 192000, 50, 1.0f, 0.01f},
        {3, 44100, 1000, 0.042f, 0.002f},                                     // -27.6 dB
        {1, 44100, 50, 0.00251f, 0.0003f},                                    // about -52 dB
        {2, 44100, 1000, 0.93f, 0.01f},    {9.5f, 44100, 1000, 1.0f, 0.01f},  // 4 and up: 1 kHz, Q 0.01
    };
    for (const Row& r : rows) {
        Instance g;
        SyncMatrix sync{};
        BlockSettings s = plainSettings();
        s.listen = true;  // the output is the trigger signal
        s.triggerFilter = r.filter;
        s.sampleRate = r.rate;
        const Stereo out = g.runAll(s, sync, sine(std::size_t(r.rate), r.frequency, r.rate), 512);
        EXPECT_NEAR(tailAmplitude(out, std::size_t(r.rate / 10)), r.gain, r.tolerance)
            << "filter " << r.filter << " at " << r.rate << " Hz, " << r.frequency << " Hz sine";
    }
}

TEST(TriggerPath, WithoutFilterTheTriggerIsTheInputUndelayed) {
    for (float filter : {0.0f, 0.9f, -1.0f, -7.0f, kNaN}) {
        Instance g;
        SyncMatrix sync{};
        BlockSettings s = plainSettings();
        s.listen = true;
        s.triggerFilter = filter;
        s.lookAhead = 10;
        const Stereo in = drumSignal(20000, 44100, 3);
        const Stereo out = g.runAll(s, sync, in, 441);
        EXPECT_EQ(out.left, in.left) << "filter " << filter;
        EXPECT_EQ(out.right, in.right) << "filter " << filter;
        // the memory holds the raw input, for a filter switched on later
        const float* m = g.state->triggerFilterState;
        EXPECT_EQ(m[leftY1], in.left.back());
        EXPECT_EQ(m[leftX2], in.left[in.frames() - 2]);
        EXPECT_EQ(m[rightY2], in.right[in.frames() - 2]);
    }
}

TEST(TriggerPath, FilterRecoversFromNonFiniteInput) {
    // One bad sample reaches the filter; after it has passed, the gate fires
    // again on the next hit. (A NaN or infinity kept in the recurrence's
    // memory would silence the trigger for ever.)
    for (float bad : {kNaN, kInf, -kInf}) {
        Instance g;
        SyncMatrix sync{};
        BlockSettings s = plainSettings();
        s.triggerFilter = 2;
        s.thresholdAmplitude = 0.1f;
        s.hold = 5;
        Stereo in = sine(20000, 900, 44100, 0.5f);
        for (std::size_t i = 2000; i < 10000; ++i)
            in.left[i] = in.right[i] = 0.0f;
        in.left[2500] = bad;
        const Stereo out = g.runAll(s, sync, in, 512);
        EXPECT_TRUE(anyOpen(out, 0, 2000));
        // the audio itself is not cleaned: the releasing gate passes the bad sample
        if (std::isnan(bad)) {
            EXPECT_TRUE(std::isnan(out.left[2500]));
        } else {
            EXPECT_EQ(out.left[2500], bad);
        }
        EXPECT_FALSE(anyOpen(out, 4000, 10000)) << "silence closes the gate";
        EXPECT_TRUE(anyOpen(out, 10000, 11000)) << "the gate fires again after " << bad;
        for (float m : g.state->triggerFilterState)
            EXPECT_TRUE(std::isfinite(m));
    }
}

TEST(TriggerPath, ANonFiniteChannelRestartsAloneAndOnlyAtBlockEnd) {
    Instance g;
    SyncMatrix sync{};
    BlockSettings s = plainSettings();
    s.triggerFilter = 3;
    Stereo in = sine(300, 50, 44100, 0.5f);
    in.left[100] = kNaN;
    Stereo out(300);
    g.run(s, sync, in, out, 0, 300);
    const float* m = g.state->triggerFilterState;
    for (int k : {leftX1, leftX2, leftY1, leftY2})
        EXPECT_EQ(m[k], 0.0f);
    EXPECT_NE(m[rightY1], 0.0f) << "the finite right channel carries on";

    // within the block the recurrence follows its formula: NaN from the bad
    // sample on (listen shows the trigger signal)
    Instance h;
    s.listen = true;
    h.run(s, sync, in, out, 0, 300);
    EXPECT_TRUE(std::isnan(out.left[100]));
    EXPECT_TRUE(std::isnan(out.left[299]));
    EXPECT_FALSE(std::isnan(out.right[299]));
}

TEST(TriggerPath, AGateListeningToAnotherTakesOneEventPerBlockOfItsSender) {
    // Gate 0 fires on every sample of its block; gate 1 listens to it.
    SyncMatrix sync{};
    Instance sender, listener;
    BlockSettings s0 = plainSettings();
    s0.highestUsedGate = 1;
    BlockSettings s1 = s0;
    s1.gateNumber = 1;
    s1.triggerSource = 0;
    s1.thresholdAmplitude = 10;  // never fires itself
    s1.release = 0.1f;           // Y = 4.41: closes within a few samples
    const Stereo loud(256, 0.9f);
    const Stereo quiet(256, 0.25f);
    Stereo out0(256), out1(256);
    for (int block = 0; block < 2; ++block) {
        sender.run(s0, sync, loud, out0, 0, 256);
        EXPECT_EQ(sync.flag[0][1].load(), 1);
        listener.run(s1, sync, quiet, out1, 0, 256);
        EXPECT_EQ(sync.flag[0][1].load(), 0) << "consumed by the listener";
        EXPECT_EQ(out1.left[0], 0.25f) << "the event lands on the first sample";
        EXPECT_EQ(out1.left[255], 0.0f) << "no second event in the block";
    }
    EXPECT_EQ(sync.flag[0][0].load(), 1) << "the own column is marked too and stays";
}

TEST(TriggerPath, SendsReachTheColumnsUpToTheHighestUsedGate) {
    struct Row {
        float gate;
        std::int32_t highest;
        int row, columns;
    };
    const Row rows[] = {
        {0, 0, 0, 1},   {3, 5, 3, 6},          {15, 15, 15, 16}, {2, 40, 2, 16},
        {2, -3, 2, 1},  {2, INT32_MAX, 2, 16}, {20, 4, 16, 5},  // 16 and up: the sink row, read by no gate
        {-2, 4, 16, 5}, {kNaN, 4, 16, 5},      {kInf, 4, 16, 5}, {1e9f, 15, 16, 16},
    };
    for (const Row& r : rows) {
        SyncMatrix sync{};
        Instance g;
        BlockSettings s = plainSettings();
        s.gateNumber = r.gate;
        s.triggerSource = r.gate;
        s.highestUsedGate = r.highest;
        g.runAll(s, sync, Stereo(4, 0.9f), 4);
        for (int row = 0; row < kSyncRows; ++row)
            for (int col = 0; col < kSyncGates; ++col)
                EXPECT_EQ(sync.flag[row][col].load(), row == r.row && col < r.columns ? 1 : 0)
                    << "gate " << r.gate << " highest " << r.highest << " at [" << row << "][" << col << "]";
    }
}

TEST(TriggerPath, TheSourceDecidesWhichEventsOpenTheGate) {
    // A flag left for gate 2 in row 5; the gate's own input fires on frame 0.
    struct Row {
        float gate, source;
        bool opensOnOwnTrigger, consumesFlag, floor;
    };
    const Row rows[] = {
        {2, 2, true, false, false},                                    // internal
        {2, 2.7f, true, false, false},                                 // truncated to the own number
        {2, 5, false, true, false},                                    // listening to gate 5
        {2, 9, false, false, false},                                   // a gate that sent nothing
        {2, 16, false, false, true},                                   // "-----": the floor
        {20, 5, true, false, false},                                   // 16 and up: always the own trigger
        {-1, 5, true, false, false},    {2, 40, false, false, false},  // outside the table: nobody can send
        {2, -3, false, false, false},   {2, kNaN, false, false, false},
        {2, kInf, false, false, false}, {20, 16, false, false, true},
    };
    for (const Row& r : rows) {
        SyncMatrix sync{};
        sync.flag[5][2].store(1);
        Instance g;
        BlockSettings s = plainSettings();
        s.gateNumber = r.gate;
        s.triggerSource = r.source;
        s.highestUsedGate = 15;
        s.softgate = 125;
        s.hold = 10;
        Stereo in(100, 0.25f);
        in.left[0] = 0.9f;  // fires
        // in blocks of 50: a new gate is closed at gain 0 and takes the floor at
        // the end of its first block
        const Stereo out = g.runAll(s, sync, in, 50);
        const bool open = out.right[60] == 0.25f;
        EXPECT_EQ(open, r.opensOnOwnTrigger || r.consumesFlag) << r.gate << " <- " << r.source;
        EXPECT_EQ(sync.flag[5][2].load(), r.consumesFlag ? 0 : 1) << r.gate << " <- " << r.source;
        if (!open) {
            EXPECT_EQ(out.right[60], 0.25f * 0.125f) << "at the floor: " << r.gate << " <- " << r.source;
        }
        EXPECT_EQ(g.state->envelopeState.load(), r.floor ? Closed : open ? Hold : Closed);
    }
}

TEST(TriggerPath, AGateWithoutSourceStillDrivesItsListeners) {
    SyncMatrix sync{};
    Instance sender, listener;
    BlockSettings s0 = plainSettings();
    s0.triggerSource = 16;
    s0.highestUsedGate = 1;
    BlockSettings s1 = s0;
    s1.gateNumber = 1;
    s1.triggerSource = 0;
    s1.thresholdAmplitude = 10;
    s1.hold = 100;
    const Stereo in(64, 0.9f);
    const Stereo out0 = sender.runAll(s0, sync, in, 64);
    EXPECT_EQ(out0.left[10], 0.0f) << "the sender's own output is at the floor";
    const Stereo out1 = listener.runAll(s1, sync, in, 64);
    EXPECT_EQ(out1.left[10], 0.9f);
}
