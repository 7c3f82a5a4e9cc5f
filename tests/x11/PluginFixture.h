// The Linux library as a host loads it (dlopen, `main`), its editor opened
// on the test host's window id through the dispatcher, and the library's
// own off-screen picture of the same state to compare the window with.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "core/EditorPicture.h"
#include "core/Vst2.h"
#include "tests/x11/TestDisplay.h"

class PluginTest : public ::testing::Test {
protected:
    static VstIntPtr VSTCALLBACK hostCallback(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr, void*,
                                              float opt) {
        if (opcode == audioMasterVersion)
            return 2400;
        if (opcode == audioMasterAutomate) {
            std::lock_guard<std::mutex> lock(automationMutex());
            automation().emplace_back(index, opt);
        }
        if (opcode == audioMasterIOChanged) {
            std::lock_guard<std::mutex> lock(automationMutex());
            latencyReports().push_back(e != nullptr ? __atomic_load_n(&e->initialDelay, __ATOMIC_RELAXED) : -1);
        }
        std::function<void(AEffect*, VstInt32)> f;
        {
            std::lock_guard<std::mutex> lock(answerMutex());
            f = answer();
            if (f)
                ++answersRunning();
        }
        if (f) {
            f(e, opcode);
            std::lock_guard<std::mutex> lock(answerMutex());
            --answersRunning();
        }
        return 0;
    }
    // What a test's host does in its callbacks (after the records) while
    // one of these lives; its end waits for the answers under way, so that
    // what the answer uses may go after it. Callbacks may come from the
    // library's own thread, and late.
    class Answering {
    public:
        explicit Answering(std::function<void(AEffect*, VstInt32 opcode)> f) {
            std::lock_guard<std::mutex> lock(answerMutex());
            answer() = std::move(f);
        }
        ~Answering() {
            {
                std::lock_guard<std::mutex> lock(answerMutex());
                answer() = nullptr;
            }
            while (true) {
                {
                    std::lock_guard<std::mutex> lock(answerMutex());
                    if (answersRunning() == 0)
                        return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        Answering(const Answering&) = delete;
        Answering& operator=(const Answering&) = delete;
    };
    static std::function<void(AEffect*, VstInt32 opcode)>& answer() {
        static std::function<void(AEffect*, VstInt32)> f;
        return f;
    }
    static std::mutex& answerMutex() {
        static std::mutex m;
        return m;
    }
    static int& answersRunning() {
        static int n = 0;
        return n;
    }
    // The latency the record held at each audioMasterIOChanged.
    static std::vector<VstInt32>& latencyReports() {
        static std::vector<VstInt32> list;
        return list;
    }
    static std::mutex& automationMutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::pair<int, float>>& automation() {
        static std::vector<std::pair<int, float>> a;
        return a;
    }
    // The last value the editor reported for a parameter (raw value / 1000), or -1.
    static float automated(int index) {
        std::lock_guard<std::mutex> lock(automationMutex());
        for (auto it = automation().rbegin(); it != automation().rend(); ++it)
            if (it->first == index)
                return it->second;
        return -1.0f;
    }

    void SetUp() override {
        ASSERT_TRUE(xtest::startServer());
        config = std::filesystem::temp_directory_path() / ("hw-x11-config-" + std::to_string(getpid()));
        std::filesystem::remove_all(config);
        std::filesystem::create_directories(config);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        {
            std::lock_guard<std::mutex> lock(automationMutex());
            automation().clear();
            latencyReports().clear();
        }
        library = dlopen(HW_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(library, "main"));
        ASSERT_NE(entry, nullptr);
        effect = entry(hostCallback);
        ASSERT_NE(effect, nullptr);
        dispatch(effOpen);
        dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
        host = std::make_unique<xtest::Host>();
        frame = host->makeWindow(400, 320, 20, 30);
    }

    void TearDown() override {
        if (effect != nullptr)
            dispatch(effClose);
        if (host != nullptr) {
            EXPECT_EQ(host->errorsSeen(), 0) << "an X error reached the host";
        }
        host.reset();
        if (library != nullptr)
            dlclose(library);
        std::filesystem::remove_all(config);
    }

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    // Opens the editor on the host's window; the editor's window id.
    xcb_window_t openEditor(xcb_window_t parent) {
        if (dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t(parent))) != 1)
            return 0;
        xcb_window_t child = 0;
        if (!xtest::waitFor([&] {
                const auto kids = host->children(parent);
                child = kids.size() == 1 ? kids[0] : 0;
                return child != 0 && host->viewable(child);
            }))
            return 0;
        host->rootOrigin(child, originX, originY);
        return child;
    }

    bool picture(Surface& out) {
        if (!out.create(362, 283))
            return false;
        EditorPicture p{VstInt32(sizeof(EditorPicture)), 362, 283, 362, out.row(0)};
        return dispatch(effVendorSpecific, kEditorPictureTag, kEditorDrawPicture, &p) == 1;
    }

    // Pixels that differ between the window and the library's picture.
    int differences(xcb_window_t child) {
        Surface seen, expected;
        if (!host->read(child, seen) || !picture(expected))
            return -1;
        int n = 0;
        for (int y = 0; y < 283; ++y)
            for (int x = 0; x < 362; ++x)
                n += seen.pixel(x, y) != expected.pixel(x, y);
        return n;
    }
    bool showsItsPicture(xcb_window_t child, int timeoutMs = 3000) {
        return xtest::waitFor([&] { return differences(child) == 0; }, timeoutMs);
    }

    // Silent blocks between pauses, as a host plays them, while the editor's
    // tick runs.
    void playSilence(int blocks) {
        std::vector<float> l(441), r(441), ol(441), orr(441);
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        for (int k = 0; k < blocks; ++k) {
            effect->processReplacing(effect, in, out, 441);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string settingsFile() {
        std::ifstream f(config / "TavroPlugIns/Hushwarden/settings.ini");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    std::filesystem::path config;
    void* library = nullptr;
    AEffect* (*entry)(audioMasterCallback) = nullptr;
    AEffect* effect = nullptr;
    std::unique_ptr<xtest::Host> host;
    xcb_window_t frame = 0;
    int originX = 0, originY = 0;
};
