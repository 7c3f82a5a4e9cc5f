// The engine against the plain reference gate over a grid: the distinct
// factory programs, five kinds of signal, block sizes from 1 to 4096,
// look-ahead 0, 5 and 10 ms, and four ways of calling (replacing into other
// buffers, replacing in place, accumulating, and replacing in place while
// release, curve, floor, filter and hold move in the middle of releases).
// Outputs must be the same bits, and so must the running state at the end.
// One test per signal and block size; each runs the rest of the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>

#include "tests/engine/GateRig.h"
#include "tests/engine/ReferenceCompare.h"
#include "tests/engine/ReferenceGate.h"

namespace {

enum class Signal { drums, subnormal, clicks, signedZeros, someNaN };
const char* const kSignalNames[] = {"drums", "subnormal", "clicks", "signedZeros", "someNaN"};

enum class Call { replace, inPlace, accumulate, automatedInPlace };
const char* const kCallNames[] = {"replace", "in place", "accumulate", "in place, automated mid-release"};

// Factory programs 5 to 8 hold the same values as program 0.
constexpr int kDistinctPrograms = 5;
const std::uint32_t kLookAheads[] = {0, 5, 10};
const std::int32_t kBlockSizes[] = {1, 2, 3, 7, 37, 512, 4096};

// Trains of pulses: 1 to 12 pulses of 1, 2 or 441 frames (the last for the
// low band, which a single sample hardly moves), 1 to 900 frames apart, on
// one or both channels, with silences between trains of a few frames up to
// longGap.
Stereo clickTrains(std::size_t frames, std::uint32_t seed, std::size_t longGap) {
    Stereo s(frames);
    Random rnd{seed | 1};
    const std::size_t widths[] = {1, 2, 441, 441};
    const std::size_t periods[] = {1, 3, 40, 900};
    std::size_t i = 0;
    while (i < frames) {
        i += rnd.uniform() < 0.4 ? longGap + rnd.next() % 2000 : 1 + rnd.next() % 3000;
        const std::size_t width = widths[rnd.next() % 4];
        const std::size_t period = std::max(width + 1, periods[rnd.next() % 4]);
        const int pulses = 1 + int(rnd.next() % 12);
        const int sides = int(rnd.next() % 3);  // both, left only, right only
        for (int p = 0; p < pulses && i < frames; ++p, i += period) {
            const float v = (p % 2 ? -0.9f : 0.9f) * float(0.3 + 0.7 * rnd.uniform());
            for (std::size_t k = 0; k < width && i + k < frames; ++k) {
                s.left[i + k] = sides == 2 ? 0.0f : v;
                s.right[i + k] = sides == 1 ? 0.0f : -v;
            }
        }
    }
    return s;
}

// The drum signal, made into one of the kinds: quiet samples turned
// subnormal (about 1e-40) or into runs of +0 and -0, or a NaN, an infinity
// or a NaN on both channels now and then.
Stereo makeSignal(Signal kind, std::size_t frames, std::uint32_t seed, std::size_t longGap) {
    if (kind == Signal::clicks)
        return clickTrains(frames, seed, longGap);
    Stereo s = drumSignal(frames, 44100.0f, seed, longGap);
    Random rnd{seed ^ 0x5bd1e995u};
    float* channels[2] = {s.left.data(), s.right.data()};
    if (kind == Signal::subnormal) {
        for (float* c : channels)
            for (std::size_t i = 0; i < frames; ++i)
                if (std::fabs(c[i]) < 1e-4f)
                    c[i] = float((rnd.uniform() - 0.5) * 2e-40);
    } else if (kind == Signal::signedZeros) {
        for (int ch = 0; ch < 2; ++ch)
            for (std::size_t i = 0; i < frames; ++i)
                if (std::fabs(channels[ch][i]) < 1e-6f)
                    channels[ch][i] = (i / (ch ? 37 : 5)) % 2 ? -0.0f : 0.0f;
    } else if (kind == Signal::someNaN) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        for (std::size_t i = 1000; i < frames; i += 20000 + rnd.next() % 30000) {
            switch (rnd.next() % 4) {
            case 0:
                s.left[i] = nan;
                break;
            case 1:
                s.right[i] = -nan;
                break;
            case 2:
                s.left[i] = s.right[i] = nan;
                break;
            default:
                s.right[i] = i % 2 ? inf : -inf;
                break;
            }
        }
    }
    return s;
}

// Moves one working value at a time, in turn, while the gate is releasing:
// at the second block start of a release and every 8192 frames after it.
// Each move flips its value between the program's and another one.
struct MidReleaseAutomation {
    BlockSettings base;
    bool moved[5] = {};
    std::size_t releasingFrames = 0;  // since the release was first seen at a block start
    int releasingBlocks = 0;
    int next = 0;

