// The renderer's parameter texts against the parameter table, row by row:
// every value the editor produces reads as a text that --set takes back to
// the same value, the plug-in keeps that value, and reading it back gives
// the same text. So the renderer and the editor cannot drift apart.
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "core/Parameters.h"
#include "effect/GateEffectEdit.h"
#include "host/ParameterNames.h"
#include "host/RenderError.h"
#include "tests/render/RenderRun.h"
#include "tests/support/RawValue.h"

namespace {

VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

// The raw values the editor produces for a row: each step of its range
// (whole numbers where it takes any fraction, and a few fractions besides).
std::vector<float> editorValues(const ParameterInfo& row) {
    std::vector<float> values;
    const double step = row.editorStep > 0.0f ? double(row.editorStep) : 1.0;
    for (double v = row.editorMin; v <= double(row.editorMax); v += step) {
        if (v > row.editorMin && v < row.editorAfterMin)
            continue;
        values.push_back(float(v));
    }
    if (row.editorStep == 0.0f)
        for (float fraction : {1.5f, 37.25f, 42.3f, 59.9f})
            values.push_back(fraction);
    return values;
}

// The part of a shown text that --set reads: the softgate's level in dB
// ("500 (-6 dB)") is for the eye only.
std::string settable(const std::string& shown) { return shown.substr(0, shown.find(" (")); }

bool refused(const std::string& assignment) {
    try {
        parseSetting(assignment, false);
    } catch (const RenderError& e) {
        return e.kind() == ErrorKind::usage;
    }
    return false;
}

TEST(ParameterRoundTrip, EveryEditorValueOfEveryRowSurvivesTextPluginAndText) {
    AEffect* e = createGateEffect(host);
    ASSERT_NE(e, nullptr);
    const float ownGate = rawValue(e, paramGateNumber);
    int rows = 0;
    for (int index = 0; index < paramCount; ++index) {
        const ParameterInfo& row = parameterTable[index];
        if (row.kind == ParameterKind::spare)
            continue;
        ++rows;
        for (float value : editorValues(row)) {
            const std::string shown = showParameter(index, value, ownGate);
            const std::string request = std::string(row.name) + "=" + settable(shown);
            ParameterSetting s;
            ASSERT_NO_THROW(s = parseSetting(request, false)) << request << " is refused";
            ASSERT_EQ(s.index, index) << request;
            const float sent = s.ownGate ? ownGate : s.raw;
            EXPECT_EQ(sent, value) << request << " sends another value";
            e->setParameter(e, index, sent);
            const float back = rawValue(e, index);
            EXPECT_EQ(back, value) << "the plug-in changed " << request;
            EXPECT_EQ(showParameter(index, back, ownGate), shown) << request << " reads back differently";
        }
        if (index == paramGateNumber)
            e->setParameter(e, index, ownGate);
    }
    EXPECT_EQ(settableNames().find("spare"), std::string::npos);
    EXPECT_EQ(rows, paramCount - 1) << "every row but the spare one";
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}

TEST(ParameterRoundTrip, AStepBeyondEitherEndOfEveryRangeIsRefusedWithoutForce) {
    for (int index = 0; index < paramCount; ++index) {
        const ParameterInfo& row = parameterTable[index];
        if (row.kind == ParameterKind::spare)
            continue;
        const float step = row.editorStep > 0.0f ? row.editorStep : 1.0f;
        std::vector<float> beyond = {row.editorMin - step, row.editorMax + step};
        if (row.editorAfterMin != 0.0f)
            beyond.push_back(row.editorMin + step);  // in the gap after the minimum
        for (float value : beyond) {
            // No own gate: a source beyond the ends reads as a gate, never "internal".
            const std::string shown = showParameter(index, value, std::nanf(""));
            const std::string request = std::string(row.name) + "=" + settable(shown);
            EXPECT_TRUE(refused(request)) << request << " lies outside the editor's range";
        }
    }
}

// The same through the renderer binary: the summary reads the settings back
// from the loaded plug-in in the texts --set took.
TEST_F(RenderTest, SummaryReadsBackEachSettingInTheTextItWasGivenIn) {
    writeAudio(dir / "in.wav", silence(4410));
    std::vector<std::string> args = {"in.wav", "-o", "out.wav"};
    std::vector<std::string> expected;
    for (int index : {paramThreshold, paramAttack, paramHold, paramRelease, paramReleaseCurve, paramSoftgate,
                      paramTriggerFilter, paramTriggerSource}) {
        const ParameterInfo& row = parameterTable[index];
        const std::vector<float> values = editorValues(row);
        // A source of no gate: any other would need a track holding that gate.
        const float value = index == paramTriggerSource ? values.back() : values[values.size() / 3];
        const std::string shown = showParameter(index, value, 0.0f);
        args.insert(args.end(), {"--set", std::string(row.name) + "=" + settable(shown)});
        expected.push_back(std::string(row.name) + " " + shown);
    }
    const RunResult run = render(args);
    ASSERT_EQ(run.status, 0) << run.err;
    // The summary as one line: its wrapped lines joined, runs of blanks as one.
    std::string summary;
    for (char c : run.out + run.err)
        if (!std::isspace((unsigned char)c))
            summary += c;
        else if (!summary.empty() && summary.back() != ' ')
            summary += ' ';
    for (const std::string& text : expected)
        EXPECT_NE(summary.find(text), std::string::npos) << text << " not in: " << summary;
}

}  // namespace
