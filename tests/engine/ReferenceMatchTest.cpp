// The engine against the plain reference model, bit for bit: outputs and
// every piece of running state after every block, over a table of
// scenarios whose signals open and close the gate many times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "tests/engine/GateRig.h"
#include "tests/engine/ReferenceCompare.h"
#include "tests/engine/ReferenceGate.h"

namespace {

// Before block number `block`: may change the working values and ask for the
// delay line to be cleared (as suspend does).
using Between = std::function<void(int block, BlockSettings&, bool& clear)>;

// One row of the table. blockSizes needs at least one entry above zero, since check takes a
// remainder by its length and advances only by the sizes it lists.
struct Scenario {
    std::string name;
    BlockSettings settings;
    std::vector<std::int32_t> blockSizes;  // used in turn, over and over
    OutputMode mode = OutputMode::replace;
    Between between = nullptr;
    bool gates = true;                             // the signal must open and close the envelope
    std::function<void(Stereo&)> spoil = nullptr;  // puts NaN and infinite samples into the input
};

// One instance in a shared process, for the sync scenarios.
struct Member {
    // Engine and reference read the same input but keep separate state and outputs, so neither can
    // influence the other.
    std::unique_ptr<Instance> engine = std::make_unique<Instance>();
    std::unique_ptr<RefState> reference = std::make_unique<RefState>();
    BlockSettings settings;
    Stereo in, outEngine, outReference;
};

// A signal seed of its own for each scenario name (FNV-1a).
std::uint32_t seedFor(const std::string& name) {
    // The seed depends on the name alone: adding or moving scenarios leaves the other signals as
    // they were, while renaming one changes its signal.
    std::uint32_t h = 2166136261u;
    for (char ch : name)
        h = (h ^ std::uint8_t(ch)) * 16777619u;
    return h;
}

// Runs the same frames through both sides, the engine first. Each has its own sync flags, so flags
// the engine consumes are still there for the reference.
void runBlockBoth(Member& m, const BlockSettings& s, SyncMatrix& sync, RefSync& rsync, std::size_t first,
                  std::int32_t n, OutputMode mode) {
    m.engine->run(s, sync, m.in, m.outEngine, first, n, mode);
    float* in[2] = {m.in.left.data() + first, m.in.right.data() + first};
    float* out[2] = {m.outReference.left.data() + first, m.outReference.right.data() + first};
    refRunBlock(*m.reference, s, rsync, in, out, n, mode);
}

// Plays one scenario block by block and stops at the first block whose states differ, so the
// message points near the cause and not at a later effect.
void check(const Scenario& sc) {
    SCOPED_TRACE(sc.name);
    Member m;
    // Long silences outlast the scenario's own hold and release.
    const float envelopeMs = std::isfinite(sc.settings.hold + sc.settings.release)
                                 ? std::clamp(sc.settings.hold + sc.settings.release, 0.0f, 2000.0f)
                                 : 0.0f;
    // A hold and release of 200 ms together give silences of about 11820 frames. The clamp above
    // keeps negative, huge or non-finite times from reaching this conversion.
    const std::size_t longGap = std::size_t(envelopeMs * 44.1f) + 3000;
    // A rate that is zero, negative, NaN or 400000 and above is replaced for generating the signal
    // only; the gate still gets the scenario's own value.
    const float rate = sc.settings.sampleRate > 0 && sc.settings.sampleRate < 400000 ? sc.settings.sampleRate : 44100;
    // The length scales with the rate, so 300000 frames at 44100 become 600000 at 88200. Scenarios
    // with long envelopes get room for 25 long gaps instead.
    const std::size_t frames = std::max(std::size_t(300000.0 * rate / 44100.0), 25 * longGap);
    m.in = drumSignal(frames, rate, seedFor(sc.name), longGap);
    if (sc.spoil)
        sc.spoil(m.in);
    // accumulating blocks add to what the outputs already hold
    m.outEngine = sc.mode == OutputMode::accumulate ? drumSignal(frames, rate, 99) : Stereo(frames);
    // Both outputs start with the same content, which matters when accumulating, because each side
    // adds to what it finds there.
    m.outReference = m.outEngine;
    SyncMatrix sync{};
    RefSync rsync;

    std::size_t done = 0;
    for (int block = 0; done < m.in.frames(); ++block) {
        // Each block starts from a fresh copy, so what `between` changes lasts for one block
        // unless it sets it again.
        BlockSettings s = sc.settings;
        bool clear = false;
        if (sc.between)
            sc.between(block, s, clear);
        // Both delay lines are cleared before the block runs; clearing just one would show up as a
        // difference in the ring.
        if (clear) {
            clearDelayLine(*m.engine->state);
            refClearDelayLine(*m.reference);
        }
        // The last block is cut to the frames that remain. A listed size of 0 runs an empty block
        // and leaves `done` where it was.
        const std::int32_t n = std::int32_t(std::min<std::size_t>(
            std::size_t(sc.blockSizes[std::size_t(block) % sc.blockSizes.size()]), m.in.frames() - done));
        runBlockBoth(m, s, sync, rsync, done, n, sc.mode);
        done += std::size_t(n);
        const bool last = done == m.in.frames();
        // The large rings are compared on every 64th block and on the last one; the other blocks
        // compare the running fields and the sync flags.
        const std::string d = stateDifference(*m.engine->state, *m.reference, sync, rsync, last || block % 64 == 0);
        if (!d.empty()) {
            ADD_FAILURE() << "after block " << block << " (frames " << done << "): " << d;
            return;
        }
    }
    EXPECT_EQ(outputDifference(m.outEngine, m.outReference), "");
    if (sc.gates) {
        // Two gates that stayed shut would also agree, so these counts make sure the comparison
        // covered real attacks and releases.
        EXPECT_GE(m.reference->opens, 8) << "the signal should open the gate many times";
        EXPECT_GE(m.reference->closings, 4) << "the signal should let the gate close many times";
    }
}

// GoogleTest finds this by argument-dependent lookup and prints the name for a parameter instead
// of its raw bytes. It must stay in the namespace of Scenario.
void PrintTo(const Scenario& sc, std::ostream* os) { *os << sc.name; }

Scenario with(std::string name, BlockSettings s, std::vector<std::int32_t> sizes = {512}) {
    Scenario sc;
    sc.name = std::move(name);
    sc.settings = s;
    sc.blockSizes = std::move(sizes);
    return sc;
}

std::vector<Scenario> scenarios() {
    std::vector<Scenario> all;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    for (int p = 0; p < 9; ++p)
        all.push_back(with("program " + std::to_string(p), programSettings(p)));

    // In the reference -1 selects no filter, like 0, and 2.5 is truncated to filter 2, so the
    // engine must treat such values the same way.
    for (float filter : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, -1.0f, 2.5f}) {
        BlockSettings s = programSettings(1);
        s.triggerFilter = filter;
        s.thresholdAmplitude = thresholdToAmplitude(36);
        all.push_back(with("filter " + std::to_string(filter), s));
    }

