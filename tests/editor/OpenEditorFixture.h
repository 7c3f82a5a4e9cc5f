// Effects created the way a host creates them, with their editors opened
// through the dispatcher on a host window of the headless window services,
// and a host callback that records what the plug-in reports as automation.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/Parameters.h"
#include "editor/EditorGeometry.h"
#include "editor/EditorSkin.h"
#include "editor/EditorWindows.h"
#include "editor/GateEditor.h"
#include "effect/GateEffectEdit.h"
#include "platform/headless/HeadlessWindowServices.h"
#include "resources/ContextMenu.h"
#include "tests/support/SettingsFolder.h"

struct Automation {
    AEffect* effect;
    int index;
    float value;
};

class OpenEditorFixture : public ::testing::Test {
protected:
    static std::vector<Automation>& automations() {
        static std::vector<Automation> list;
        return list;
    }
    // The latency each audioMasterIOChanged found in the record.
    static std::vector<VstInt32>& latencyReports() {
        static std::vector<VstInt32> list;
        return list;
    }
    // What the host does in its callback after recording it (a test's own host).
    static std::function<void(AEffect*, VstInt32 opcode)>& answer() {
        static std::function<void(AEffect*, VstInt32)> f;
        return f;
    }
    static VstIntPtr VSTCALLBACK host(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt) {
        if (opcode == audioMasterAutomate)
            automations().push_back({effect, index, opt});
        if (opcode == audioMasterIOChanged)
            latencyReports().push_back(effect->initialDelay);
        if (answer())
            answer()(effect, opcode);
        return opcode == audioMasterVersion ? 2400 : 0;
    }

    void SetUp() override {
        automations().clear();
        latencyReports().clear();
        answer() = nullptr;
        settings.make("hw-editor-test-");
        useWindowServices(&services);
        hostWindow = services.createHostWindow(400, 320);
        record = createEffect();
        ASSERT_NE(record, nullptr);
        effect = effectOf(record);
    }

    void TearDown() override {
        answer() = nullptr;
        for (AEffect* a : extra)
            a->dispatcher(a, effClose, 0, 0, nullptr, 0.0f);
        if (record != nullptr)
            record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);
        EXPECT_EQ(openEditorWindowCount(), 0) << "no editor is left open";
        EXPECT_EQ(editorSkin(), nullptr) << "the skin is gone with the last editor";
        useWindowServices(nullptr);
        settings.remove();
    }

    AEffect* createEffect() { return createGateEffect(host); }
    // A second instance, closed by TearDown.
    AEffect* createExtra() {
        AEffect* a = createEffect();
        extra.push_back(a);
        return a;
    }
    static GateEffect* effectOf(AEffect* a) { return static_cast<GateEffect*>(AudioEffectX::fromAEffect(a)); }
    static GateEditor* editorOf(AEffect* a) { return static_cast<GateEditor*>(effectOf(a)->getEditor()); }

    VstIntPtr openOn(AEffect* a, WindowHandle parent) {
        return a->dispatcher(a, effEditOpen, 0, 0, HeadlessWindowServices::hostParent(parent), 0.0f);
    }
    bool open() { return openOn(record, hostWindow) == 1; }
    void close(AEffect* a = nullptr) {
        a = a != nullptr ? a : record;
        a->dispatcher(a, effEditClose, 0, 0, nullptr, 0.0f);
    }
    void idle(AEffect* a = nullptr) {
        a = a != nullptr ? a : record;
        a->dispatcher(a, effEditIdle, 0, 0, nullptr, 0.0f);
    }

    GateEditor& editor() { return *editorOf(record); }
    WindowHandle window() { return editor().state.editorWindow; }
    WindowHandle triggerList() { return editor().state.triggerList; }
    WindowHandle filterList() { return editor().state.filterList; }

    // The window as the screen shows it now.
    Surface& screen() {
        services.snapshot(window(), shot);
        return shot;
    }
    std::string listItem(WindowHandle list, int k) {
        char text[64];
        return services.listItemText(list, k, text, sizeof text) >= 0 ? std::string(text) : std::string("<none>");
    }
    // What the host heard last for a parameter of this effect; NaN when nothing.
    float lastAutomation(int index) const {
        for (auto it = automations().rbegin(); it != automations().rend(); ++it)
            if (it->effect == record && it->index == index)
                return it->value;
        return std::numeric_limits<float>::quiet_NaN();
    }

    HeadlessWindowServices services;
    WindowHandle hostWindow = 0;
    AEffect* record = nullptr;
    GateEffect* effect = nullptr;
    std::vector<AEffect*> extra;
    Surface shot;
    SettingsFolder settings;
};
