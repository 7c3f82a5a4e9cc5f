// Sample rates from 8 kHz to 384 kHz and ones no host should send: the
// latency is the delay the ring applies (10 ms stored, limited to 2047
// frames), an impulse comes out exactly there, and the gate's output stays
// finite whatever the rate does to the trigger filter.
#include <cmath>
#include <limits>

#include "tests/validator/ValidatorHost.h"

using RateValidation = ValidatorHost;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

struct RateRow {
    float rate;
    VstInt32 delay;  // for 10 ms
};

const RateRow kRates[] = {
    {8000, 80},
    {11025, 110},
    {16000, 160},
    {22050, 220},
    {32000, 320},
    {44100, 441},
    {48000, 480},
    {88200, 882},
    {96000, 960},
    {176400, 1764},
    {192000, 1920},
    {204700, 2047},
    {204800, 2047},
    {250000, 2047},
    {352800, 2047},
    {384000, 2047},
    // hostile
    {0, 0},
    {-44100, 0},
    {kNaN, 0},
    {kInf, 2047},
    {-kInf, 0},
    {1e-30f, 0},
    {3.4e38f, 2047},
    {std::numeric_limits<float>::denorm_min(), 0},
    {1.0f, 0},
    {99.9f, 0},
};

}  // namespace

TEST_F(RateValidation, LatencyAndTheImpulseAgreeAtEveryRate) {
    storeLookAhead(10);
    for (const RateRow& r : kRates) {
        AEffect* e = create(r.rate);
        openGateFully(e);
        EXPECT_EQ(e->initialDelay, r.delay) << "rate " << r.rate;
        GuardedChannel left(4096), right(4096);
        left[0] = 1.0f;
        right[0] = -0.5f;
        float* io[2] = {left.data(), right.data()};
        e->processReplacing(e, io, io, 4096);
        EXPECT_TRUE(left.guardsIntact() && right.guardsIntact()) << "rate " << r.rate;
        for (std::size_t i = 0; i < 4096; ++i) {
            const bool at = VstInt32(i) == e->initialDelay;
            ASSERT_EQ(left[i], at ? 1.0f : 0.0f) << "rate " << r.rate << ", frame " << i;
            ASSERT_EQ(right[i], at ? -0.5f : 0.0f) << "rate " << r.rate << ", frame " << i;
        }
        destroy(e);
    }
}

TEST_F(RateValidation, TheGateStaysFiniteWhileTheRateChangesUnderIt) {
    // Every program's filter at every rate, the rate changing between
    // blocks as a host that renegotiates would.
    AEffect* e = create();
    std::size_t at = 0, nonFinite = 0;
    for (int round = 0; round < 3; ++round)
        for (const RateRow& r : kRates) {
            dispatch(e, effSetProgram, 0, VstIntPtr(at / 512 % kNumPrograms));
            dispatch(e, effSetBlockSizeAndSampleRate, 0, 512, nullptr, r.rate);
            ASSERT_GE(e->initialDelay, 0);
            ASSERT_LE(e->initialDelay, 2047);
            GuardedChannel left(512), right(512);
            for (std::size_t i = 0; i < 512; ++i) {
                left[i] = testSample(at + i, 0);
                right[i] = testSample(at + i, 1);
            }
            float* io[2] = {left.data(), right.data()};
            e->processReplacing(e, io, io, 512);
            ASSERT_TRUE(left.guardsIntact() && right.guardsIntact()) << "rate " << r.rate;
            for (std::size_t i = 0; i < 512; ++i)
                nonFinite += !std::isfinite(left[i]) || !std::isfinite(right[i]);
            at += 512;
        }
    EXPECT_EQ(nonFinite, 0u);
}