    for (float curve : {0.0f, 1.0f, 2.0f}) {
        BlockSettings s = programSettings(2);
        s.release = 300;
        s.releaseCurve = curve;
        all.push_back(with("curve " + std::to_string(curve), s));
        // The second run keeps release and curve but raises the floor to 0.25, which also changes
        // the slope of each curve.
        s.softgate = 250;
        all.push_back(with("curve " + std::to_string(curve) + " softgate 250", s));
    }

    // A history column is 441 frames long, so blocks of 443 move its end through the block by two
    // frames each time. A block of 4096 completes several columns and goes round the 2048-frame
    // delay ring twice. The mixed list adds empty blocks.
    for (std::vector<std::int32_t> sizes :
         {std::vector<std::int32_t>{1}, {37}, {441}, {443}, {4096}, {0, 37, 441, 0, 443, 1, 4096, 2}}) {
        std::string name = "blocks";
        for (auto n : sizes) {
            name += ' ';
            name += std::to_string(n);
        }
        all.push_back(with(name, programSettings(1), sizes));
    }

    // The rate changes the filter coefficients and the look-ahead but not the envelope times. At
    // 192000 the 10 ms look-ahead is 1920 frames, still below the limit of 2047.
    for (float rate : {22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f})
        for (float filter : {1.0f, 2.0f, 3.0f}) {
            BlockSettings s = programSettings(1, 0, rate, 10);
            s.triggerFilter = filter;
            s.thresholdAmplitude = thresholdToAmplitude(36);
            Scenario sc = with("rate " + std::to_string(int(rate)) + " filter " + std::to_string(int(filter)), s,
                               {443});
            // 14 kHz lies above the Nyquist frequency of 22.05 kHz: the filter is
            // unstable, its memory overflows and restarts from zero again and
            // again, and the infinite peaks hold the gate open.
            sc.gates = !(rate == 22050.0f && filter == 1.0f);
            all.push_back(sc);
        }

