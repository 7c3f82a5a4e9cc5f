// The faders' mappings: a fader at the value that shows a parameter sends
// that parameter back, over every value the editor produces, and the
// fader's ends are the ends of the parameter's range.
#include <gtest/gtest.h>

#include <cmath>

#include "core/FaderScales.h"

namespace {

const FaderScale* const kScales[] = {&thresholdFaderScale, &attackFaderScale, &holdFaderScale, &releaseFaderScale,
                                     &zoomFaderScale};

// Steps through each range by one and sends the value to the fader and back. The bounds are
// asserted first, since a position outside the fader's range could never be sent by it. Exact
// comparison works because whole numbers of this size are exact in a float.
TEST(FaderScales, EveryWholeParameterValueSurvivesTheTripThroughItsFader) {
    for (const FaderScale* scale : kScales) {
        const ParameterInfo& row = scale->row();
        for (float p = row.editorMin; p <= row.editorMax; p += 1.0f) {
            const std::int64_t v = scale->valueFor(p);
            ASSERT_GE(v, std::int64_t(scale->minimum())) << row.name << " " << p;
            ASSERT_LE(v, std::int64_t(scale->maximum())) << row.name << " " << p;
            EXPECT_EQ(scale->parameterFor(float(v)), p) << row.name << " at fader value " << v;
        }
    }
}

TEST(FaderScales, FaderEndsSendTheEndsOfTheParameterRange) {
    for (const FaderScale* scale : kScales) {
        const ParameterInfo& row = scale->row();
        const float top = scale->parameterFor(scale->minimum());
        const float bottom = scale->parameterFor(scale->maximum());
        // Apart from the direct mapping, the scales run downwards: the fader's minimum sends the
        // parameter's largest value.
        const bool upsideDown = scale->mapping != FaderMapping::direct;
        EXPECT_EQ(top, upsideDown ? row.editorMax : row.editorMin) << row.name;
        EXPECT_EQ(bottom, upsideDown ? row.editorMin : row.editorMax) << row.name;
    }
}

TEST(FaderScales, SendingTakesIntegerPartsAsTheEditorDoes) {
    EXPECT_EQ(thresholdFaderScale.parameterFor(37.75f), 37.75f) << "the threshold keeps fractions";
    EXPECT_EQ(zoomFaderScale.parameterFor(7.9f), 7.0f);
    // The position is cut to 100 and taken from the top of the range: 600 - 100 = 500. The release
    // line does the same with 920 - 20 = 900.
    EXPECT_EQ(holdFaderScale.parameterFor(100.9f), 500.0f);
    EXPECT_EQ(releaseFaderScale.parameterFor(20.5f), 900.0f);
    // One fine step of 120 from the top: square root 10.95, attack 69 - 10.
    EXPECT_EQ(attackFaderScale.parameterFor(attackFaderScale.fineStep), 59.0f);
    // Just under the square 100: the root 9.9995 is cut to 9, and 69 - 9 = 60. At 100 the result
    // would already be 59.
    EXPECT_EQ(attackFaderScale.parameterFor(99.99f), 60.0f);
}

TEST(FaderScales, ParametersBeyondTheTopPutTheFaderAtItsBottomEnd) {
    // These positions come out negative instead of being clamped, for example 600 - 601 = -1. For
    // the attack the sign has to outlive the squaring: 69 - 70 is -1, whose plain square 1 would
    // be a valid position.
    EXPECT_LT(attackFaderScale.valueFor(70.0f), 0);
    EXPECT_LT(holdFaderScale.valueFor(601.0f), 0);
    EXPECT_LT(releaseFaderScale.valueFor(921.0f), 0);
    EXPECT_LT(thresholdFaderScale.valueFor(-1.0f), 0);
    EXPECT_EQ(attackFaderScale.valueFor(68.9f), 1) << "the integer part of the attack is shown";
    EXPECT_EQ(releaseFaderScale.valueFor(std::nanf("")), 920) << "NaN reads as 0";
}

}  // namespace
