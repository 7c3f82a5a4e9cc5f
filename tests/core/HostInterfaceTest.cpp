// What the plug-in answers to its host: the record, the dispatcher table,
// names, capabilities, and bad host input.
#include <cstring>

#include "core/PluginFacts.h"
#include "tests/core/TestHost.h"

using HostInterface = TestHost;

TEST_F(HostInterface, RecordCarriesIdentityCountsAndFlags) {
    AEffect* e = create();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->magic, kEffectMagic);
    EXPECT_EQ(e->numPrograms, 9);
    EXPECT_EQ(e->numParams, 11);
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    // Compared as a whole, so a flag too many fails as well as one missing.
    EXPECT_EQ(e->flags, effFlagsHasEditor | effFlagsHasVu | effFlagsCanMono | effFlagsCanReplacing);
    EXPECT_EQ(e->uniqueID, 0x54764877) << "unique ID is 'TvHw'";
    EXPECT_EQ(e->version, 1);
    EXPECT_EQ(e->initialDelay, 0);
    EXPECT_EQ(e->ioRatio, 1.0f);
    EXPECT_EQ(e->resvd1, 0);
    EXPECT_EQ(e->resvd2, 0);
    EXPECT_EQ(e->realQualities, 0);
    EXPECT_EQ(e->offQualities, 0);
    EXPECT_EQ(e->user, nullptr);
    EXPECT_NE(e->process, nullptr);
    EXPECT_NE(e->processReplacing, nullptr);
    // The plug-in offers no double precision processing, and the flags above do not announce any.
    EXPECT_EQ(e->processDoubleReplacing, nullptr);
    for (char c : e->future)
        EXPECT_EQ(c, 0);
}

TEST_F(HostInterface, HostVersionZeroCreatesNothing) {
    // Has to be set before create(), because creation is what depends on the answer. The count of
    // 0 afterwards shows that the refused attempt left nothing registered.
    versionAnswer = 0;
    EXPECT_EQ(create(), nullptr);
    EXPECT_EQ(gateRegistry().liveInstanceCount.load(), 0);
    EXPECT_EQ(createGateEffect(nullptr), nullptr) << "no host callback, no instance";
}

