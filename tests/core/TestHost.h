// A minimal host for tests: creates instances through the entry point's
// logic, records automation, and closes whatever a test leaves open, so the
// process-wide gate tables start clean for the next test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/GateEffect.h"
#include "core/GateRegistry.h"
#include "core/Vst2.h"
#include "effect/GateEffectEdit.h"
#include "tests/support/SettingsFolder.h"

// One audioMasterAutomate call, with the index and value exactly as the effect passed them to the
// host.
struct AutomationCall {
    VstInt32 index;
    float value;
};

class TestHost : public ::testing::Test {
protected:
    // Static because the callback is a plain function that receives no fixture. SetUp resets it,
    // so a test that plays another host version changes it before create().
    static inline VstIntPtr versionAnswer = 2400;
    static inline std::vector<AutomationCall> automation;

    static VstIntPtr VSTCALLBACK callback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt) {
        if (opcode == audioMasterVersion)
            return versionAnswer;
        if (opcode == audioMasterAutomate)
            automation.push_back({index, opt});
        return 0;
    }

    void SetUp() override {
        versionAnswer = 2400;
        automation.clear();
        settings.make("hw-test-");
    }

    void TearDown() override {
        // Slots that destroy() has emptied are null and are skipped.
        for (AEffect* e : open)
            if (e != nullptr && e->magic == kEffectMagic)
                e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
        open.clear();
        settings.remove();
        // Checked after the closing loop, so a count left here belongs to an instance that the
        // loop did not close.
        ASSERT_EQ(gateRegistry().liveInstanceCount.load(), 0) << "a test left instances alive";
    }

    // A refused creation comes back to the test as null and is not recorded for closing.
    AEffect* create() {
        AEffect* e = createGateEffect(callback);
        if (e != nullptr)
            open.push_back(e);
        return e;
    }

    // Closes an instance in the middle of a test. Its slot is emptied first, so TearDown does not
    // close the same record again.
    void destroy(AEffect* e) {
        for (auto& slot : open)
            if (slot == e)
                slot = nullptr;
        e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
    }

    // The cast holds only for records whose effect is a GateEffect, such as those from create().
    static GateEffect& gate(AEffect* e) { return *static_cast<GateEffect*>(AudioEffectX::fromAEffect(e)); }
    // A parameter's working value in its own units (getParameter answers
    // the host's domain).
    static float raw(AEffect* e, VstInt32 index) { return gate(e).rawParameter(index); }

    static VstIntPtr dispatch(AEffect* e, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                              float opt = 0.0f) {
        return e->dispatcher(e, opcode, index, value, ptr, opt);
    }

    // Replaces the whole settings file with these exact bytes; binary mode keeps line ends as
    // given.
    void writeSettings(const std::string& text) {
        auto dir = settings.folder();
        std::filesystem::create_directories(dir);
        FILE* f = std::fopen((dir / "settings.ini").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    std::filesystem::path settingsPath() const { return settings.file(); }

    SettingsFolder settings;
    // A reference into settings, which is therefore declared before it.
    const std::filesystem::path& configHome = settings.home;
    std::vector<AEffect*> open;
};
