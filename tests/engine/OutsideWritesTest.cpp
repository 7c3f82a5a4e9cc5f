// The engine against the reference when its state is written from outside
// between blocks, as the editor and the parameter setter may do (and a host
// cannot be kept from doing): the envelope fields set to other values in
// the middle of a release, and extremes that hold values of the other sign,
// so that which zero an extreme keeps, 0.0 or -0.0, shows; the input has
// signed zeros and NaNs in it. Whatever the
// engine computed earlier and may reuse must give way to such a state.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "tests/engine/GateRig.h"
#include "tests/engine/ReferenceCompare.h"
#include "tests/engine/ReferenceGate.h"

namespace {

// Runs of +0 and -0 between the hits of the drum signal, and a NaN on one
// channel every 997 frames (which no extreme takes, and which must not make
// an extreme forget what came before it).
Stereo signedZeroDrums(std::size_t frames, std::uint32_t seed, std::size_t longGap) {
    Stereo s = drumSignal(frames, 44100.0f, seed, longGap);
    for (std::size_t i = 0; i < frames; ++i) {
        if (std::abs(s.left[i]) < 1e-3f)
            s.left[i] = (i / 7) % 3 ? 0.0f : -0.0f;
        if (std::abs(s.right[i]) < 1e-3f)
            s.right[i] = (i / 11) % 2 ? -0.0f : 0.0f;
        if (i % 997 == 500)
            (i % 2 ? s.left : s.right)[i] = std::numeric_limits<float>::quiet_NaN();
    }
    return s;
}

enum class Write { envelope, peaks };

// Before some blocks, writes the same values into engine and reference.
void writeBoth(Write what, Random& rnd, GateEngineState& e, RefState& r) {
    if (what == Write::envelope) {
        // a release at another gain or position, at the start values of a
        // release, or a gate put to Closed (as a new curve does)
        const std::uint32_t pick = rnd.next() % 4;
        const float gain = pick == 1 ? 1.0f : float(rnd.next() % 1000) / 1000.0f;
        const float position = pick == 1 ? 1.0f : float(1 + rnd.next() % 2000) * (pick == 2 ? 0.37f : 1.0f);
        const std::uint8_t state = pick == 3 ? Closed : Release;
        e.envelopeState.store(state), r.envelopeState = state;
        e.gateGain.store(gain), r.gateGain = gain;
        e.releasePosition.store(position), r.releasePosition = position;
    } else {
        // maxima below zero and minima above it: the next zero a block sees
        // becomes the extreme, with the sign of the first one in frame order
        for (int p = 0; p < peakCount; ++p) {
            const float v = p % 2 ? 0.25f : -0.25f;
            e.viewPeaks.value[p].store(v), r.viewPeaks[p] = v;
            e.columnPeaks.set(p, v), r.columnPeaks[p] = v;
        }
        announceViewPeaksWrite(e);
    }
}

TEST(OutsideWrites, EngineKeepsTheReferencesBits) {
    struct Case {
        Write what;
        int program;
        float curve;
        std::uint32_t lookAhead;
        std::int32_t block;
    };
    const Case cases[] = {
        {Write::envelope, 0, 0, 0, 512},  {Write::envelope, 3, 1, 5, 300}, {Write::envelope, 0, 2, 10, 37},
        {Write::envelope, 1, 1, 0, 4096}, {Write::envelope, 3, 2, 0, 1},   {Write::peaks, 3, 0, 0, 512},
        {Write::peaks, 0, 1, 10, 64},     {Write::peaks, 3, 2, 5, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("write " + std::string(c.what == Write::envelope ? "envelope" : "peaks") + ", program " +
                     std::to_string(c.program) + ", curve " + std::to_string(int(c.curve)) + ", look-ahead " +
                     std::to_string(c.lookAhead) + ", blocks of " + std::to_string(c.block));
        BlockSettings s = programSettings(c.program, 0, 44100.0f, c.lookAhead);
        s.releaseCurve = c.curve;
        s.triggerFilter = 0;
        // silences long enough for releases to end
        const std::size_t longGap = std::size_t((s.hold + s.release) * 44.1f) + 3000;
        const Stereo in = signedZeroDrums(std::max({std::size_t(200000), 12 * longGap, 100 * std::size_t(c.block)}),
                                          std::uint32_t(c.program * 31 + c.block), longGap);
        Stereo outEngine(in.frames()), outReference(in.frames());
        auto engine = std::make_unique<GateEngineState>();
        auto reference = std::make_unique<RefState>();
        SyncMatrix sync{};
        RefSync rsync;
        Random rnd{std::uint32_t(c.block) * 7 + 1};
        long written = 0;
        std::string difference;
        for (std::size_t done = 0; done < in.frames() && difference.empty();) {
            if (rnd.next() % (c.block < 64 ? 50 : 5) == 0) {
                writeBoth(c.what, rnd, *engine, *reference);
                ++written;
            }
            const std::int32_t n = std::int32_t(std::min<std::size_t>(std::size_t(c.block), in.frames() - done));
            float* inputs[2] = {const_cast<float*>(in.left.data()) + done, const_cast<float*>(in.right.data()) + done};
            float* outE[2] = {outEngine.left.data() + done, outEngine.right.data() + done};
            float* outR[2] = {outReference.left.data() + done, outReference.right.data() + done};
            runGateBlock(*engine, s, sync, inputs, outE, n, OutputMode::replace);
            refRunBlock(*reference, s, rsync, inputs, outR, n, OutputMode::replace);
            done += std::size_t(n);
            difference = stateDifference(*engine, *reference, sync, rsync, false);
        }
        EXPECT_EQ(difference, "");
        EXPECT_EQ(stateDifference(*engine, *reference, sync, rsync), "");
        EXPECT_EQ(outputDifference(outEngine, outReference), "");
        EXPECT_GE(written, 20) << "the case should write the state many times";
    }
}

// A release that left the stored steps (its state written from outside)
// and was computed on is remembered where it stopped, so that the next
// block goes on computing. A later write of exactly that state, while
// another release stands at the end of the stored steps, must go on
// computing without storing those steps as if they followed the stored
// ones: a third release reading them back would take them.
// Blocks long enough for the vector loop, short ones and filtered ones (both
// frame by frame).
TEST(OutsideWrites, AWriteOfWhereAComputedReleaseStoppedAddsNoStoredSteps) {
    struct Case {
        float curve;
        float filter;
        std::int32_t block;
    };
    for (const Case& c :
         {Case{1, 0, 64}, Case{2, 0, 64}, Case{1, 2, 64}, Case{2, 1, 64}, Case{1, 0, 7}, Case{2, 0, 1}}) {
        SCOPED_TRACE("curve " + std::to_string(int(c.curve)) + ", filter " + std::to_string(int(c.filter)) +
                     ", blocks of " + std::to_string(c.block));
        BlockSettings s = plainSettings();
        s.thresholdAmplitude = 10;  // no events: the releases run on
        s.release = 200;
        s.releaseCurve = c.curve;
        s.triggerFilter = c.filter;
        const std::int32_t block = c.block;
        const int scale = 64 / block;  // the same stretches of time in blocks of any size
        const std::size_t frames = std::size_t(block);
        const Stereo quiet(frames);
        Stereo outEngine(frames), outReference(frames);
        auto engine = std::make_unique<GateEngineState>();
        auto reference = std::make_unique<RefState>();
        SyncMatrix sync{};
        RefSync rsync;
        auto write = [&](float gain, float position) {
            engine->envelopeState.store(Release), reference->envelopeState = Release;
            engine->gateGain.store(gain), reference->gateGain = gain;
            engine->releasePosition.store(position), reference->releasePosition = position;
        };
        std::string difference;
        auto blocks = [&](int count) {
            for (int b = 0; b < count && difference.empty(); ++b) {
                float* inputs[2] = {const_cast<float*>(quiet.left.data()), const_cast<float*>(quiet.right.data())};
                float* outE[2] = {outEngine.left.data(), outEngine.right.data()};
                float* outR[2] = {outReference.left.data(), outReference.right.data()};
                runGateBlock(*engine, s, sync, inputs, outE, block, OutputMode::replace);
                refRunBlock(*reference, s, rsync, inputs, outR, block, OutputMode::replace);
                difference = stateDifference(*engine, *reference, sync, rsync, false);
            }
        };
        write(1.0f, 1.0f);  // a release from its start: its steps are stored
        blocks(10 * scale);
        write(0.7f, 123.0f);  // off the stored steps: computed on
        blocks(scale);
        const float stoppedGain = engine->gateGain.load(), stoppedPosition = engine->releasePosition.load();
        write(1.0f, 1.0f);  // a second release reads them back and stores more
        blocks(12 * scale);
        write(stoppedGain, stoppedPosition);
        blocks(scale);
        write(1.0f, 1.0f);  // a third reads back all that is stored
        blocks(16 * scale);
        EXPECT_EQ(difference, "");
        EXPECT_EQ(engine->envelopeState.load(), Release) << "the releases should run for the whole case";
    }
}

}  // namespace
