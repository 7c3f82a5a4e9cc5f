// The LV2 plug-in and its UI as an LV2 host loads them (dlopen of both
// libraries from the bundle, the descriptors, instance-access), the UI
// embedded in the test host's window; beside them the VST 2 library of
// PluginTest, whose off-screen picture of the same settings the UI's
// window must show.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <functional>
#include <string>
#include <vector>

#include "lv2/Lv2Ports.h"
#include "tests/x11/PluginFixture.h"

class Lv2UiTest : public PluginTest {
protected:
    static constexpr int kBlock = 441;

    void SetUp() override {
        PluginTest::SetUp();
        pluginLibrary = dlopen(HW_LV2_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(pluginLibrary, nullptr) << dlerror();
        uiLibrary = dlopen(HW_LV2_UI_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(uiLibrary, nullptr) << dlerror();
        auto pluginEntry = reinterpret_cast<const LV2_Descriptor* (*)(uint32_t)>(
            dlsym(pluginLibrary, "lv2_descriptor"));
        auto uiEntry = reinterpret_cast<const LV2UI_Descriptor* (*)(uint32_t)>(dlsym(uiLibrary, "lv2ui_descriptor"));
        ASSERT_TRUE(pluginEntry != nullptr && uiEntry != nullptr);
        plugin = pluginEntry(0);
        ui = uiEntry(0);
        ASSERT_TRUE(plugin != nullptr && ui != nullptr);
        idleInterface = static_cast<const LV2UI_Idle_Interface*>(ui->extension_data(LV2_UI__idleInterface));
        ASSERT_NE(idleInterface, nullptr);
        instance = plugin->instantiate(plugin, 44100.0, HW_LV2_BUNDLE_PATH, nullptr);
        ASSERT_NE(instance, nullptr);
        for (int k = 0; k < 4; ++k) {
            audio[k].assign(kBlock, 0.0f);
            plugin->connect_port(instance, uint32_t(k), audio[k].data());
        }
        plugin->connect_port(instance, portLatency, &latency);
        for (int index = 0; index < kLv2ParameterPorts; ++index) {
            control[index] = parameterPortRange(index).defaultValue;
            plugin->connect_port(instance, parameterPort(index), &control[index]);
        }
        plugin->activate(instance);
        run();
        resize = {this, [](LV2UI_Feature_Handle self, int w, int h) {
                      static_cast<Lv2UiTest*>(self)->sizes.emplace_back(w, h);
                      return 0;
                  }};
    }

    void TearDown() override {
        if (uiHandle != nullptr)
            closeUi();
        if (instance != nullptr) {
            plugin->deactivate(instance);
            plugin->cleanup(instance);
        }
        if (uiLibrary != nullptr)
            dlclose(uiLibrary);
        if (pluginLibrary != nullptr)
            dlclose(pluginLibrary);
        PluginTest::TearDown();
    }

    // One block of the plug-in, as the host's audio thread runs it.
    void run() { plugin->run(instance, kBlock); }

    // The features a host like jalv offers, with the parent window given.
    std::vector<LV2_Feature> hostFeatures(xcb_window_t parent) {
        return {{LV2_INSTANCE_ACCESS_URI, instance},
                {LV2_UI__parent, reinterpret_cast<void*>(std::uintptr_t(parent))},
                {LV2_UI__resize, &resize},
                {LV2_UI__idleInterface, nullptr}};
    }
    LV2UI_Handle instantiateUi(std::vector<LV2_Feature> features, const char* pluginUri = kLv2Uri) {
        std::vector<const LV2_Feature*> list;
        for (const LV2_Feature& f : features)
            list.push_back(&f);
        list.push_back(nullptr);
        widget = nullptr;
        return ui->instantiate(ui, pluginUri, HW_LV2_BUNDLE_PATH, &Lv2UiTest::writeFunction, this, &widget,
                               list.data());
    }
    // The UI in the test host's window; its window id.
    xcb_window_t openUi() {
        uiHandle = instantiateUi(hostFeatures(frame));
        if (uiHandle == nullptr)
            return 0;
        const xcb_window_t child = xcb_window_t(reinterpret_cast<std::uintptr_t>(widget));
        if (!xtest::waitFor([&] { return child != 0 && host->viewable(child); }))
            return 0;
        host->rootOrigin(child, originX, originY);
        return child;
    }
    void closeUi() {
        ui->cleanup(uiHandle);
        uiHandle = nullptr;
    }
    int idle() { return idleInterface->idle(uiHandle); }

    // The host's side of a write: the port takes the value; `onWrite` may
    // do more (close the UI, say).
    static void writeFunction(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format,
                              const void* buffer) {
        auto* self = static_cast<Lv2UiTest*>(controller);
        float value = 0.0f;
        if (format == 0 && size == sizeof(float))
            std::memcpy(&value, buffer, sizeof value);
        self->writes.emplace_back(port, value);
        if (port >= portFirstParameter && port < kLv2PortCount)
            self->control[port - portFirstParameter] = value;
        if (self->onWrite)
            self->onWrite();
    }
    // The last value written to a parameter's port, or NaN.
    float lastWrite(int index) const {
        for (auto it = writes.rbegin(); it != writes.rend(); ++it)
            if (it->first == parameterPort(index))
                return it->second;
        return NAN;
    }

    // The host changes a port and tells the UI.
    void hostSets(int index, float value) {
        control[index] = value;
        ui->port_event(uiHandle, parameterPort(index), sizeof(float), 0, &control[index]);
    }

    // Pixels of the UI's window that differ from the VST 2 library's
    // picture of its instance (PluginTest's, set up the same way).
    int differences(xcb_window_t child) { return PluginTest::differences(child); }
    bool showsThePicture(xcb_window_t child, int timeoutMs = 3000) {
        return xtest::waitFor(
            [&] {
                idle();
                return differences(child) == 0;
            },
            timeoutMs);
    }

    void* pluginLibrary = nullptr;
    void* uiLibrary = nullptr;
    const LV2_Descriptor* plugin = nullptr;
    const LV2UI_Descriptor* ui = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    LV2_Handle instance = nullptr;
    LV2UI_Handle uiHandle = nullptr;
    LV2UI_Widget widget = nullptr;
    LV2UI_Resize resize{};
    std::vector<std::pair<int, int>> sizes;
    std::vector<float> audio[4];
    float latency = -1.0f;
    float control[kLv2ParameterPorts] = {};
    std::vector<std::pair<uint32_t, float>> writes;
    std::function<void()> onWrite;
};
