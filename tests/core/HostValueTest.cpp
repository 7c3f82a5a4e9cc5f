// Parameters in the host's domain: getParameter answers raw / 1000, what
// automation reports, so a host that saves every answer, clamps it to 0..1
// and sets it again, in the same instance or in a new one, gets each
// setting back; values hosts stored earlier as raw numbers restore as they
// always did.
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "core/FaderScales.h"
#include "core/HostValue.h"
#include "core/RawValueRequest.h"
#include "editor/EditorGeometry.h"
#include "editor/Fader.h"
#include "tests/core/TestHost.h"

using HostValues = TestHost;

namespace {

std::uint32_t bits(float v) {
    std::uint32_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

float clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// Every value the threshold fader sends: each row of its travel, and every
// value that fine steps reach from those, clamped by the fader itself.
std::set<float> thresholdFaderValues() {
    const geometry::FaderPlace& p = geometry::thresholdFaderPlace;
    Fader fader(nullptr, nullptr, nullptr, p.left, p.top, p.minimum, p.maximum, p.travel, p.width);
    std::set<float> values;
    std::vector<float> todo;
    auto reach = [&](float v) {
        fader.setValue(v);
        if (values.insert(fader.getValue()).second)
            todo.push_back(fader.getValue());
    };
    for (int d = 0; d < int(p.travel); ++d)
        reach(fader.valueAt(p.top + d));
    while (!todo.empty()) {
        const float v = todo.back();
        todo.pop_back();
        for (float step : {thresholdFaderScale.fineStep, -thresholdFaderScale.fineStep})
            reach(v + step);
    }
    std::set<float> sent;
    for (float v : values)
        sent.insert(thresholdFaderScale.parameterFor(v));
    return sent;
}

// The raw values the editor makes for a row.
std::vector<float> editorValues(int index) {
    if (index == paramThreshold) {
        const std::set<float> values = thresholdFaderValues();
        return {values.begin(), values.end()};
    }
    const ParameterInfo& row = parameterTable[index];
    std::vector<float> values;
    for (int k = 0; double(row.editorMin) + k * double(row.editorStep) <= double(row.editorMax); ++k) {
        const float v = float(double(row.editorMin) + k * double(row.editorStep));
        if (v > row.editorMin && v < row.editorAfterMin)
            continue;
        values.push_back(v);
    }
    return values;
}

}  // namespace

TEST_F(HostValues, EveryEditorAndProgramValueSurvivesSaveClampAndRestore) {
    AEffect* a = create();
    AEffect* b = create();  // a new instance: it has answered nothing yet
    const float gateA = raw(a, paramGateNumber);
    int checked = 0, shared = 0;
    auto roundTrip = [&](int index, float value, const char* what) {
        ++checked;
        ASSERT_EQ(raw(a, index), value) << what;
        const float answer = a->getParameter(a, index);
        EXPECT_TRUE(answer >= 0.0f && answer <= 1.0f) << what << " index " << index << " value " << value;
        EXPECT_EQ(answer, hostValue(value)) << "getParameter answers what automation reports";
        a->setParameter(a, index, clamp01(answer));
        EXPECT_EQ(bits(raw(a, index)), bits(value))
            << what << " index " << index << " value " << value << ": the same instance";
        b->setParameter(b, index, clamp01(answer));
        const float restored = raw(b, index);
        if (bits(restored) == bits(value))
            return;
        // Only a threshold that shares its host value with the next float
        // may come back as that neighbour in a new instance.
        ++shared;
        EXPECT_EQ(index, paramThreshold) << what << " value " << value << " came back as " << restored;
        EXPECT_EQ(hostValue(restored), answer);
        EXPECT_TRUE(restored == std::nextafter(value, 0.0f) || restored == std::nextafter(value, 100.0f))
            << what << " threshold " << value << " came back as " << restored;
    };
    for (int index = 0; index < paramCount; ++index) {
        if (parameterTable[index].kind == ParameterKind::spare)
            continue;
        for (float value : editorValues(index)) {
            a->setParameter(a, index, value);
            roundTrip(index, value, "editor value");
        }
    }
    a->setParameter(a, paramGateNumber, gateA);
    for (int k = 0; k < kNumPrograms; ++k) {
        dispatch(a, effSetProgram, 0, k);
        for (int index = 0; index < paramCount; ++index)
            if (parameterTable[index].kind != ParameterKind::spare)
                roundTrip(index, raw(a, index), "program value");
    }
    EXPECT_GT(checked, 7000) << "every fader value, step and program value was tried";
    EXPECT_LT(shared, checked / 50);
}

TEST_F(HostValues, ValuesStoredAsRawNumbersRestoreAsBefore) {
    const struct {
        int index;
        float stored;
        float restored;
    } rows[] = {
        {paramThreshold, 40, 40},   {paramThreshold, 1, 1},          {paramThreshold, 37.5f, 37.5f},
        {paramAttack, 69, 69},      {paramAttack, -0.5f, -0.5f},     {paramHold, 600, 600},
        {paramHold, 0, 0},          {paramHold, 600.25f, 600.25f},   {paramRelease, 20, 20},
        {paramRelease, 5000, 5000}, {paramTriggerSource, 16, 16},    {paramGateNumber, 3, 3},
        {paramZoom, 3.7f, 3},       {paramSoftgate, 31.25f, 31.25f}, {paramReleaseCurve, 2, 2},
        {paramTriggerFilter, 1, 1},
    };
    AEffect* fresh = create();
    AEffect* listed = create();
    // A host reads every parameter while it builds its lists, then restores.
    for (int index = 0; index < paramCount; ++index)
        listed->getParameter(listed, index);
    for (AEffect* e : {fresh, listed})
        for (const auto& r : rows) {
            e->setParameter(e, r.index, r.stored);
            EXPECT_EQ(raw(e, r.index), r.restored) << "index " << r.index << " stored " << r.stored;
        }
}

TEST_F(HostValues, AnyValueHandedBackWithinTheInstanceComesBackExactly) {
    // Values no editor makes: a fractional hold, a softgate between steps,
    // and a threshold that shares its host value with its neighbour.
    float sharing = 31.25f;
    while (hostValue(sharing) != hostValue(std::nextafter(sharing, 100.0f)))
        sharing = std::nextafter(sharing, 100.0f);
    const struct {
        int index;
        float value;
        float inNewInstance;  // set in an instance that never answered it; 0: either of the sharing pair
    } rows[] = {
        {paramHold, 23.5f, 23.0f},  // 0.0235f x 1000 is 23.4999992: rounded to a whole raw value
        {paramSoftgate, 123.4f, 123.4f},
        {paramThreshold, sharing, 0.0f},
        {paramThreshold, std::nextafter(sharing, 100.0f), 0.0f},
    };
    AEffect* e = create();
    AEffect* other = create();
    for (const auto& r : rows) {
        e->setParameter(e, r.index, r.value);
        const float answer = e->getParameter(e, r.index);
        e->setParameter(e, r.index, 0.5f);  // the host moves the value meanwhile
        e->setParameter(e, r.index, answer);
        EXPECT_EQ(bits(raw(e, r.index)), bits(r.value)) << "index " << r.index << " value " << r.value;
        other->setParameter(other, r.index, answer);
        const float restored = raw(other, r.index);
        if (r.inNewInstance != 0.0f)
            EXPECT_EQ(restored, r.inNewInstance) << "index " << r.index << " value " << r.value;
        else
            EXPECT_TRUE(restored == sharing || restored == std::nextafter(sharing, 100.0f)) << restored;
    }
    // A host value of 1 or more is a raw value, whatever getParameter said.
    e->setParameter(e, paramRelease, 5000.0f);
    e->setParameter(e, paramRelease, e->getParameter(e, paramRelease));
    EXPECT_EQ(raw(e, paramRelease), 5.0f);
}

TEST_F(HostValues, TheRawValueRequestAnswersTheWorkingValue) {
    AEffect* e = create();
    e->setParameter(e, paramHold, 23.5f);
    float value = 0.0f;
    ASSERT_TRUE(requestRawValue(e, paramHold, value));
    EXPECT_EQ(value, 23.5f);
    ASSERT_TRUE(requestRawValue(e, paramSpare, value));
    EXPECT_EQ(value, 0.0f);
    RawValueRequest wrongSize{VstInt32(sizeof(RawValueRequest)) + 4, paramHold, -1.0f};
    EXPECT_EQ(dispatch(e, effVendorSpecific, kEditorPictureTag, kRawValueRequest, &wrongSize), 0);
    EXPECT_EQ(wrongSize.raw, -1.0f) << "a record of another size is not written";
    EXPECT_EQ(dispatch(e, effVendorSpecific, kEditorPictureTag, kRawValueRequest, nullptr), 0);
}
