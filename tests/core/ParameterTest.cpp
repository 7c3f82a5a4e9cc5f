// The parameter setter, the getter and the programs.
#include <cmath>
#include <cstring>
#include <atomic>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "tests/core/TestHost.h"

using Parameters = TestHost;

// A new instance holds program 0 with the gate fully shut: gain 0 and the release already at its
// end, 1.0. Both flags start raised, so whoever consumes them does a first update without any
// parameter change.
TEST_F(Parameters, ConstructionLeavesProgramZeroAndAClosedGate) {
    AEffect* e = create();
    GateEffect& g = gate(e);
    // In parameter order: threshold, attack, hold, release, trigger source, gate number, zoom,
    // softgate, release curve, trigger filter.
    const float expected[10] = {15, 69, 20, 700, 0, 0, 1, 0, 2, 0};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(raw(e, i), expected[i]) << "parameter " << i;
    // The derived amplitude must already match the threshold: 90 - 15 = 75 dB gives about 5623,
    // and divided by 32768 about 0.172.
    EXPECT_EQ(g.thresholdAmplitude.load(), float(std::pow(10.0, 75.0 / 20.0) / 32768.0));
    EXPECT_EQ(g.engine.envelopeState.load(), Closed);
    EXPECT_EQ(g.engine.gateGain.load(), 0.0f);
    EXPECT_EQ(g.engine.releasePosition.load(), 1.0f);
    EXPECT_EQ(g.lookAhead.load(), 0u);
    EXPECT_EQ(g.listRefresh.load(), 1);
    EXPECT_EQ(g.curveChanged.load(), 1);
    EXPECT_EQ(g.listenTrigger.load(), 0);
    EXPECT_EQ(dispatch(e, effGetProgram), 0);
    // Covers all programs and not just the current one, because a marker left in a record would
    // come out as a value when that program is selected later.
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(g.program(k).triggerSource, 0.0f) << "keep markers replaced in program " << k;
        EXPECT_EQ(g.program(k).gateNumber, 0.0f);
    }
}

TEST_F(Parameters, SetterReadsHostValuesBetweenZeroAndOne) {
    AEffect* e = create();
    struct Row {
        int index;
        float sent;
        float stored;
    };
    const Row rows[] = {
        {0, 0.015f, 15}, {0, 15.0f, 15},  {3, 0.5f, 500},     {3, 1.0f, 1},      {3, 0.0f, 0},
        {2, 0.0004f, 0}, {2, 0.0005f, 1}, {2, 0.9999f, 1000}, {1, -0.5f, -0.5f}, {2, 600.25f, 600.25f},
        {7, 0.5f, 500},  {8, 0.001f, 1},  {9, 3.0f, 3},       {4, 0.016f, 16},
    };
    for (const Row& r : rows) {
        e->setParameter(e, r.index, r.sent);
        EXPECT_EQ(raw(e, r.index), r.stored) << "index " << r.index << " sent " << r.sent;
    }
}

TEST_F(Parameters, HostValueRuleFormsItsProductInDouble) {
    // 0.0145f x 1000 is 14.4999995... in double: truncating 14.9999995 gives
    // 14, whereas a float product would round to 14.5 and give 15. The
    // threshold, which takes fractions, reads the float whose host value
    // 0.0145f is: 14.5.
    AEffect* e = create();
    e->setParameter(e, paramHold, 0.0145f);
    EXPECT_EQ(raw(e, paramHold), 14.0f);
    e->setParameter(e, paramThreshold, 0.0145f);
    EXPECT_EQ(raw(e, paramThreshold), 14.5f);
}

// The threshold counts downwards from 90 dB: 90 gives 1/32768 and 60 gives about 0.00097. It is
// not clamped, so -10 means 100 dB and an amplitude of about 3.05. The comparison is exact, which
// needs the setter to work in double and round to float once, at the end.
TEST_F(Parameters, ThresholdAmplitudeFollowsThreshold) {
    AEffect* e = create();
    for (float t : {1.0f, 15.0f, 20.0f, 37.5f, 60.0f, 90.0f, -10.0f}) {
        e->setParameter(e, 0, t);
        const float expected = float(std::pow(10.0, (90.0 - double(t)) / 20.0) / 32768.0);
        EXPECT_EQ(gate(e).thresholdAmplitude.load(), expected) << "threshold " << t;
    }
}

