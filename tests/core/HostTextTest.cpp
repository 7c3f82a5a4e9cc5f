// What hosts list and show: each parameter's name, unit and value text, and
// the programs by number, each within the host's buffer.
#include <cstring>
#include <string>

#include "tests/core/TestHost.h"

using HostTexts = TestHost;

namespace {

// Not zero, so a terminating zero found in a buffer filled with it must have been written by the
// plug-in.
constexpr char kGuard = 0x5a;

// The answer to a text query in a guarded buffer; fails when anything past
// `size` bytes was written.
std::string ask(AEffect* e, VstInt32 opcode, VstInt32 index, std::size_t size, VstIntPtr value = 0,
                VstIntPtr* answer = nullptr) {
    char buffer[64];
    std::memset(buffer, kGuard, sizeof buffer);
    const VstIntPtr a = e->dispatcher(e, opcode, index, value, buffer, 0.0f);
    if (answer != nullptr)
        *answer = a;
    // Runs over the rest of the buffer and reports each changed byte, but does not stop the test,
    // so the caller still gets the text.
    for (std::size_t k = size; k < sizeof buffer; ++k)
        EXPECT_EQ(buffer[k], kGuard) << "opcode " << opcode << ", index " << index << ": wrote past " << size;
    // Looked for before the string is built: without a zero the conversion would read on through
    // the guard bytes and past the end of the buffer.
    if (std::memchr(buffer, '\0', size) == nullptr) {
        ADD_FAILURE() << "opcode " << opcode << ", index " << index << ": no terminating zero within " << size;
        return {};
    }
    return buffer;
}

}  // namespace

TEST_F(HostTexts, EveryParameterHasItsNameAndUnit) {
    AEffect* e = create();
    // One row per parameter in index order, so the position in this table is the parameter's
    // index.
    const struct {
        const char* name;
        const char* unit;
    } rows[paramCount] = {
        {"Thresh", "dB"}, {"Attack", "ms"}, {"Hold", "ms"}, {"Release", "ms"}, {"Trigger", ""}, {"Gate", ""},
        {"Zoom", ""},     {"Floor", ""},    {"Curve", ""},  {"Filter", ""},    {"Spare", ""},
    };
    for (int index = 0; index < paramCount; ++index) {
        EXPECT_EQ(ask(e, effGetParamName, index, kVstMaxParamStrLen), rows[index].name) << "index " << index;
        EXPECT_EQ(ask(e, effGetParamLabel, index, kVstMaxParamStrLen), rows[index].unit) << "index " << index;
    }
}

TEST_F(HostTexts, ValuesReadAsTheEditorWritesThemWithinEightBytes) {
    create();               // gate number 0
    AEffect* e = create();  // gate number 1, so "Gate 1" is the other instance's gate
    // Raw values and the text a host sees. The threshold is stored positive and shown negative and
    // rounded: 37.6 reads -38. The attack counts tenths below 10, so 5 reads 0.5, and whole
    // milliseconds from there on: 10 - 9 = 1 and 69 - 9 = 60. Gates are stored from 0 and shown
    // from 1, so 15 reads Gate 16; a trigger equal to the instance's own number reads own.
    const struct {
        int index;
        float raw;
        const char* shown;
    } rows[] = {
        {paramThreshold, 15, "-15"},
        {paramThreshold, 37.6f, "-38"},
        {paramThreshold, 60, "-60"},
        {paramAttack, 0, "0.0"},
        {paramAttack, 5, "0.5"},
        {paramAttack, 10, " 1"},
        {paramAttack, 69, "60"},
        {paramHold, 20, " 20"},
        {paramHold, 600, "600"},
        {paramRelease, 700, "700"},
        {paramTriggerSource, 1, "own"},
        {paramTriggerSource, 0, "Gate 1"},
        {paramTriggerSource, 15, "Gate 16"},
        {paramTriggerSource, 16, "-----"},
        {paramTriggerSource, 40, ""},
        {paramZoom, 6, "6"},
        {paramSoftgate, 0, "0"},
        {paramSoftgate, 500, "500"},
        {paramSoftgate, 992.1875f, "992"},
        {paramReleaseCurve, 0, "linear"},
        {paramReleaseCurve, 1, "log"},
        {paramReleaseCurve, 2, "soft"},
        {paramReleaseCurve, 7, ""},
        {paramTriggerFilter, 1, "high"},
        {paramTriggerFilter, 3, "low"},
        {paramGateNumber, 1, "Gate 2"},
        {paramSpare, 5, ""},
        // Texts longer than the host's buffer are cut to seven characters.
        {paramHold, 123456789.0f, "1234567"},
        {paramGateNumber, 1e7f, "Gate 10"},
    };
    for (const auto& r : rows) {
        e->setParameter(e, r.index, r.raw);
        EXPECT_EQ(ask(e, effGetParamDisplay, r.index, kVstMaxParamStrLen), r.shown)
            << "index " << r.index << ", raw " << r.raw;
        // The trigger texts depend on the instance's own number. Putting it back to 1 lets the
        // rows stand in any order.
        if (r.index == paramGateNumber)
            e->setParameter(e, paramGateNumber, 1.0f);
    }
}

TEST_F(HostTexts, ProgramsAreListedByNumber) {
    AEffect* e = create();
    // A new name goes to the selected program, so 6 is chosen before the renaming and 2
    // afterwards, which leaves a selection that the listing could disturb.
    dispatch(e, effSetProgram, 0, 6);
    // 23 characters and the terminating zero make 24 bytes, so this name tests the end of the
    // host's buffer.
    dispatch(e, effSetProgramName, 0, 0, const_cast<char*>("A name of twenty-three!"));
    dispatch(e, effSetProgram, 0, 2);
    const char* names[kNumPrograms] = {
        "Init", "Snare", "BD", "Toms", "Soft Gating -6 dB", "User 1", "A name of twenty-three!", "User 3", "User 4"};
    // The category makes no difference: -1 and 0 list the same nine names.
    for (VstIntPtr category : {-1, 0})
        for (int k = 0; k < kNumPrograms; ++k) {
            VstIntPtr answer = 0;
            EXPECT_EQ(ask(e, effGetProgramNameIndexed, k, kVstMaxProgNameLen, category, &answer), names[k]);
            EXPECT_EQ(answer, 1) << "program " << k;
        }
    EXPECT_EQ(dispatch(e, effGetProgram), 2) << "listing selects nothing";
    // One below the first program, one past the last, and a huge number. Unlike the parameter
    // texts, which are emptied for a bad index, the buffer here stays as it was, first byte
    // included.
    for (VstInt32 index : {-1, kNumPrograms, 1 << 30}) {
        char buffer[32];
        std::memset(buffer, kGuard, sizeof buffer);
        EXPECT_EQ(dispatch(e, effGetProgramNameIndexed, index, -1, buffer), 0) << "program " << index;
        for (char c : buffer)
            ASSERT_EQ(c, kGuard) << "program " << index << ": nothing is written";
    }
    // Program 0 exists, so the 0 answered here is due to the null buffer alone.
    EXPECT_EQ(dispatch(e, effGetProgramNameIndexed, 0, -1, nullptr), 0);
}
