// Blocks as hosts cut them: every size from 1 to 8192 frames, separate and
// in-place buffers with guard words around them, process and
// processReplacing alternating, suspend and resume in the middle of a stream.
#include <cmath>
#include <cstring>

#include "tests/validator/ValidatorHost.h"

namespace {

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
// Equal values: process adds onto the buffer, so a -0 product comes out +0.
bool sameValue(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Runs frames [first, first + n) of the test signal through e and returns
// the output; in place when inPlace, else into separate buffers. Guard words
// around all four buffers must survive.
struct BlockResult {
    std::vector<float> left, right;
    bool guardsIntact = true;
};

BlockResult runBlock(AEffect* e, std::size_t first, std::size_t n, bool inPlace, bool replacing = true,
                     float prefill = 0.0f) {
    GuardedChannel inL(n), inR(n), outL(n), outR(n);
    for (std::size_t i = 0; i < n; ++i) {
        inL[i] = testSample(first + i, 0);
        inR[i] = testSample(first + i, 1);
        outL[i] = outR[i] = prefill;
    }
    float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};
    float** target = inPlace ? in : out;
    if (replacing)
        e->processReplacing(e, in, target, VstInt32(n));
    else
        e->process(e, in, target, VstInt32(n));
    BlockResult r;
    r.left.assign(target[0], target[0] + n);
    r.right.assign(target[1], target[1] + n);
    r.guardsIntact = inL.guardsIntact() && inR.guardsIntact() && outL.guardsIntact() && outR.guardsIntact();
    return r;
}

}  // namespace

using BlockValidation = ValidatorHost;

TEST_F(BlockValidation, EveryBlockSizeFromOneTo8192GivesTheSameStreamAsOtherCuts) {
    // A cuts the stream into blocks of 1, 2, ... 8192 frames (every third in
    // place); B cuts each of those blocks in two. The gate, the filter and
    // the 5 ms look-ahead carry across blocks, so both outputs must agree
    // bit for bit, and no call may touch a guard word.
    storeLookAhead(5);
    AEffect* a = create();
    AEffect* b = create();
    for (AEffect* e : {a, b})
        dispatch(e, effSetProgram, 0, 1);
    std::size_t at = 0, mismatches = 0, guardFaults = 0, firstMismatch = 0;
    for (std::size_t n = 1; n <= 8192; ++n) {
        const BlockResult whole = runBlock(a, at, n, n % 3 == 0);
        const std::size_t half = n / 2;
        BlockResult first = half > 0 ? runBlock(b, at, half, false) : BlockResult{};
        const BlockResult second = runBlock(b, at + half, n - half, n % 2 == 0);
        guardFaults += !whole.guardsIntact + !first.guardsIntact + !second.guardsIntact;
        first.left.insert(first.left.end(), second.left.begin(), second.left.end());
        first.right.insert(first.right.end(), second.right.begin(), second.right.end());
        for (std::size_t i = 0; i < n; ++i)
            if (!sameBits(whole.left[i], first.left[i]) || !sameBits(whole.right[i], first.right[i])) {
                if (mismatches++ == 0)
                    firstMismatch = n;
            }
        at += n;
    }
    EXPECT_EQ(guardFaults, 0u) << "a block wrote outside its buffers";
    EXPECT_EQ(mismatches, 0u) << "the output depends on how the stream is cut, first in the block of " << firstMismatch;
}

TEST_F(BlockValidation, ProcessAndProcessReplacingAlternateOnOneStream) {
    // A alternates the two calls (process adding onto zeros), B replaces
    // only: the same values. Then, with the gate open, process adds onto what
    // the buffer held, rounded once.
    AEffect* a = create();
    AEffect* b = create();
    for (AEffect* e : {a, b})
        dispatch(e, effSetProgram, 0, 2);
    std::size_t at = 0, mismatches = 0;
    for (int k = 0; k < 200; ++k) {
        const std::size_t n = std::size_t(64 + (k * 37) % 700);
        const BlockResult x = runBlock(a, at, n, k % 4 == 0, k % 2 == 0);  // in place only when replacing
        const BlockResult y = runBlock(b, at, n, false);
        ASSERT_TRUE(x.guardsIntact && y.guardsIntact) << "block " << k;
        for (std::size_t i = 0; i < n; ++i)
            mismatches += !sameValue(x.left[i], y.left[i]) || !sameValue(x.right[i], y.right[i]);
        at += n;
    }
    EXPECT_EQ(mismatches, 0u);

    openGateFully(a);
    const BlockResult added = runBlock(a, 0, 3000, false, false, 0.25f);
    ASSERT_TRUE(added.guardsIntact);
    for (std::size_t i = 0; i < 3000; ++i) {
        ASSERT_EQ(added.left[i], float(double(testSample(i, 0)) + 0.25)) << "frame " << i;
        ASSERT_EQ(added.right[i], float(double(testSample(i, 1)) + 0.25)) << "frame " << i;
    }
}

TEST_F(BlockValidation, SuspendAndResumeMidStreamForgetTheDelayedAudio) {
    // 10 ms at 44.1 kHz: 441 frames in the ring. After a suspend the ring
    // is silent, so a block starts with 441 frames of silence and continues
    // with its own input, delayed; a host may suspend between any blocks.
    storeLookAhead(10);
    AEffect* e = create();
    openGateFully(e);
    ASSERT_EQ(e->initialDelay, 441);
    std::size_t at = 0;
    for (int k = 0; k < 40; ++k) {
        const bool resumed = k % 3 == 0;
        if (resumed) {
            dispatch(e, effMainsChanged, 0, 0);
            dispatch(e, effMainsChanged, 0, 1);
        }
        const std::size_t n = 1024;
        const BlockResult r = runBlock(e, at, n, k % 2 == 0);
        ASSERT_TRUE(r.guardsIntact);
        if (resumed) {
            for (std::size_t i = 0; i < n; ++i) {
                const float expected = i < 441 ? 0.0f : testSample(at + i - 441, 0);
                ASSERT_EQ(r.left[i], expected) << "block " << k << ", frame " << i;
            }
        } else {
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_EQ(r.left[i], testSample(at + i - 441, 0)) << "block " << k << ", frame " << i;
        }
        at += n;
    }
    // Suspended and never resumed: blocks still run (some hosts do this).
    dispatch(e, effMainsChanged, 0, 0);
    EXPECT_TRUE(runBlock(e, at, 512, false).guardsIntact);
}
