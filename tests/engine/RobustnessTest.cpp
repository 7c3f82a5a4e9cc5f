// Working values and state far outside what the editor produces: every
// block must stay defined (no conversion out of range, no overflow, no
// index outside the delay ring, the history ring or the sync matrix) and
// still compute what the reference computes. Meant to run under the
// address and undefined-behaviour sanitizers as well.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "tests/engine/GateRig.h"
#include "tests/engine/ReferenceGate.h"

namespace {

// Pushes drum signals block by block through an engine instance and judges samples, state words
// and sync flags afterwards. The first test pairs the engine with a reference that has its own
// state and sync matrix, so the two can only agree by computing the same thing. The second plants
// bad state words before the first block, and the third measures an instance that has seen bad
// settings against a new one. State carries over from block to block, so the order of blocks
// matters and a comparison is only valid when both sides get the same frames in the same order.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// A SyncMatrix with guard words on both sides.
struct GuardedSync {
    std::uint16_t before[64];
    SyncMatrix sync{};
    std::uint16_t after[64];

    GuardedSync() {
        for (auto& w : before)
            w = 0xA5A5;
        for (auto& w : after)
            w = 0x5A5A;
    }
    // Reads the guards back after the run. A write that misses the matrix by a little lands in one
    // of them, and this shows even in a build without sanitizers.
    bool guardsIntact() const {
        for (auto w : before)
            if (w != 0xA5A5)
                return false;
        for (auto w : after)
            if (w != 0x5A5A)
                return false;
        return true;
    }
};

// Equal bits, or both NaN (payloads may differ where both operands are NaN).
bool same(float a, float b) {
    // Comparing the copied bits is stricter than ==: 0.0f and -0.0f differ here (0x00000000
    // against 0x80000000). The isnan test is needed because two NaNs may carry different bits.
    std::uint32_t x, y;
    std::memcpy(&x, &a, 4);
    std::memcpy(&y, &b, 4);
    return x == y || (std::isnan(a) && std::isnan(b));
}

struct Case {
    // Used as the trace text in checkCase, so a failure names the case it came from.
    std::string name;
    // Applied on top of checkCase's base settings; fields it leaves alone keep ordinary values.
    std::function<void(BlockSettings&)> change;
};

std::vector<Case> cases() {
    std::vector<Case> all;
    // Captures the local list by reference, so it may only be used inside this function. The
    // stored lambdas take their value by copy, because they run long after the loop variable is
    // gone.
    auto add = [&all](std::string name, std::function<void(BlockSettings&)> f) { all.push_back({name, f}); };
    const float big = 1e30f;
    for (float v : {kNaN, kInf, -kInf, -1.0f, 0.0f, big}) {
        const std::string n = std::to_string(v);
        add("threshold " + n, [v](BlockSettings& s) { s.thresholdAmplitude = v; });
        add("attack " + n, [v](BlockSettings& s) { s.attack = v; });
        add("hold " + n, [v](BlockSettings& s) { s.hold = v; });
        // Negating adds values the list lacks, such as -0.0 from 0.0 and -1e30 from big. The name
        // simply gains a minus sign, so "hold --1.000000" is a hold of +1.
        add("hold -" + n, [v](BlockSettings& s) { s.hold = -v; });
        add("release " + n, [v](BlockSettings& s) { s.release = v; });
        add("softgate " + n, [v](BlockSettings& s) { s.softgate = v; });
        add("softgate 1500 with " + n + " release", [v](BlockSettings& s) { s.softgate = 1500, s.release = v; });
        add("curve " + n, [v](BlockSettings& s) { s.releaseCurve = v; });
        add("source " + n, [v](BlockSettings& s) { s.triggerSource = v; });
        add("gate " + n, [v](BlockSettings& s) { s.gateNumber = v; });
        add("filter " + n, [v](BlockSettings& s) { s.triggerFilter = v; });
        add("filter -" + n, [v](BlockSettings& s) { s.triggerFilter = -v; });
        // Filter 2 is switched on as well, so that the odd rate meets an active filter.
        add("rate " + n, [v](BlockSettings& s) { s.sampleRate = v, s.triggerFilter = 2; });
        add("rate -" + n + " with look-ahead", [v](BlockSettings& s) { s.sampleRate = -v, s.lookAhead = 10; });
    }
    // Values around the truncation edges: -0.5 truncates to 0 and 16.9 to 16. 2147483648 is 2^31,
    // one more than an int32 holds, so converting it unchecked would be undefined.
    for (float v : {-0.5f, 16.9f, 17.0f, 127.0f, 2147483648.0f})
        add("source and gate " + std::to_string(v), [v](BlockSettings& s) { s.triggerSource = v, s.gateNumber = v; });
    // 4294967295 is the largest uint32, where adding 1 wraps to 0.
    for (std::uint32_t la : {1u, 2047u, 2048u, 123456789u, 4294967295u})
        add("look-ahead " + std::to_string(la), [la](BlockSettings& s) { s.lookAhead = la; });
    // With INT32_MAX, computing a column count as highest + 1 in int32 would overflow.
    for (std::int32_t h : {-5, 16, 1000, INT32_MAX, INT32_MIN})
        add("highest used gate " + std::to_string(h), [h](BlockSettings& s) { s.highestUsedGate = h; });
    add("tiny rate, every filter type", [](BlockSettings& s) { s.sampleRate = 1e-30f, s.triggerFilter = 4; });
    add("enormous rate", [](BlockSettings& s) { s.sampleRate = 3.4e38f, s.lookAhead = 4294967295u; });
    add("everything at once", [](BlockSettings& s) {
        s.thresholdAmplitude = -kInf, s.attack = kNaN, s.hold = -1e30f, s.release = -0.0f, s.softgate = kInf;
        s.releaseCurve = kNaN, s.triggerSource = -kInf, s.gateNumber = kNaN, s.triggerFilter = kInf;
        s.sampleRate = 0, s.lookAhead = 4294967295u, s.highestUsedGate = INT32_MIN, s.listen = true;
    });
    return all;
}

// Called after each block, so a failure names the first block that left a range. The sample count
// may equal its limit because it is a count, while the two indices must stay below theirs.
void expectInRange(const GateEngineState& s, const std::string& where) {
    EXPECT_GE(s.historyIndex.load(), 0) << where;
    EXPECT_LT(s.historyIndex.load(), kHistoryColumns) << where;
    EXPECT_GE(s.columnSampleCount.load(), 0) << where;
    EXPECT_LE(s.columnSampleCount.load(), kColumnSamples) << where;
    EXPECT_GE(s.delayIndex, 0) << where;
    EXPECT_LT(s.delayIndex, kDelayRingFrames) << where;
    EXPECT_LE(s.envelopeState.load(), Closed) << where;
}

void checkCase(const Case& c) {
    SCOPED_TRACE(c.name);
    const Stereo in = drumSignal(30000, 44100, 31);
    Stereo out(in.frames()), outRef(in.frames());
    Instance g;
    auto ref = std::make_unique<RefState>();
    GuardedSync guarded;
    RefSync rsync;
    BlockSettings s = programSettings(1, 3);
    // Set before the case's change, so that the cases about the highest used gate can override it.
    s.highestUsedGate = 15;
    c.change(s);
    // Mixes empty, single-frame and large blocks. One cycle is 5089 frames, so 30000 frames take
    // five cycles, then 512, 1, 0 and 443, and a last block cut from 4096 to 3599.
    const std::int32_t sizes[] = {512, 1, 0, 443, 4096, 37};
    std::size_t done = 0;
    // Counts blocks separately from frames: an empty block leaves done unchanged, and only the
    // growing b moves on to the next size.
    for (int b = 0; done < in.frames(); ++b) {
        const std::int32_t n = std::int32_t(std::min<std::size_t>(std::size_t(sizes[b % 6]), in.frames() - done));
        g.run(s, guarded.sync, in, out, done, n);
        // The reference takes plain channel pointers, so they are advanced by hand to the frame
        // where the engine's block began.
        float* i[2] = {const_cast<float*>(in.left.data()) + done, const_cast<float*>(in.right.data()) + done};
        float* o[2] = {outRef.left.data() + done, outRef.right.data() + done};
        refRunBlock(*ref, s, rsync, i, o, n, OutputMode::replace);
        done += std::size_t(n);
        expectInRange(*g.state, "block " + std::to_string(b));
    }
    EXPECT_TRUE(guarded.guardsIntact());
    for (int row = 0; row < kSyncRows; ++row)
        for (int col = 0; col < kSyncGates; ++col) {
            EXPECT_LE(guarded.sync.flag[row][col].load(), 1);
            // Covers the whole matrix, so a flag sent to the wrong cell fails as well as a missing
            // one.
            EXPECT_EQ(guarded.sync.flag[row][col].load(), rsync.flag[row][col]) << row << ", " << col;
        }
    // Mismatches are counted and checked once, so a bad case gives one failure instead of one for
    // each frame.
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < in.frames(); ++i)
        mismatches += !same(out.left[i], outRef.left[i]) || !same(out.right[i], outRef.right[i]);
    EXPECT_EQ(mismatches, 0u);
    // The gain may be NaN here, and EXPECT_EQ would reject NaN even when both sides hold it.
    EXPECT_TRUE(same(g.state->gateGain.load(), ref->gateGain));
    EXPECT_EQ(g.state->holdCountdown.load(), ref->holdCountdown);
    // Holds even for cases with a NaN or infinite filter or rate: nothing non-finite may remain in
    // the memory for later blocks.
    for (int m = 0; m < filterMemoryCount; ++m)
        EXPECT_TRUE(std::isfinite(g.state->triggerFilterState[m])) << "memory " << m;
}

}  // namespace

