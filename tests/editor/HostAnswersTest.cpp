// Hosts that answer the editor's callbacks by closing things: the effect
// (effClose) or its editor (effEditClose), from inside the automation or
// latency callback of a press, a drag, a list choice or a menu command. The
// editor must touch nothing of what went (the sanitizer build turns any
// such touch into a failure), and what is left works on.
#include <functional>

#include "core/LookAhead.h"
#include "tests/editor/OpenEditorFixture.h"

namespace {

using namespace geometry;

class HostAnswers : public OpenEditorFixture {
public:
    // Open to the table of gestures below.
    using OpenEditorFixture::filterList;
    using OpenEditorFixture::services;
    using OpenEditorFixture::triggerList;
    using OpenEditorFixture::window;

    struct Gesture {
        const char* name;
        VstInt32 callback;  // what the host hears first
        int parameter;      // the parameter it sets, -1 for none
        std::function<void(HostAnswers&)> perform;
    };

    static int thresholdHandleRow(HostAnswers& t) {
        return thresholdFaderPlace.top + t.editor().state.faders[faderThreshold]->getHandleOffset();
    }

protected:
    // The host's answer to the first callback of the open effect, once.
    void answerWith(VstInt32 opcode) {
        answered = false;
        answer() = [this, opcode](AEffect* from, VstInt32 callback) {
            if (answered || from != record || (callback != audioMasterAutomate && callback != audioMasterIOChanged))
                return;
            answered = true;
            from->dispatcher(from, opcode, 0, 0, nullptr, 0.0f);
        };
    }

    bool answered = false;
};

const HostAnswers::Gesture gestures[] = {
    {"threshold fine step", audioMasterAutomate, paramThreshold,
     [](HostAnswers& t) { t.services.click(t.window(), 30, HostAnswers::thresholdHandleRow(t) + 20); }},
    {"threshold drag", audioMasterAutomate, paramThreshold,
     [](HostAnswers& t) {
         const int row = HostAnswers::thresholdHandleRow(t);
         t.services.drag(t.window(), 30, row, 30, row + 40, keyLeftButton, 4);
     }},
    {"softgate click", audioMasterAutomate, paramSoftgate,
     [](HostAnswers& t) { t.services.click(t.window(), 334, 14); }},
    {"curve button", audioMasterAutomate, paramReleaseCurve,
     [](HostAnswers& t) { t.services.click(t.window(), 140, 233); }},
    // before the trigger choice, which disables it
    {"filter list", audioMasterAutomate, paramTriggerFilter,
     [](HostAnswers& t) { t.services.chooseListItem(t.filterList(), 2); }},
    {"trigger list", audioMasterAutomate, paramTriggerSource,
     [](HostAnswers& t) { t.services.chooseListItem(t.triggerList(), kTriggerSourceNone); }},
    {"look-ahead command", audioMasterIOChanged, -1,
     [](HostAnswers& t) {
         t.services.setMenuAnswer(lookAheadCommand5ms);
         t.services.rightClick(t.window(), 100, 100);
     }},
};

TEST_F(HostAnswers, ClosingTheEffectFromTheCallbackLeavesNothingBehind) {
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        storeLookAheadSetting(0);
        ASSERT_TRUE(open());
        answerWith(effClose);
        g.perform(*this);
        ASSERT_TRUE(answered) << "the host was called";
        record = nullptr;  // closed by the host
        effect = nullptr;
        answer() = nullptr;
        EXPECT_EQ(openEditorWindowCount(), 0);
        EXPECT_EQ(services.liveWindows(), 1) << "only the host's window is left";
        EXPECT_EQ(services.liveTimers(), 0);
        // A new instance opens its editor on the same host window.
        record = createEffect();
        ASSERT_NE(record, nullptr);
        effect = effectOf(record);
        ASSERT_TRUE(open());
        close();
    }
}

TEST_F(HostAnswers, ClosingTheEditorFromTheCallbackKeepsTheChangeAndReopens) {
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        ASSERT_TRUE(open());
        const int automatedBefore = int(automations().size());
        answerWith(effEditClose);
        g.perform(*this);
        ASSERT_TRUE(answered) << "the host was called";
        EXPECT_FALSE(editor().isOpen());
        EXPECT_EQ(openEditorWindowCount(), 0);
        if (g.parameter >= 0) {
            ASSERT_GT(int(automations().size()), automatedBefore);
            EXPECT_EQ(automations()[std::size_t(automatedBefore)].index, g.parameter);
            EXPECT_EQ(effect->getParameter(g.parameter), automations()[std::size_t(automatedBefore)].value)
                << "the value the host heard first is the one set";
        } else {
            EXPECT_EQ(latencyReports().back(), record->initialDelay);
        }
        answer() = nullptr;
        // The host destroys the window it held the editor in, and opens
        // the editor again on a new one.
        services.destroyWindow(hostWindow);
        hostWindow = services.createHostWindow(400, 320);
        ASSERT_TRUE(open());
        EXPECT_TRUE(editor().isOpen());
        close();
    }
}

}  // namespace
