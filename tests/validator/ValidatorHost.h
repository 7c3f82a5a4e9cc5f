// What a plug-in validator does, as a host of our own: the built library
// loaded by path and entered through `main`, instances made and closed the
// way hosts do, buffers with guard words around them, and test signals.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Parameters.h"
#include "core/PluginFacts.h"
#include "core/Vst2.h"
#include "tests/support/SettingsFolder.h"

class ValidatorHost : public ::testing::Test {
protected:
    using Entry = AEffect* (*)(audioMasterCallback);

    static VstIntPtr VSTCALLBACK callback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
        return opcode == audioMasterVersion ? 2400 : 0;
    }

    static Entry entry() {
        static void* library = dlopen(HW_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        static Entry main = library != nullptr ? reinterpret_cast<Entry>(dlsym(library, "main")) : nullptr;
        return main;
    }

    void SetUp() override {
        ASSERT_NE(entry(), nullptr) << "the library or its entry point could not be loaded: " << HW_PLUGIN_PATH;
        settings.make("hw-validator-");
    }

    void TearDown() override {
        for (AEffect* e : open)
            if (e != nullptr)
                e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
        open.clear();
        settings.remove();
    }

    // The look-ahead setting the next instances read.
    void storeLookAhead(unsigned ms) {
        const auto dir = settings.folder();
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "settings.ini") << "lookAhead=" << ms << "\n";
    }

    // A host's start-up sequence: create, open, rate and block size, resume.
    AEffect* create(float rate = 44100.0f, VstIntPtr blockSize = 512) {
        AEffect* e = entry()(callback);
        if (e == nullptr)
            return nullptr;
        open.push_back(e);
        e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
        e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, rate);
        e->dispatcher(e, effSetBlockSize, 0, blockSize, nullptr, 0.0f);
        e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
        return e;
    }

    void destroy(AEffect* e) {
        for (AEffect*& slot : open)
            if (slot == e)
                slot = nullptr;
        e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
        e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
    }

    static VstIntPtr dispatch(AEffect* e, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                              float opt = 0.0f) {
        return e->dispatcher(e, opcode, index, value, ptr, opt);
    }

    // Source "-----" and the floor at full gain: the output is the input,
    // delayed by the look-ahead, whatever the gate would do.
    static void openGateFully(AEffect* e) {
        e->setParameter(e, paramTriggerSource, 16.0f);
        e->setParameter(e, paramSoftgate, 1000.0f);
    }

    SettingsFolder settings;
    std::vector<AEffect*> open;
};

// One channel with kGuard guard words on either side, each a NaN with a
// payload of its own that no processing produces.
class GuardedChannel {
public:
    static constexpr std::size_t kGuard = 16;
    static constexpr std::uint32_t kGuardBits = 0x7fa5a5a5u;

    explicit GuardedChannel(std::size_t frames) : storage(frames + 2 * kGuard), frames(frames) {
        for (std::size_t k = 0; k < kGuard; ++k) {
            std::memcpy(&storage[k], &kGuardBits, 4);
            std::memcpy(&storage[kGuard + frames + k], &kGuardBits, 4);
        }
    }
    float* data() { return storage.data() + kGuard; }
    float& operator[](std::size_t i) { return storage[kGuard + i]; }
    bool guardsIntact() const {
        for (std::size_t k = 0; k < kGuard; ++k) {
            std::uint32_t before, after;
            std::memcpy(&before, &storage[k], 4);
            std::memcpy(&after, &storage[kGuard + frames + k], 4);
            if (before != kGuardBits || after != kGuardBits)
                return false;
        }
        return true;
    }

private:
    std::vector<float> storage;
    std::size_t frames;
};

// Hits of noise with decays and silences between them, the same for the
// same frame number: the signal is a function of its position, so blocks of
// any size cut from it join up.
inline float testSample(std::size_t frame, int channel) {
    const std::size_t period = 7919;
    const std::size_t phase = frame % period;
    if (phase > 3000)
        return 0.0f;
    std::uint32_t x = std::uint32_t(frame * 2654435761u) ^ std::uint32_t(channel * 0x9e3779b9u);
    x ^= x >> 15;
    x *= 0x2c1b3c6du;
    x ^= x >> 12;
    const float noise = float(x & 0xffff) / 32768.0f - 1.0f;
    return noise * (1.0f - float(phase) / 3000.0f) * (channel == 0 ? 0.9f : 0.6f);
}
