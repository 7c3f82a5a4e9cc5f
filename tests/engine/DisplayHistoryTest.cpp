// The display history: the column rule, the extremes and the gain ring.
#include <gtest/gtest.h>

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

    // an editor clear lands between blocks: only new extremes come back
    for (int p = 0; p < peakCount; ++p)
        g.state->viewPeaks.value[p].store(0.0f);
    Stereo quiet(10);
    quiet.left[3] = 0.0625f;
    Stereo out2(10);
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