TEST_F(HostInterface, DispatcherAnswersTable) {
    AEffect* e = create();
    // One call and its expected answer. The value and opt fields fill the matching dispatcher
    // arguments, while the index is 0 and the pointer null in each row, so an opcode that needs a
    // buffer is asked without one.
    struct Row {
        VstInt32 opcode;
        VstIntPtr value;
        float opt;
        VstIntPtr answer;
    };
    // The rows run in order on the same instance, so settings carry over. The numbers at the end
    // are raw opcodes, among them a negative one and a huge one, which must not be used to index
    // anything.
    const Row rows[] = {
        {effOpen, 0, 0, 0},
        {effGetProgram, 0, 0, 0},
        {effGetVu, 0, 0, 0},
        {effSetSampleRate, 0, 48000, 0},
        {effSetBlockSize, 512, 0, 0},
        {effSetBlockSizeAndSampleRate, 256, 44100, 1},
        {effMainsChanged, 0, 0, 0},
        {effMainsChanged, 1, 0, 0},
        {effEditClose, 0, 0, 0},
        {effEditIdle, 0, 0, 0},
        {effIdentify, 0, 0, kEffectIdentify},
        {effCanBeAutomated, 0, 0, 1},
        {effGetNumProgramCategories, 0, 0, 1},
        {effKeysRequired, 0, 0, 1},
        {effConnectInput, 1, 0, 1},
        {effConnectOutput, 1, 0, 1},
        {effGetVstVersion, 0, 0, 2},
        // Opcodes this plug-in does not use answer 0.
        {effGetChunk, 0, 0, 0},
        {effSetChunk, 0, 0, 0},
        {effProcessEvents, 0, 0, 0},
        {effString2Parameter, 0, 0, 0},
        {effGetInputProperties, 0, 0, 0},
        {effGetOutputProperties, 0, 0, 0},
        {effGetPlugCategory, 0, 0, 0},
        {effSetBypass, 1, 0, 0},
        {effGetVendorVersion, 0, 0, 0},
        {effGetTailSize, 0, 0, 0},
        {effStartProcess, 0, 0, 0},
        {effStopProcess, 0, 0, 0},
        {16, 0, 0, 0},
        {99, 0, 0, 0},
        {-1, 0, 0, 0},
        {1 << 30, 0, 0, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(dispatch(e, r.opcode, 0, r.value, nullptr, r.opt), r.answer) << "opcode " << r.opcode;
    // 512 and 48000 were set by earlier rows; finding 256 and 44100 here proves that the combined
    // opcode stored both of its values.
    EXPECT_EQ(gate(e).getBlockSize(), 256);
    EXPECT_EQ(gate(e).getSampleRate(), 44100.0f);
}

TEST_F(HostInterface, NamesFitTheirBuffers) {
    AEffect* e = create();
    struct Row {
        VstInt32 opcode;
        const char* text;
        int size;
    };
    const Row rows[] = {
        {effGetEffectName, "Hushwarden", kVstMaxEffectNameLen},
        {effGetProductString, "Hushwarden", kVstMaxProductStrLen},
        {effGetVendorString, "Tavro", kVstMaxVendorStrLen},
    };
    for (const Row& r : rows) {
        char buffer[80];
        // Filled with a letter first, so that any byte written past the length the host allows
        // shows up as a change. The buffer is larger than each of the limits, which keeps such a
        // write inside the test's own memory.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(dispatch(e, r.opcode, 0, 0, buffer), 1);
        EXPECT_STREQ(buffer, r.text);
        for (int i = r.size; i < int(sizeof buffer); ++i)
            ASSERT_EQ(buffer[i], 'x') << "wrote past the host's buffer";
        // The answer changes from 1 to 0, so a host can tell that no text was delivered.
        EXPECT_EQ(dispatch(e, r.opcode, 0, 0, nullptr), 0) << "no buffer, nothing done";
    }
}

TEST_F(HostInterface, ParameterTextQueriesOutsideTheTableWriteAnEmptyTextAndNothingElse) {
    AEffect* e = create();
    for (VstInt32 op : {effGetParamLabel, effGetParamDisplay, effGetParamName})
        for (VstInt32 index : {11, -1, 1 << 30}) {
            // Starts with a text, so the test can tell a cleared buffer from one left alone. The
            // answer is 0, yet a host that ignores it and prints the buffer shows nothing stale.
            char buffer[16] = "untouched";
            EXPECT_EQ(dispatch(e, op, index, 0, buffer), 0);
            EXPECT_STREQ(buffer, "") << "opcode " << op << ", index " << index << ": the old text is gone";
            EXPECT_STREQ(buffer + 1, "ntouched") << "only the terminating zero is written";
            EXPECT_EQ(dispatch(e, op, index, 0, nullptr), 0);
        }
}

TEST_F(HostInterface, CanDoAnswersOnlyTheThreeChannelLayouts) {
    AEffect* e = create();
    struct Row {
        const char* text;
        VstIntPtr answer;
    };
    // Only an exact match counts: a trailing space, capitals or an empty text are turned down. In
    // VST 2, -1 is a definite no, whereas 0 would mean that the plug-in does not know.
    const Row rows[] = {
        {"1in1out", 1}, {"1in2out", 1},  {"2in2out", 1},           {"2in2out ", -1}, {"2IN2OUT", -1},
        {"", -1},       {"2in1out", -1}, {"receiveVstEvents", -1}, {"bypass", -1},
    };
    // The dispatcher takes a pointer to writable memory, but these are string literals, so the
    // plug-in may only read the text.
    for (const Row& r : rows)
        EXPECT_EQ(dispatch(e, effCanDo, 0, 0, const_cast<char*>(r.text)), r.answer) << '"' << r.text << '"';
    EXPECT_EQ(dispatch(e, effCanDo, 0, 0, nullptr), -1);
}

TEST_F(HostInterface, EditorRectIs362By283) {
    AEffect* e = create();
    ERect* rect = nullptr;
    // The plug-in hands out a pointer to a rectangle instead of filling one in, so the host passes
    // the address of its own pointer.
    EXPECT_EQ(dispatch(e, effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 283);
    EXPECT_EQ(rect->right, 362);
    EXPECT_EQ(dispatch(e, effEditGetRect, 0, 0, nullptr), 0) << "a null ERect** is not written through";
}

TEST_F(HostInterface, ParameterChangesPostAnEditorUpdate) {
    AEffect* e = create();
    AEffEditor* editor = gate(e).getEditor();
    ASSERT_NE(editor, nullptr);
    // Uses up any update left over from creation, so that the one seen below can only come from
    // setParameter.
    dispatch(e, effEditIdle);
    EXPECT_FALSE(editor->updatePending());
    e->setParameter(e, 10, 5.0f);
    EXPECT_TRUE(editor->updatePending()) << "even the spare parameter asks the editor to refresh";
    dispatch(e, effEditIdle);
    EXPECT_FALSE(editor->updatePending()) << "idle consumes the update";
}

TEST_F(HostInterface, SetParameterAutomatedReportsHostValue) {
    AEffect* e = create();
    // Takes the value in the plug-in's own unit and tells the host a scaled one: 20 is stored as
    // 20 and reported as 20 / 1000 = 0.02.
    gate(e).setParameterAutomated(0, 20.0f);
    EXPECT_EQ(raw(e, 0), 20.0f);
    ASSERT_EQ(automation.size(), 1u);
    EXPECT_EQ(automation[0].index, 0);
    EXPECT_EQ(automation[0].value, 0.02f);
    EXPECT_EQ(e->getParameter(e, 0), automation[0].value) << "getParameter answers what automation reports";
    // The host plays the automation back as 0.02; the setter turns it into 20.
    e->setParameter(e, 0, 5.0f);
    e->setParameter(e, 0, automation[0].value);
    EXPECT_EQ(raw(e, 0), 20.0f);
}

TEST_F(HostInterface, SuspendClearsOnlyTheDelayLine) {
    AEffect* e = create();
    GateEffect& g = gate(e);
    // Marks both channels at places far apart in the ring, and gives the index, gain and envelope
    // values that a full reset would wipe out.
    g.engine.delayRing[5][0] = 0.5f;
    g.engine.delayRing[2047][1] = -0.25f;
    g.engine.delayIndex = 17;
    g.engine.gateGain.store(0.75f);
    g.engine.envelopeState.store(Hold);
    // Value 0 suspends. Old audio is gone when the host starts again, while the gate goes on from
    // the state and ring position it had.
    dispatch(e, effMainsChanged, 0, 0);
    for (const auto& frame : g.engine.delayRing) {
        ASSERT_EQ(frame[0], 0.0f);
        ASSERT_EQ(frame[1], 0.0f);
    }
    EXPECT_EQ(g.engine.delayIndex, 17);
    EXPECT_EQ(g.engine.gateGain.load(), 0.75f);
    EXPECT_EQ(g.engine.envelopeState.load(), Hold);
    // A fresh mark after the clearing: value 1 resumes, and if that cleared the ring too, the mark
    // would be lost.
    g.engine.delayRing[3][0] = 1.0f;
    dispatch(e, effMainsChanged, 0, 1);
    EXPECT_EQ(g.engine.delayRing[3][0], 1.0f) << "resume does nothing";
}

TEST_F(HostInterface, CloseDestroysTheInstance) {
    AEffect* a = create();
    AEffect* b = create();
    // The registry's count follows each creation and each close by one, and returns to 0 with the
    // last instance.
    EXPECT_EQ(gateRegistry().liveInstanceCount.load(), 2);
    destroy(a);
    EXPECT_EQ(gateRegistry().liveInstanceCount.load(), 1);
    destroy(b);
    EXPECT_EQ(gateRegistry().liveInstanceCount.load(), 0);
}

TEST_F(HostInterface, ForeignRecordsAreIgnored) {
    AEffect fake{};
    fake.magic = 0x12345678;
    AEffect* e = create();
    // Calls the real functions with a record that is not the plug-in's. effIdentify suits this
    // because a genuine instance answers it with kEffectIdentify, so the 0 shows that the call was
    // turned away.
    EXPECT_EQ(e->dispatcher(&fake, effIdentify, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(e->dispatcher(nullptr, effIdentify, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(e->getParameter(nullptr, 0), 0.0f);
    // These two return nothing to compare; the test passes when they come back without touching
    // the null pointers.
    e->setParameter(nullptr, 0, 1.0f);
    e->processReplacing(nullptr, nullptr, nullptr, 16);
}