// The fraction is cut towards zero, so -2.5 gives -2. A plain conversion to int is undefined in
// C++ for numbers outside its range and for NaN; here these end at the nearest limit and at 0. As
// a float the upper limit reads as 2147483648, which the literal below rounds to as well.
TEST_F(Parameters, ZoomStoresItsIntegerPart) {
    AEffect* e = create();
    const struct {
        float sent;
        float read;
    } rows[] = {{3.7f, 3},
                {16, 16},
                {-2.5f, -2},
                {1e20f, 2147483647.0f},
                {-1e20f, -2147483648.0f},
                {std::numeric_limits<float>::quiet_NaN(), 0},
                {std::numeric_limits<float>::infinity(), 2147483647.0f}};
    for (auto r : rows) {
        e->setParameter(e, 6, r.sent);
        EXPECT_EQ(raw(e, 6), r.read) << "zoom sent " << r.sent;
    }
}

TEST_F(Parameters, EachParameterLandsInTheWordTheEngineAndTheEditorRead) {
    // The named words, in parameter order: a value set for one index changes
    // its own word and no other.
    using Reader = float (*)(GateEffect&);
    // Goes to the members directly, past the getter, so a setter and getter that agree on the same
    // wrong word are still caught. Zoom is converted because its word is an integer.
    const Reader words[10] = {
        [](GateEffect& g) { return g.threshold.load(); },     [](GateEffect& g) { return g.attack.load(); },
        [](GateEffect& g) { return g.hold.load(); },          [](GateEffect& g) { return g.release.load(); },
        [](GateEffect& g) { return g.triggerSource.load(); }, [](GateEffect& g) { return g.gateNumber.load(); },
        [](GateEffect& g) { return float(g.zoom.load()); },   [](GateEffect& g) { return g.softgate.load(); },
        [](GateEffect& g) { return g.releaseCurve.load(); },  [](GateEffect& g) { return g.triggerFilter.load(); },
    };
    AEffect* e = create();
    GateEffect& g = gate(e);
    for (int index = 0; index < 10; ++index) {
        float before[10];
        for (int k = 0; k < 10; ++k)
            before[k] = words[k](g);
        // Gives 3 to 12: above 1, so nothing is scaled; whole, so zoom keeps it; and for each
        // index different from the value the construction left there.
        const float sent = 3.0f + float(index);
        e->setParameter(e, index, sent);
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(words[k](g), k == index ? sent : before[k]) << "set " << index << ", word " << k;
        EXPECT_EQ(raw(e, index), sent);
    }
}