    void before(const RefState& reference, std::int32_t lastBlock, BlockSettings& s) {
        if (reference.envelopeState != Release) {
            releasingFrames = 0;
            releasingBlocks = 0;
            return;
        }
        const std::size_t before = releasingFrames;
        if (releasingBlocks++ > 0)
            releasingFrames += std::size_t(lastBlock);
        if (releasingBlocks != 2 && (releasingBlocks < 2 || before / 8192 == releasingFrames / 8192))
            return;
        const int which = next++ % 5;
        moved[which] = !moved[which];
        const bool on = moved[which];
        switch (which) {
        case 0:
            s.release = on ? base.release * 0.6f + 5.0f : base.release;
            break;
        case 1:
            s.releaseCurve = on ? std::fmod(base.releaseCurve + 1.0f, 3.0f) : base.releaseCurve;
            break;
        case 2:
            s.softgate = on ? (base.softgate > 0 ? 125.0f : 250.0f) : base.softgate;
            break;
        case 3:
            s.triggerFilter = on ? std::fmod(base.triggerFilter + 2.0f, 4.0f) : base.triggerFilter;
            break;
        default:
            s.hold = on ? base.hold + 35.0f : base.hold;
            break;
        }
    }
};

struct RunCounts {
    long opens, closings;
};

// One run of the grid: engine and reference over the whole signal in blocks
// of `block` frames; accumulating calls add onto `under`. Returns the first
// difference, or "".
std::string runOne(const Stereo& in, const Stereo& under, const BlockSettings& settings, std::int32_t block, Call call,
                   RunCounts& counts) {
    auto engine = std::make_unique<GateEngineState>();
    auto reference = std::make_unique<RefState>();
    SyncMatrix sync{};
    RefSync rsync;
    const bool inPlace = call == Call::inPlace || call == Call::automatedInPlace;
    const OutputMode mode = call == Call::accumulate ? OutputMode::accumulate : OutputMode::replace;
    Stereo outEngine = inPlace ? in : call == Call::accumulate ? under : Stereo(in.frames());
    Stereo outReference = inPlace ? Stereo(in.frames()) : outEngine;
    MidReleaseAutomation automation{settings};
    BlockSettings s = settings;

    const std::size_t checkEvery = std::max<std::size_t>(1, 16384 / std::size_t(block));
    std::size_t done = 0;
    for (std::size_t b = 0; done < in.frames(); ++b) {
        if (call == Call::automatedInPlace)
            automation.before(*reference, block, s);
        const std::int32_t n = std::int32_t(std::min<std::size_t>(std::size_t(block), in.frames() - done));
        float* engineIn[2] = {const_cast<float*>(in.left.data()) + done, const_cast<float*>(in.right.data()) + done};
        float* engineOut[2] = {outEngine.left.data() + done, outEngine.right.data() + done};
        if (inPlace)
            engineIn[0] = engineOut[0], engineIn[1] = engineOut[1];
        runGateBlock(*engine, s, sync, engineIn, engineOut, n, mode);
        float* refIn[2] = {const_cast<float*>(in.left.data()) + done, const_cast<float*>(in.right.data()) + done};
        float* refOut[2] = {outReference.left.data() + done, outReference.right.data() + done};
        refRunBlock(*reference, s, rsync, refIn, refOut, n, mode);
        done += std::size_t(n);
        if (b % checkEvery == 0 || done == in.frames()) {
            const std::string d = stateDifference(*engine, *reference, sync, rsync, done == in.frames());
            if (!d.empty()) {
                std::ostringstream where;
                where << "after block " << b << " (frames " << done << "): " << d;
                return where.str();
            }
        }
    }
    counts = {reference->opens, reference->closings};
    return outputDifference(outEngine, outReference);
}

class ReferenceGrid : public ::testing::TestWithParam<std::tuple<Signal, std::int32_t>> {};

TEST_P(ReferenceGrid, SameBitsForEveryProgramLookAheadAndCall) {
    const Signal kind = std::get<0>(GetParam());
    const std::int32_t block = std::get<1>(GetParam());
    for (int program = 0; program < kDistinctPrograms; ++program) {
        const BlockSettings base = programSettings(program);
        // long enough silences for hold and release to end, and room for a
        // few of them
        const std::size_t longGap = std::size_t((base.hold + base.release) * 44.1f) + 3000;
        const std::size_t frames = std::max<std::size_t>(90000, 6 * longGap);
        const Stereo in = makeSignal(kind, frames, std::uint32_t(program) * 7919u + std::uint32_t(kind) + 1, longGap);
        const Stereo under = drumSignal(frames, 44100.0f, 99);
        for (std::uint32_t lookAhead : kLookAheads)
            for (Call call : {Call::replace, Call::inPlace, Call::accumulate, Call::automatedInPlace}) {
                BlockSettings s = base;
                s.lookAhead = lookAhead;
                RunCounts counts{};
                const std::string d = runOne(in, under, s, block, call, counts);
                const std::string where = std::string("program ") + std::to_string(program) + ", look-ahead " +
                                          std::to_string(lookAhead) + " ms, " + kCallNames[int(call)];
                EXPECT_EQ(d, "") << where;
                EXPECT_GE(counts.opens, 2) << where << ": the signal should open the gate more than once";
                EXPECT_GE(counts.closings, 1) << where << ": the signal should let the gate close";
                if (!d.empty())
                    return;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, ReferenceGrid,
                         ::testing::Combine(::testing::Values(Signal::drums, Signal::subnormal, Signal::clicks,
                                                              Signal::signedZeros, Signal::someNaN),
                                            ::testing::ValuesIn(kBlockSizes)),
                         [](const ::testing::TestParamInfo<std::tuple<Signal, std::int32_t>>& info) {
                             return std::string(kSignalNames[int(std::get<0>(info.param))]) + "_block" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