    // 7 ms at 44100 is 308.7 frames and must be cut to 308, not rounded up; at 96000 it is exactly
    // 672.
    for (std::uint32_t la : {0u, 5u, 10u, 7u})
        for (float rate : {44100.0f, 96000.0f})
            all.push_back(with("look-ahead " + std::to_string(la) + " at " + std::to_string(int(rate)),
                               programSettings(3, 0, rate, la), {441}));

    {
        Scenario sc = with("programs changing between blocks", programSettings(0), {441, 37, 1024});
        // Each program lasts three blocks, one pass through the sizes, and the five follow one
        // another while the envelope and filter memory carry over.
        sc.between = [](int block, BlockSettings& s, bool&) { s = programSettings((block / 3) % 5); };
        all.push_back(sc);
    }
    {
        Scenario sc = with("curve, floor, threshold and hold changing", programSettings(1), {300});
        // The shortest release, 20 ms or about 882 frames, spans several blocks of 300. A running
        // release therefore meets a new curve, floor and length while its position and gain carry
        // over.
        sc.between = [](int block, BlockSettings& s, bool&) {
            s.releaseCurve = float(block % 3);
            s.softgate = float((block / 4) % 3) * 125.0f;
            s.thresholdAmplitude = thresholdToAmplitude(20.0f + float(block % 7) * 3);
            s.hold = float(block % 5) * 15.0f;
            s.release = 20.0f + float(block % 4) * 60.0f;
        };
        all.push_back(sc);
    }
    {
        // Without a filter the memory still shifts (it holds raw input), also
        // over blocks of one or two frames; a filter switched on starts from it.
        Scenario sc = with("short blocks, filter switched on and off", programSettings(3), {1, 2, 1, 3, 2, 37, 2});
        // The filter toggles after each pass through the seven sizes, which is every 48 frames.
        sc.between = [](int block, BlockSettings& s, bool&) { s.triggerFilter = (block / 7) % 2 ? 2.0f : 0.0f; };
        all.push_back(sc);
    }
    {
        // every attack code below 10 and a few above, in tenths of a
        // millisecond: the attack step is formed from the rounded time
        Scenario sc = with("attack codes changing", programSettings(2), {441});
        // Code 0 opens in a single sample, 1 to 9 give 0.1 to 0.9 ms, and 10 to 12 give 1 to 3 ms.
        sc.between = [](int block, BlockSettings& s, bool&) { s.attack = float(block % 13); };
        all.push_back(sc);
    }
    {
        Scenario sc = with("look-ahead and rate changing", programSettings(2, 0, 44100, 10), {512, 100});
        // When the look-ahead grows, the write position jumps ahead and the skipped slots keep
        // older content that is read later. Both sides must therefore agree on stale ring data
        // too.
        sc.between = [](int block, BlockSettings& s, bool&) {
            s.lookAhead = std::uint32_t(block % 3) * 5;
            s.sampleRate = block % 4 == 3 ? 96000.0f : 44100.0f;
        };
        all.push_back(sc);
    }
    {
        Scenario sc = with("delay line cleared between blocks", programSettings(1, 0, 44100, 10), {400});
        // At 10 ms the delay is 441 frames, longer than the block of 400, so a block that follows
        // a clear puts out silence while filter and envelope carry on.
        sc.between = [](int block, BlockSettings&, bool& clear) { clear = block % 7 == 3; };
        all.push_back(sc);
    }
    {
        Scenario sc = with("listen on some blocks", programSettings(1, 0, 44100, 10), {441});
        // During a listen block the gain sits at the floor and the envelope state is frozen; the
        // next block goes on from that state.
        sc.between = [](int block, BlockSettings& s, bool&) { s.listen = block % 4 == 1; };
        all.push_back(sc);
    }
    {
        Scenario sc = with("listen all along, accumulating", programSettings(1, 0, 44100, 5), {441});
        sc.settings.listen = true;
        sc.mode = OutputMode::accumulate;
        // Listening forces the floor on every block, so the envelope has no openings to count.
        sc.gates = false;
        all.push_back(sc);
    }
    {
        Scenario sc = with("source none, softgate 500", programSettings(4, 0, 44100, 10), {512});
        sc.settings.triggerSource = 16;
        sc.gates = false;
        all.push_back(sc);
    }
    {
        Scenario sc = with("source none on some blocks", programSettings(1), {441});
        sc.between = [](int block, BlockSettings& s, bool&) {
            s.triggerSource = block % 5 == 2 ? float(kTriggerSourceNone) : 0.0f;
        };
        all.push_back(sc);
    }
    {
        Scenario sc = with("accumulate", programSettings(1, 0, 44100, 5), {441, 37});
        sc.mode = OutputMode::accumulate;
        all.push_back(sc);
    }
    {
        BlockSettings s = programSettings(1, 20);
        // Gate 20 lies outside 0 to 15, so the source set here is ignored.
        s.triggerSource = 3;
        all.push_back(with("gate 20 uses its own trigger", s));
    }
    {
        BlockSettings s = programSettings(1);
        s.triggerSource = 40;
        Scenario sc = with("source outside the table", s);
        sc.gates = false;
        all.push_back(sc);
    }
    {
        Scenario sc = with("NaN and infinite input samples", programSettings(1), {441, 37});
        // nan and inf are captured by value because the lambda runs after scenarios() has
        // returned.
        sc.spoil = [nan, inf](Stereo& in) {
            for (std::size_t i = 5000; i < in.frames(); i += 23456) {
                in.left[i] = nan;
                in.right[i + 3] = i % 2 ? inf : -inf;
            }
        };
        all.push_back(sc);
    }
    {
        // Out-of-range working values: both sides must give the same bits.
        Scenario sc = with("odd values", programSettings(1), {256});
        sc.gates = false;
        // The reference defines a result for each case. A hold of -5 gives a countdown of -219,
        // which does not reach 0; an attack of -3 makes the step negative; a softgate of 1500 puts
        // the floor at 1.5, above full gain. An infinite attack gives a step of 0, a NaN threshold
        // does not fire, a hold of 1e30 is limited to the largest int32, and filter 9 counts as 4.
        // Every eighth block keeps the plain program.
        sc.between = [nan, inf](int block, BlockSettings& s, bool&) {
            switch (block % 8) {
            case 0:
                s.hold = -5;
                break;
            case 1:
                s.attack = -3;
                s.release = 0;
                break;
            case 2:
                s.softgate = 1500;
                break;
            case 3:
                s.release = nan;
                s.hold = nan;
                break;
            case 4:
                s.attack = inf;
                s.releaseCurve = -2;
                break;
            case 5:
                s.thresholdAmplitude = nan;
                s.hold = 1e30f;
                break;
            case 6:
                s.sampleRate = 1000.0f;
                s.triggerFilter = 9;
                break;
            default:
                break;
            }
        };
        all.push_back(sc);
    }
    return all;
}

}  // namespace

