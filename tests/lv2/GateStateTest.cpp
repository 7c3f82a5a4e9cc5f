// The gate number in the state hosts save with a project: an instance whose
// gate number port says "as taken" saves the number it holds, and given that
// state back, an instance that took another number holds the saved one
// again, so a trigger source naming it finds it; a gate number port that
// names a number wins over the state.
#include <gtest/gtest.h>
#include <lv2/state/state.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "tests/support/Lv2Library.h"
#include "tests/support/SettingsFolder.h"

namespace {

const LV2_Feature kMapFeature = {LV2_URID__map, &uridMap};
const LV2_Feature* const kFeatures[] = {&kMapFeature, nullptr};

// What a host keeps of one save: value bytes and type by key.
struct SavedState {
    std::map<LV2_URID, std::pair<std::vector<char>, LV2_URID>> values;

    static LV2_State_Status store(LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type,
                                  uint32_t) {
        auto* self = static_cast<SavedState*>(h);
        const char* bytes = static_cast<const char*>(value);
        self->values[key] = {std::vector<char>(bytes, bytes + size), type};
        return LV2_STATE_SUCCESS;
    }
    static const void* retrieve(LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) {
        auto* self = static_cast<SavedState*>(h);
        auto it = self->values.find(key);
        if (it == self->values.end())
            return nullptr;
        *size = it->second.first.size();
        *type = it->second.second;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return it->second.first.data();
    }
};

const LV2_State_Interface* stateInterface() {
    return static_cast<const LV2_State_Interface*>(lv2Descriptor()->extension_data(LV2_STATE__interface));
}

// Runs a listener on a quiet input beside a sender on loud hits; true when
// the listener's gate ever opened.
bool listenerOpens(Lv2Instance& sender, Lv2Instance& listener) {
    std::vector<float> hits(44100), quiet(44100, 0.001f), out(44100), heard(44100);
    for (std::size_t i = 0; i < hits.size(); ++i)
        hits[i] = i % 4410 < 200 ? 0.9f * std::sin(float(i)) : 0.0f;
    sender.connectAudio(hits.data(), hits.data(), out.data(), out.data());
    listener.connectAudio(quiet.data(), quiet.data(), heard.data(), heard.data());
    for (std::size_t at = 0; at < hits.size(); at += 441) {
        sender.connectAudio(hits.data() + at, hits.data() + at, out.data() + at, out.data() + at);
        listener.connectAudio(quiet.data() + at, quiet.data() + at, heard.data() + at, heard.data() + at);
        sender.run(441);
        listener.run(441);
    }
    for (float v : heard)
        if (v != 0.0f)
            return true;
    return false;
}

class GateState : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(lv2Descriptor(), nullptr);
        ASSERT_NE(stateInterface(), nullptr) << "the plug-in offers no state interface";
        settings.make("hw-lv2-state-");
    }
    void TearDown() override { settings.remove(); }
    SettingsFolder settings;
};

}  // namespace

TEST_F(GateState, ASavedGateNumberComesBackIntoAnInstanceThatTookAnother) {
    SavedState saved;
    {
        Lv2Instance a(44100, kFeatures), b(44100, kFeatures), c(44100, kFeatures);
        c.run(0);
        ASSERT_EQ(stateInterface()->save(c.handle, SavedState::store, &saved, 0, nullptr), LV2_STATE_SUCCESS);
    }
    ASSERT_EQ(saved.values.size(), 1u);
    const auto& [bytes, type] = saved.values.begin()->second;
    ASSERT_EQ(bytes.size(), sizeof(float));
    EXPECT_EQ(type, mapUri(nullptr, LV2_ATOM__Float));
    float number;
    std::memcpy(&number, bytes.data(), sizeof number);
    EXPECT_EQ(number, 2.0f) << "the third instance holds gate number 2";

    // A project loaded anew: the second instance made gets its saved number
    // (2) back; the next one made takes the number that freed (1); a
    // listener on "Gate 3" follows the restored gate.
    Lv2Instance x(44100, kFeatures), y(44100, kFeatures);
    ASSERT_EQ(stateInterface()->restore(y.handle, SavedState::retrieve, &saved, 0, nullptr), LV2_STATE_SUCCESS);
    Lv2Instance listener(44100, kFeatures);
    listener.control("source") = 2.0f;
    EXPECT_TRUE(listenerOpens(y, listener)) << "the restored gate number does not reach a listener on Gate 3";
    Lv2Instance other(44100, kFeatures);
    other.control("source") = 1.0f;
    EXPECT_TRUE(listenerOpens(listener, other)) << "the number the restored instance left was not free";
}

TEST_F(GateState, AGateNumberPortThatNamesANumberWinsOverTheState) {
    SavedState saved;
    const float five = 5.0f;
    SavedState::store(&saved, mapUri(nullptr, "urn:tavro:hushwarden#gateNumber"), &five, sizeof five,
                      mapUri(nullptr, LV2_ATOM__Float), 0);
    Lv2Instance sender(44100, kFeatures), listener(44100, kFeatures);
    sender.control("gate") = 9.0f;
    sender.run(0);
    ASSERT_EQ(stateInterface()->restore(sender.handle, SavedState::retrieve, &saved, 0, nullptr), LV2_STATE_SUCCESS);
    listener.control("source") = 9.0f;
    EXPECT_TRUE(listenerOpens(sender, listener));
}

TEST_F(GateState, WithoutTheHostsMapTheStateIsRefusedAndTheInstanceWorks) {
    Lv2Instance lv2(44100);
    SavedState saved;
    EXPECT_EQ(stateInterface()->save(lv2.handle, SavedState::store, &saved, 0, nullptr), LV2_STATE_ERR_NO_FEATURE);
    EXPECT_EQ(stateInterface()->restore(lv2.handle, SavedState::retrieve, &saved, 0, nullptr),
              LV2_STATE_ERR_NO_FEATURE);
    EXPECT_TRUE(saved.values.empty());
    Lv2Instance listener(44100);
    listener.control("source") = 0.0f;
    EXPECT_TRUE(listenerOpens(lv2, listener));
}