TEST(Robustness, OddWorkingValuesStayDefinedAndMatchTheReference) {
    for (const Case& c : cases())
        checkCase(c);
}

TEST(Robustness, OutOfRangeStateWordsAreBroughtIntoTheirRings) {
    struct Row {
        std::int32_t historyIndex, columnSampleCount, delayIndex;
        std::uint8_t envelopeState;
        float releasePosition;
    };
    // The INT32 limits catch code that steps a word before checking it, since INT32_MAX + 1
    // overflows. The Release rows pair that state with a non-finite position, so the release has
    // to start from it.
    const Row rows[] = {
        {-1, -5, -1, 7, kNaN},
        {244, 442, 2048, 255, kInf},
        {INT32_MAX, INT32_MAX, INT32_MIN, Release, kNaN},
        {INT32_MIN, INT32_MIN, INT32_MAX, Release, -kInf},
    };
    for (const Row& r : rows) {
        Instance g;
        GuardedSync guarded;
        GateEngineState& s = *g.state;
        s.historyIndex.store(r.historyIndex);
        s.columnSampleCount.store(r.columnSampleCount);
        s.delayIndex = r.delayIndex;
        s.envelopeState.store(r.envelopeState);
        s.releasePosition.store(r.releasePosition);
        // A gain of 1 makes the Release rows start from a fully open gate.
        s.gateGain.store(1.0f);
        const Stereo in = drumSignal(5000, 44100, 32);
        Stereo out(in.frames());
        // 5000 frames make exactly five blocks of 1000, so no block needs cutting. The checks run
        // after each one, which means the first block must already have repaired the planted
        // words.
        for (std::size_t i = 0; i < in.frames(); i += 1000) {
            g.run(programSettings(2), guarded.sync, in, out, i, 1000);
            EXPECT_GE(s.historyIndex.load(), 0);
            EXPECT_LT(s.historyIndex.load(), kHistoryColumns);
            // The lower bound is 1 here, not 0 as in expectInRange, because each of these blocks
            // has frames to count.
            EXPECT_GE(s.columnSampleCount.load(), 1);
            EXPECT_LE(s.columnSampleCount.load(), kColumnSamples);
            EXPECT_GE(s.delayIndex, 0);
            EXPECT_LT(s.delayIndex, kDelayRingFrames);
        }
        EXPECT_TRUE(guarded.guardsIntact());
    }
}

