// The display history: the column rule, the extremes and the gain ring.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/engine/GateRig.h"

namespace {

float column(const GateEngineState& s, int ring, int index) { return s.gateHistory[ring][index].load(); }

}  // namespace

TEST(DisplayHistory, ColumnsCover441SamplesEndingWithTheStoringOne) {
    // The count is tested before it grows: the first column of a new effect
    // spans 442 samples, every later one 441.
    struct Row {
        std::size_t spikeAt;
        int column;
    };
    const Row rows[] = {{0, 0}, {441, 0}, {442, 1}, {882, 1}, {883, 2}, {1323, 2}, {1324, 3}};
    for (const Row& r : rows) {
        for (std::int32_t block : {2000, 1, 441, 443}) {
            Instance g;
            SyncMatrix sync{};
            BlockSettings s = plainSettings();
            s.thresholdAmplitude = 10;
            Stereo in(1324 + 441);
            in.left[r.spikeAt] = 0.75f;
            in.right[r.spikeAt] = -0.5f;
            g.runAll(s, sync, in, block);
            for (int c = 0; c < 4; ++c) {
                EXPECT_EQ(column(*g.state, historyAudioMax, c), c == r.column ? 0.75f : 0.0f)
                    << "spike " << r.spikeAt << ", blocks of " << block << ", column " << c;
                EXPECT_EQ(column(*g.state, historyAudioMin, c), c == r.column ? -0.5f : 0.0f);
                EXPECT_EQ(column(*g.state, historyTriggerMax, c), c == r.column ? 0.75f : 0.0f);
            }
            EXPECT_EQ(g.state->historyIndex.load(), 4);
            EXPECT_EQ(g.state->columnSampleCount.load(), 1);
        }
    }
}

TEST(DisplayHistory, CountAndIndexAtTheColumnBoundary) {
    Instance g;
    SyncMatrix sync{};
    Stereo in(442), out(442);
    g.run(plainSettings(), sync, in, out, 0, 441);
    EXPECT_EQ(g.state->historyIndex.load(), 0);
    EXPECT_EQ(g.state->columnSampleCount.load(), 441);
    g.run(plainSettings(), sync, in, out, 441, 1);
    EXPECT_EQ(g.state->historyIndex.load(), 1);
    EXPECT_EQ(g.state->columnSampleCount.load(), 1);
}

TEST(DisplayHistory, AudioExtremesAreTakenBeforeTheGainAndAfterTheDelay) {
    // A constant 0.5 behind a closed gate: the audio records show 0.5 once
    // the delayed signal has arrived, the minimum stays 0.0.
    Instance g;
    SyncMatrix sync{};
    BlockSettings s = plainSettings();
    s.thresholdAmplitude = 10;  // never opens
    s.lookAhead = 10;           // 441 frames: the first column has 1 delayed sample
    const Stereo out = g.runAll(s, sync, Stereo(442 + 441 * 3, 0.5f), 512);
    EXPECT_EQ(out.left[1000], 0.0f);
    EXPECT_EQ(column(*g.state, historyAudioMax, 0), 0.5f);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(column(*g.state, historyAudioMax, c), 0.5f);
        EXPECT_EQ(column(*g.state, historyAudioMin, c), 0.0f);
        EXPECT_EQ(column(*g.state, historyTriggerMax, c), 0.5f);
        EXPECT_EQ(column(*g.state, historyGain, c), 0.0f);
    }
}

TEST(DisplayHistory, SilenceRecordsZeroWithoutFilterAndTheOffsetWithOne) {
    for (float filter : {0.0f, 2.0f}) {
        Instance g;
        SyncMatrix sync{};
        BlockSettings s = plainSettings();
        s.triggerFilter = filter;
        g.runAll(s, sync, Stereo(2000), 300);
        const GateEngineState& st = *g.state;
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(column(st, historyAudioMax, c), 0.0f);
            EXPECT_EQ(column(st, historyAudioMin, c), 0.0f);
            EXPECT_EQ(column(st, historyTriggerMin, c), 0.0f);
            if (filter == 0) {
                EXPECT_EQ(column(st, historyTriggerMax, c), 0.0f);
            } else {
                EXPECT_TRUE(column(st, historyTriggerMax, c) > 0 && column(st, historyTriggerMax, c) < 1e-9f);
            }
        }
    }
}

TEST(DisplayHistory, TheRingWrapsAfter244Columns) {
    Instance g;
    SyncMatrix sync{};
    BlockSettings s = plainSettings();
    s.thresholdAmplitude = 10;
    // column c (from the second on) carries an audio maximum of c / 1000
    const int columns = 300;
    Stereo in(442 + 441 * std::size_t(columns - 1));
    for (int c = 1; c < columns; ++c)
        in.left[442 + 441 * std::size_t(c - 1) + 7] = float(c) / 1000.0f;
    g.runAll(s, sync, in, 4096);
    EXPECT_EQ(g.state->historyIndex.load(), columns % 244);
    for (int k = 0; k < 244; ++k) {
        // positions below historyIndex hold the second lap's columns
        const int c = k < columns % 244 ? k + 244 : k;
        EXPECT_EQ(column(*g.state, historyAudioMax, k), float(c) / 1000.0f) << "position " << k;
    }
}