// The index comes from the host unchecked. Negative and very large ones must neither write next to
// the parameters nor read there; asking for them gives 0.
TEST_F(Parameters, OtherIndicesStoreNothing) {
    AEffect* e = create();
    float before[10];
    for (int i = 0; i < 10; ++i)
        before[i] = raw(e, i);
    for (int index : {10, 11, 100, -1, -100000, 1 << 30}) {
        e->setParameter(e, index, 5.0f);
        EXPECT_EQ(raw(e, index), 0.0f);
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(raw(e, i), before[i]);
}

// Choosing a curve closes the envelope at once but leaves the gain alone, so the gain does not
// jump to zero in that moment. The state is set up by hand as an open gate, and curveChanged is
// cleared first because construction already raises it.
TEST_F(Parameters, ReleaseCurveClosesTheEnvelopeButKeepsTheGain) {
    AEffect* e = create();
    GateEffect& g = gate(e);
    g.engine.envelopeState.store(Hold);
    g.engine.gateGain.store(1.0f);
    g.curveChanged.store(0);
    e->setParameter(e, 8, 1.0f);
    EXPECT_EQ(g.engine.envelopeState.load(), Closed);
    EXPECT_EQ(g.engine.gateGain.load(), 1.0f);
    EXPECT_EQ(g.curveChanged.load(), 1);
}

// A new floor from the editor: a gate at rest, or one with no trigger
// source, takes it as its gain at once; a gate a trigger holds open or
// releases keeps its gain until it next closes.
TEST_F(Parameters, ANewFloorIsTheGainOfAGateAtRestOrWithoutTrigger) {
    struct Case {
        EnvelopeState state;
        float source;
        bool takesIt;
    };
    // Source 0 and source 3 both count as having a trigger; with kTriggerSourceNone the state no
    // longer matters, and even Hold and Release take the new floor.
    const Case cases[] = {{Closed, 0.0f, true},
                          {Attack, 0.0f, false},
                          {Hold, 3.0f, false},
                          {Release, 0.0f, false},
                          {Hold, float(kTriggerSourceNone), true},
                          {Release, float(kTriggerSourceNone), true}};
    AEffect* e = create();
    GateEffect& g = gate(e);
    for (const Case& c : cases) {
        g.engine.envelopeState.store(c.state);
        // Set again for every case, so that a kept gain (0.75) can be told from a taken one (31.25
        // / 1000 = 0.03125).
        g.engine.gateGain.store(0.75f);
        g.triggerSource.store(c.source);
        g.restAtFloor(31.25);
        EXPECT_EQ(g.engine.gateGain.load(), c.takesIt ? 0.03125f : 0.75f)
            << "state " << int(c.state) << " source " << c.source;
        EXPECT_EQ(g.engine.envelopeState.load(), c.state) << "the envelope goes on as it was";
    }
}

// Only the trigger source (4) and the trigger filter (9) ask for a list refresh. The flag is
// cleared before each step, since construction and the step before leave it at 1; the threshold
// then shows that an ordinary parameter does not raise it.
TEST_F(Parameters, SourceAndFilterRaiseTheListRefresh) {
    AEffect* e = create();
    for (int index : {4, 9}) {
        gate(e).listRefresh.store(0);
        e->setParameter(e, index, 1.0f);
        EXPECT_EQ(gate(e).listRefresh.load(), 1) << "index " << index;
    }
    gate(e).listRefresh.store(0);
    e->setParameter(e, 0, 20.0f);
    EXPECT_EQ(gate(e).listRefresh.load(), 0);
}

// Selecting a program must bring in its name and all ten values. Gate number and trigger source
// read 0 throughout, since the keep markers were replaced at construction. Softgate 500 in program
// 4 stands for 500 / 1000 = 0.5, which is about -6 dB.
TEST_F(Parameters, FactoryProgramsLoadWithTheirValues) {
    AEffect* e = create();
    struct Row {
        int program;
        const char* name;
        float values[10];
    };
    const Row rows[] = {
        {0, "Init", {15, 69, 20, 700, 0, 0, 1, 0, 2, 0}},
        {1, "Snare", {28, 1, 140, 20, 0, 0, 6, 0, 1, 2}},
        {2, "BD", {33, 2, 80, 80, 0, 0, 7, 0, 1, 3}},
        {3, "Toms", {25, 1, 220, 880, 0, 0, 2, 0, 0, 0}},
        {4, "Soft Gating -6 dB", {20, 1, 140, 20, 0, 0, 2, 500, 1, 0}},
        {5, "User 1", {15, 69, 20, 700, 0, 0, 1, 0, 2, 0}},
        {8, "User 4", {15, 69, 20, 700, 0, 0, 1, 0, 2, 0}},
    };
    for (const Row& r : rows) {
        dispatch(e, effSetProgram, 0, r.program);
        EXPECT_EQ(dispatch(e, effGetProgram), r.program);
        char name[kVstMaxProgNameLen];
        dispatch(e, effGetProgramName, 0, 0, name);
        EXPECT_STREQ(name, r.name);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(raw(e, i), r.values[i]) << r.name << " parameter " << i;
    }
}

// The setter writes into the current program's record as well as the working values, so an edit
// survives a change to another program and back. Program 1 still gives its own hold, 140, and not
// the 333 set in program 3.
TEST_F(Parameters, EditsLiveInTheCurrentProgram) {
    AEffect* e = create();
    dispatch(e, effSetProgram, 0, 3);
    e->setParameter(e, 2, 333.0f);
    e->setParameter(e, 4, 16.0f);
    dispatch(e, effSetProgram, 0, 1);
    EXPECT_EQ(raw(e, 2), 140.0f);
    EXPECT_EQ(raw(e, 4), 0.0f) << "an unedited program brings the trigger back to internal";
    dispatch(e, effSetProgram, 0, 3);
    EXPECT_EQ(raw(e, 2), 333.0f);
    EXPECT_EQ(raw(e, 4), 16.0f);
}

// The gate number is also an entry in the registry that instances share. Loading a program with
// another number has to give up the old slot and take the new one; otherwise slot 7 would stay
// occupied by a gate that is no longer there.
TEST_F(Parameters, ProgramSelectionMovesAChangedGateNumberBack) {
    AEffect* e = create();
    dispatch(e, effSetProgram, 0, 2);
    e->setParameter(e, 5, 7.0f);
    EXPECT_EQ(gateRegistry().gateSlotTable[7].load(), 1);
    dispatch(e, effSetProgram, 0, 4);
    EXPECT_EQ(raw(e, 5), 0.0f);
    EXPECT_EQ(gateRegistry().gateSlotTable[7].load(), 0);
    EXPECT_EQ(gateRegistry().gateSlotTable[0].load(), 1);
}

TEST_F(Parameters, BadProgramNumbersChangeNothing) {
    AEffect* e = create();
    dispatch(e, effSetProgram, 0, 4);
    // Program 4 has threshold 20, so 42 shows that a bad number does not reload the current
    // program either.
    e->setParameter(e, 0, 42.0f);
    // The last two have only zeros in their low 32 bits: a number cut to 32 bits before the range
    // check would pass as program 0.
    const VstIntPtr bad[] = {9, 10, -1, -9, INT32_MIN, INT32_MAX, VstIntPtr(-1) << 40, VstIntPtr(1) << 40};
    for (VstIntPtr k : bad) {
        dispatch(e, effSetProgram, 0, k);
        EXPECT_EQ(dispatch(e, effGetProgram), 4) << "program " << k;
        EXPECT_EQ(raw(e, 0), 42.0f);
    }
    // Called without the dispatcher, so setProgram itself has to check both ends of the range.
    gate(e).setProgram(-3);
    gate(e).setProgram(9);
    EXPECT_EQ(dispatch(e, effGetProgram), 4);
}

// A record holds 24 bytes with the terminating zero, so 23 characters remain: a name ending in "w"
// just fits and a longer one is cut there. An empty name is kept as empty.
TEST_F(Parameters, ProgramNamesAreCutToTheRecord) {
    AEffect* e = create();
    struct Row {
        const char* sent;
        const char* kept;
    };
    const Row rows[] = {
        {"My Snare", "My Snare"},
        {"abcdefghijklmnopqrstuvw", "abcdefghijklmnopqrstuvw"},
        {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvw"},
        {"", ""},
    };
    for (const Row& r : rows) {
        dispatch(e, effSetProgramName, 0, 0, const_cast<char*>(r.sent));
        char buffer[64];
        // The fill makes any write past the first kVstMaxProgNameLen bytes visible, including zero
        // padding, which a string comparison would not show.
        std::memset(buffer, 'x', sizeof buffer);
        dispatch(e, effGetProgramName, 0, 0, buffer);
        EXPECT_STREQ(buffer, r.kept);
        for (int i = kVstMaxProgNameLen; i < int(sizeof buffer); ++i)
            ASSERT_EQ(buffer[i], 'x') << "wrote past the program name buffer";
    }
    // A null pointer must be ignored in both directions; the rename must also not reach program 1,
    // checked next.
    dispatch(e, effSetProgramName, 0, 0, nullptr);
    dispatch(e, effGetProgramName, 0, 0, nullptr);
    dispatch(e, effSetProgram, 0, 1);
    char name[kVstMaxProgNameLen];
    dispatch(e, effGetProgramName, 0, 0, name);
    EXPECT_STREQ(name, "Snare") << "a rename touches the current program only";
}

TEST_F(Parameters, ProgramChangesAndParameterChangesOnTwoThreadsShareTheRecordsSafely) {
    // One host thread switches programs and renames them while another
    // automates. Every record word ends as one of the values written to it,
    // and ThreadSanitizer builds see any plain access on the way.
    AEffect* e = create();
    GateEffect& g = gate(e);
    std::atomic<bool> stop{false};
    std::thread programs([&] {
        char name[kVstMaxProgNameLen] = "";
        for (int k = 0; !stop.load(); ++k) {
            dispatch(e, effSetProgram, 0, k % kNumPrograms);
            dispatch(e, effSetProgramName, 0, 0, const_cast<char*>(k % 2 != 0 ? "Odd" : "Even"));
            dispatch(e, effGetProgramName, 0, 0, name);
        }
    });
    for (int k = 0; k < 20000; ++k) {
        // Writes 40 to 42, and zoom 3 or 4 below: numbers above 1 that are stored unscaled, so the
        // checks at the end can name every allowed value.
        e->setParameter(e, paramThreshold, float(40 + k % 3));
        e->setParameter(e, paramZoom, float(3 + k % 2));
    }
    stop.store(true);
    // The records are read only after the other thread has ended, so the checks see final values.
    programs.join();
    for (int k = 0; k < kNumPrograms; ++k) {
        const GateProgram p = g.program(k);
        // Which program an edit lands in depends on timing, so a record may still have its factory
        // value or any of the three sent.
        EXPECT_TRUE(p.threshold == factoryPrograms[k].threshold || (p.threshold >= 40 && p.threshold <= 42))
            << "program " << k << " threshold " << p.threshold;
        EXPECT_TRUE(p.zoom == factoryPrograms[k].zoom || p.zoom == 3 || p.zoom == 4) << "program " << k;
        EXPECT_EQ(p.hold, factoryPrograms[k].hold) << "program " << k << ": an untouched word keeps its value";
        // A name must be one of the written ones as a whole; letters from two overlapping writes
        // would match none of them.
        const std::string name = p.name;
        EXPECT_TRUE(name == factoryPrograms[k].name || name == "Odd" || name == "Even")
            << "program " << k << " named \"" << name << '"';
    }
}

TEST_F(Parameters, AGateSpoiltByANonFiniteValueRecoversWithTheNextProgram) {
    // A tone in every fourth block triggers the gate while the host sends a
    // NaN value, then the program changes as the tone sounds: the very next
    // block is finite, and the tone opens the gate.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (VstInt32 index : {paramAttack, paramRelease, paramSoftgate}) {
        AEffect* e = create();
        std::vector<float> left(256), right(256), outL(256), outR(256);
        float* in[2] = {left.data(), right.data()};
        float* out[2] = {outL.data(), outR.data()};
        // Processes block k and tells whether all output is finite. Blocks whose number divides by
        // 4 carry a square wave of 0.9 with a period of 50 samples, the others silence, so the
        // gate opens and closes again and again and passes through attack as well as release.
        auto block = [&](int k) {
            for (int i = 0; i < 256; ++i)
                left[i] = right[i] = k % 4 != 0 ? 0.0f : (i % 50 < 25 ? 0.9f : -0.9f);
            e->processReplacing(e, in, out, 256);
            bool finite = true;
            for (int i = 0; i < 256; ++i)
                finite = finite && std::isfinite(outL[i]) && std::isfinite(outR[i]);
            return finite;
        };
        // Threshold 60 is an amplitude of about 0.001, far below the tone. Hold 0 leaves the
        // silent blocks for the release, which the NaN release time needs to have an effect.
        e->setParameter(e, paramThreshold, 60.0f);
        e->setParameter(e, paramHold, 0.0f);
        e->setParameter(e, index, nan);
        bool spoilt = false;
        // block(k) stands first so that it runs every time; the other way round, the first spoilt
        // block would end the processing.
        for (int k = 0; k < 40; ++k)
            spoilt = !block(k) || spoilt;
        EXPECT_TRUE(spoilt) << "parameter " << index << ": NaN reached the output";
        // Switched right before block 40, which carries the tone (40 divides by 4), so the gate is
        // triggered at once with whatever state the NaN left behind. The new program must replace
        // both the bad parameter and that state.
        dispatch(e, effSetProgram, 0, 1);
        EXPECT_TRUE(block(40)) << "parameter " << index << ": the first block after the program change is finite";
        for (int k = 41; k < 60; ++k)
            ASSERT_TRUE(block(k)) << "parameter " << index << ", block " << k;
        ASSERT_TRUE(block(60));
        // Sample 255 lies within the tone, and without look-ahead it comes out in the same block.
        // Exact equality means that the gain is back at precisely 1 by the end of the block, not
        // just finite.
        EXPECT_EQ(std::abs(outL[255]), 0.9f) << "parameter " << index << ": the tone opens the gate again";
        destroy(e);
    }
}