TEST(Robustness, ANonFiniteParameterSilencesTheGateOnlyWhileItLasts) {
    // Twenty blocks with the bad value while the drums play, then the good
    // settings again: from the first good block on, the output is what a
    // fresh instance gives from that point (no look-ahead and no filter, so
    // only the envelope carries over), bit for bit.
    struct Row {
        const char* name;
        std::function<void(BlockSettings&)> spoil;
    };
    const Row rows[] = {
        {"attack NaN", [](BlockSettings& s) { s.attack = kNaN; }},
        {"attack -1e-40, whose step overflows", [](BlockSettings& s) { s.attack = -1e-40f; }},
        {"linear release NaN", [](BlockSettings& s) { s.release = kNaN; }},
        {"logarithmic release NaN", [](BlockSettings& s) { s.release = kNaN, s.releaseCurve = 1; }},
        {"soft release NaN", [](BlockSettings& s) { s.release = kNaN, s.releaseCurve = 2; }},
        {"softgate NaN", [](BlockSettings& s) { s.softgate = kNaN; }},
        {"softgate -inf", [](BlockSettings& s) { s.softgate = -kInf; }},
        {"softgate +inf", [](BlockSettings& s) { s.softgate = kInf; }},
    };
    constexpr std::int32_t kBlock = 512;
    // 20 * 512 = 10240, a whole number of blocks, so the change to good settings falls exactly on
    // a block start.
    constexpr std::size_t kBadFrames = 20 * kBlock;
    const Stereo in = drumSignal(60000, 44100, 41, 8000);
    for (const Row& r : rows) {
        for (int curve : {0, 1, 2}) {
            const std::string name = std::string(r.name) + ", good curve " + std::to_string(curve);
            BlockSettings good = plainSettings();
            good.releaseCurve = float(curve);
            // Copied after the curve is set, so a row that leaves the curve alone is spoilt under
            // the curve being tested. Rows that set their own curve do so for the bad blocks only.
            BlockSettings bad = good;
            r.spoil(bad);
            Instance spoilt, fresh;
            // Separate matrices keep the flags of one instance from influencing the other.
            SyncMatrix sync{}, freshSync{};
            Stereo out(in.frames()), freshOut(in.frames());
            bool reached = false;
            for (std::size_t at = 0; at < in.frames(); at += kBlock) {
                const auto n = std::int32_t(std::min<std::size_t>(kBlock, in.frames() - at));
                spoilt.run(at < kBadFrames ? bad : good, sync, in, out, at, n);
                // The fresh instance starts at frame 10240 and writes at the same offsets, so both
                // outputs can be compared index by index from there.
                if (at >= kBadFrames)
                    fresh.run(good, freshSync, in, freshOut, at, n);
                // Looks for a non-finite output sample during the bad blocks. Without this proof a
                // row whose value never had any effect would pass the comparison below for
                // nothing.
                for (std::size_t i = at; i < at + std::size_t(n) && at < kBadFrames; ++i)
                    reached = reached || !std::isfinite(out.left[i]) || !std::isfinite(out.right[i]);
            }
            EXPECT_TRUE(reached) << name << ": the bad value reached the gain";
            std::size_t differing = 0, nonFinite = 0;
            for (std::size_t i = kBadFrames; i < in.frames(); ++i) {
                differing += !same(out.left[i], freshOut.left[i]) || !same(out.right[i], freshOut.right[i]);
                // Counted apart from the differences because same() accepts NaN against NaN, so
                // two equally broken outputs would otherwise pass.
                nonFinite += !std::isfinite(out.left[i]) || !std::isfinite(out.right[i]);
            }
            EXPECT_EQ(nonFinite, 0u) << name << ": the output is finite again";
            EXPECT_EQ(differing, 0u) << name << ": the gate behaves as a fresh instance's";
            // Equal end states show that the match is not limited to the samples already heard:
            // later blocks would also start from the same envelope state and gain.
            EXPECT_EQ(spoilt.state->envelopeState.load(), fresh.state->envelopeState.load()) << name;
            EXPECT_TRUE(same(spoilt.state->gateGain.load(), fresh.state->gateGain.load())) << name;
        }
    }
}
