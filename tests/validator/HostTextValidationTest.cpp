// Text queries as validators send them: buffers far larger than the
// conventional sizes, filled with a guard pattern, so that an answer that
// runs past its size or is left unterminated shows.
#include "tests/validator/ValidatorHost.h"

using HostTextValidation = ValidatorHost;

namespace {

constexpr char kGuard = 0x7f;

struct TextQuery {
    VstInt32 opcode;
    VstInt32 index;
    std::size_t size;  // the conventional buffer size for the answer
};

}  // namespace

TEST_F(HostTextValidation, EveryAnswerEndsWithinItsConventionalSize) {
    AEffect* e = create();
    std::vector<TextQuery> queries = {
        {effGetProgramName, 0, kVstMaxProgNameLen},
        {effGetEffectName, 0, kVstMaxEffectNameLen},
        {effGetVendorString, 0, kVstMaxVendorStrLen},
        {effGetProductString, 0, kVstMaxProductStrLen},
    };
    for (VstInt32 op : {effGetParamLabel, effGetParamDisplay, effGetParamName})
        for (VstInt32 index : {-1, 0, 1, 5, kNumParams - 1, kNumParams, 1000})
            queries.push_back({op, index, kVstMaxParamStrLen});
    for (VstInt32 program : {0, 4, 8})
        queries.push_back({effGetProgramNameIndexed, program, kVstMaxProgNameLen});
    // A program name longer than any record first, so the name answer is full.
    const std::string longName(300, 'n');
    for (int program : {0, 4, 8}) {
        dispatch(e, effSetProgram, 0, program);
        dispatch(e, effSetProgramName, 0, 0, const_cast<char*>(longName.c_str()));
        for (const TextQuery& q : queries) {
            char buffer[512];
            std::memset(buffer, kGuard, sizeof buffer);
            dispatch(e, q.opcode, q.index, 0, buffer);
            const void* end = std::memchr(buffer, '\0', q.size);
            EXPECT_NE(end, nullptr) << "opcode " << q.opcode << ", index " << q.index
                                    << ": the answer is terminated within " << q.size << " bytes";
            std::size_t touched = 0;
            for (std::size_t k = q.size; k < sizeof buffer; ++k)
                touched += buffer[k] != kGuard;
            EXPECT_EQ(touched, 0u) << "opcode " << q.opcode << ", index " << q.index << ": wrote past " << q.size;
        }
    }
    char name[512];
    dispatch(e, effGetProgramName, 0, 0, name);
    EXPECT_EQ(std::string(name), longName.substr(0, kVstMaxProgNameLen - 1)) << "the name was cut to the record";
}

TEST_F(HostTextValidation, QueriesOutsideTheTableLeaveTheBufferAlone) {
    // Opcodes the plug-in does not answer, and programs it does not have,
    // write nothing at all.
    AEffect* e = create();
    const struct {
        VstInt32 opcode;
        VstInt32 index;
    } unanswered[] = {{effGetProgramNameIndexed, kNumPrograms},
                      {effGetProgramNameIndexed, -1},
                      {effGetVendorVersion, 0},
                      {effGetTailSize, 0},
                      {200, 0},
                      {-1, 0}};
    for (const auto& q : unanswered) {
        char buffer[256];
        std::memset(buffer, kGuard, sizeof buffer);
        EXPECT_EQ(dispatch(e, q.opcode, q.index, 0, buffer), 0) << "opcode " << q.opcode << ", index " << q.index;
        std::size_t touched = 0;
        for (char c : buffer)
            touched += c != kGuard;
        EXPECT_EQ(touched, 0u) << "opcode " << q.opcode << ", index " << q.index;
    }
}