class ReferenceMatch : public ::testing::TestWithParam<Scenario> {};

TEST_P(ReferenceMatch, SameBitsAsTheReference) { check(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Scenarios, ReferenceMatch, ::testing::ValuesIn(scenarios()),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs unique names. The index keeps apart names that differ only in
                             // replaced characters, so "program 0" becomes program_0_0.
                             std::string name;
                             for (char ch : info.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name + "_" + std::to_string(info.index);
                         });

// Instances sharing one SyncMatrix, processed in turn block by block as one
// host thread would: gate 0 internal, gate 1 listening to 0, gate 2 to 1, and
// a gate numbered 20 that always uses its own trigger.
TEST(ReferenceMatchSync, InstancesSharingSyncChannels) {
    struct Case {
        const char* name;
        std::vector<float> gates, sources;
        std::vector<std::int32_t> sizes;
        bool reversed;
        std::int32_t highest = 2;
    };
    // sixteen gates on gate 0's channel: the sends cover every column and
    // gate 0 fires often
    std::vector<float> sixteen, zeros(16, 0.0f);
    for (int g = 0; g < 16; ++g)
        sixteen.push_back(float(g));
    // Entry k of gates and sources belongs to the same instance. Gate 0 with source 0 is internal,
    // while gate 1 with source 0 waits for gate 0's flags. The last case raises highest to 15,
    // since columns above it are not sent to.
    const Case cases[] = {
        {"two instances", {0, 1}, {0, 0}, {512}, false},
        {"three in a chain", {0, 1, 2}, {0, 0, 1}, {441, 37, 1}, false},
        {"three in a chain, listeners first", {0, 1, 2}, {0, 0, 1}, {443}, true},
        {"with gate 20", {0, 1, 2, 20}, {0, 0, 1, 1}, {256, 4096}, false},
        {"sixteen on one channel", sixteen, zeros, {512, 37, 1, 4096}, false, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Member> members(c.gates.size());
        for (std::size_t k = 0; k < members.size(); ++k) {
            Member& m = members[k];
            const int programs[] = {1, 2, 4, 1};
            m.settings = programSettings(programs[k % 4], c.gates[k]);
            m.settings.triggerSource = c.sources[k];
            m.settings.highestUsedGate = c.highest;
            m.in = drumSignal(c.gates.size() > 4 ? 200000 : 600000, 44100.0f, std::uint32_t(k) + 7,
                              c.gates.size() > 4 ? 8000 : 20000);
            m.outEngine = m.outReference = Stereo(m.in.frames());
        }
        // All members share this one pair, so a flag sent by one member is found by another, as
        // between instances in one process.
        SyncMatrix sync{};
        RefSync rsync;
        std::size_t done = 0;
        bool same = true;
        for (int block = 0; same && done < members[0].in.frames(); ++block) {
            const std::int32_t n = std::int32_t(std::min<std::size_t>(
                std::size_t(c.sizes[std::size_t(block) % c.sizes.size()]), members[0].in.frames() - done));
            for (std::size_t j = 0; same && j < members.size(); ++j) {
                // In forward order a sender finishes its block first, so its listener finds the
                // flag at the first frame of the same block. In reversed order the listener has
                // already run and finds it one block later.
                Member& m = members[c.reversed ? members.size() - 1 - j : j];
                runBlockBoth(m, m.settings, sync, rsync, done, n, OutputMode::replace);
                // Comparing after each member's turn ties a wrong sync flag to the gate that has
                // just run, before another one can consume it.
                const std::string d = stateDifference(*m.engine->state, *m.reference, sync, rsync, block % 64 == 0);
                if (!d.empty()) {
                    ADD_FAILURE() << "gate " << m.settings.gateNumber << ", block " << block << ": " << d;
                    same = false;
                }
            }
            done += std::size_t(n);
        }
        // The full comparison, rings included, runs once more here, because the last block need
        // not fall on a multiple of 64.
        for (Member& m : members) {
            EXPECT_EQ(outputDifference(m.outEngine, m.outReference), "") << "gate " << m.settings.gateNumber;
            EXPECT_EQ(stateDifference(*m.engine->state, *m.reference, sync, rsync), "")
                << "gate " << m.settings.gateNumber;
            // Listeners are counted as well, so a chain that passes no events on fails even when
            // both sides agree.
            EXPECT_GE(m.reference->opens, 8) << "gate " << m.settings.gateNumber;
            EXPECT_GE(m.reference->closings, 4) << "gate " << m.settings.gateNumber;
        }
    }
}