TEST(DisplayHistory, ViewPeaksGrowUntilClearedColumnPeaksRestartPerColumn) {
    Instance g;
    SyncMatrix sync{};
    BlockSettings s = plainSettings();
    s.thresholdAmplitude = 10;
    Stereo in(1000);
    in.left[100] = 0.25f;
    in.right[200] = -0.125f;
    Stereo out(1000);
    g.run(s, sync, in, out, 0, 1000);
    const PeakSet& view = g.state->viewPeaks;
    const ColumnPeaks& col = g.state->columnPeaks;
    EXPECT_EQ(view.value[peakAudioMaxLeft].load(), 0.25f);
    EXPECT_EQ(view.value[peakAudioMinRight].load(), -0.125f);
    EXPECT_EQ(view.value[peakTriggerMaxLeft].load(), 0.25f);
    EXPECT_EQ(view.value[peakTriggerMinRight].load(), -0.125f);
    EXPECT_EQ(view.value[peakAudioMinLeft].load(), 0.0f);
    EXPECT_EQ(view.value[peakAudioMaxRight].load(), 0.0f);
    for (int p = 0; p < peakCount; ++p)
        EXPECT_EQ(col.at(p), 0.0f) << "the spikes lie in a stored column";

    // an editor clear lands between blocks: only new extremes come back,
    // also after silent blocks that leave the cleared words as they are
    clearViewPeaks(*g.state);
    Stereo silence(10), quiet(10);
    quiet.left[3] = 0.0625f;
    Stereo out2(10);
    for (std::int32_t frames : {10, 1})
        g.run(s, sync, silence, out2, 0, frames);
    g.run(s, sync, quiet, out2, 0, 10);
    EXPECT_EQ(view.value[peakAudioMaxLeft].load(), 0.0625f);
    EXPECT_EQ(view.value[peakAudioMinRight].load(), 0.0f);
    EXPECT_EQ(col.at(peakAudioMaxLeft), 0.0625f);
}

TEST(DisplayHistory, TheGainRingShowsTheFloorUnderForcedFloor) {
    for (bool listen : {false, true}) {
        Instance g;
        SyncMatrix sync{};
        BlockSettings s = plainSettings();
        s.softgate = 375;
        s.listen = listen;
        if (!listen)
            s.triggerSource = 16;
        g.runAll(s, sync, drumSignal(5000, 44100, 5), 512);
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ(column(*g.state, historyGain, c), 0.375f) << "listen " << listen;
    }
}

// An extreme that ends at zero keeps the sign of the first zero in frame
// order, wherever that zero lies in the block: on its first frame (as in
// silence), on a later odd or even frame, with zeros of the other sign
// after it. The extremes start beyond zero (as an outside write may leave
// them), so that a zero is taken and its sign shows; blocks long enough
// for the vector loop and a short one. Left holds values <= 0 (its maximum
// is a zero), right values >= 0 (its minimum is one).
TEST(DisplayHistory, AZeroExtremeKeepsTheSignOfTheFirstZero) {
    struct Case {
        const char* name;
        std::int32_t firstZero;  // frame of the first zero
        float sign;              // its sign: -0.0f or 0.0f
    };
    const Case cases[] = {
        {"first frame, -0", 0, -0.0f}, {"first frame, +0", 0, 0.0f}, {"odd frame, -0", 1, -0.0f},
        {"odd frame, +0", 5, 0.0f},    {"even frame, -0", 6, -0.0f}, {"last frame, +0", 15, 0.0f},
    };
    for (const Case& c : cases) {
        for (std::int32_t frames : {16, 20, 5}) {
            if (c.firstZero >= frames)
                continue;
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(frames) + " frames");
            Instance g;
            SyncMatrix sync{};
            BlockSettings s = plainSettings();
            s.thresholdAmplitude = 10;
            for (int p = 0; p < peakCount; ++p) {
                const float beyond = p % 2 == 0 ? -0.25f : 0.25f;
                g.state->viewPeaks.value[p].store(beyond);
                g.state->columnPeaks.set(p, beyond);
            }
            announceViewPeaksWrite(*g.state);
            const std::size_t n = std::size_t(frames);
            Stereo in(n);
            for (std::int32_t i = 0; i < frames; ++i) {
                // after the first zero, zeros of both signs, the other sign first
                const bool zero = i >= c.firstZero && (i - c.firstZero) % 3 != 2;
                const float later = (i - c.firstZero) % 2 == 1 ? -c.sign : c.sign;
                const float z = i == c.firstZero ? c.sign : later;
                in.left[std::size_t(i)] = zero ? z : -0.5f;
                in.right[std::size_t(i)] = zero ? z : 0.5f;
            }
            Stereo out(n);
            g.run(s, sync, in, out, 0, frames);
            for (int p : {peakAudioMaxLeft, peakTriggerMaxLeft, peakAudioMinRight, peakTriggerMinRight}) {
                const float view = g.state->viewPeaks.value[p].load();
                const float column = g.state->columnPeaks.at(p);
                EXPECT_EQ(view, 0.0f) << "position " << p;
                EXPECT_EQ(std::signbit(view), std::signbit(c.sign)) << "view, position " << p;
                EXPECT_EQ(std::signbit(column), std::signbit(c.sign)) << "column, position " << p;
            }
        }
    }
}
