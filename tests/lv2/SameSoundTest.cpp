// The LV2 plug-in and the VST 2 library loaded side by side in one process:
// for the same input, program, parameter changes and look-ahead setting,
// with the same host-chosen blocks of 1 to 8192 frames, both give the same
// output bits, and the LV2 latency port says what the VST 2 record says.
// Gate numbers and sync channels work between LV2 instances as between
// VST 2 instances.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

#include "core/Parameters.h"
#include "core/PluginFacts.h"
#include "core/Vst2.h"
#include "tests/support/Lv2Library.h"
#include "tests/support/SettingsFolder.h"

namespace {

using Entry = AEffect* (*)(audioMasterCallback);

VstIntPtr VSTCALLBACK vstHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

Entry vstEntry() {
    static void* library = dlopen(HW_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    static Entry entry = library != nullptr ? reinterpret_cast<Entry>(dlsym(library, "main")) : nullptr;
    return entry;
}

struct VstInstance {
    explicit VstInstance(float rate) {
        effect = vstEntry()(vstHost);
        dispatch(effOpen);
        dispatch(effSetSampleRate, 0, 0, nullptr, rate);
        dispatch(effSetBlockSize, 0, 8192);
        dispatch(effMainsChanged, 0, 1);
    }
    ~VstInstance() {
        dispatch(effMainsChanged, 0, 0);
        dispatch(effClose);
    }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    std::string programName(int program) {
        dispatch(effSetProgram, 0, program);
        char name[kVstMaxProgNameLen + 8] = {};
        dispatch(effGetProgramName, 0, 0, name);
        return name;
    }
    AEffect* effect = nullptr;
};

// A stereo test signal: decaying noise hits of varied loudness every few
// hundred milliseconds over a quiet tone, so that every program's gate opens,
// holds and releases many times.
struct Signal {
    Signal(std::size_t frames, unsigned seed, float hitLevel = 0.8f, float toneLevel = 0.003f)
        : left(frames), right(frames) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        float envelope = 0.0f;
        for (std::size_t i = 0; i < frames; ++i) {
            if (i % 9000 == 0)
                envelope = hitLevel * (0.3f + 0.7f * float((i / 9000) % 5) / 4.0f);
            envelope *= 0.9995f;
            const float tone = toneLevel * std::sin(float(i) * 0.031f);
            left[i] = envelope * noise(random) + tone;
            right[i] = 0.5f * envelope * noise(random) - tone;
        }
    }
    std::vector<float> left, right;
};

// The same block sizes for both formats: random sizes of 1 to 8192 frames
// with runs of single frames and of full 8192-frame blocks among them.
std::vector<std::uint32_t> blockSizes(std::size_t frames, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::uint32_t> size(1, 8192), kind(0, 9);
    std::vector<std::uint32_t> sizes;
    std::size_t total = 0;
    while (total < frames) {
        const std::uint32_t k = kind(random);
        std::uint32_t n = k == 0 ? 1 : k == 1 ? 8192 : k == 2 ? size(random) % 64 + 1 : size(random);
        n = std::uint32_t(std::min<std::size_t>(n, frames - total));
        sizes.push_back(n);
        total += n;
    }
    return sizes;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

std::size_t firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return i;
    return a.size();
}

class SameSound : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(vstEntry(), nullptr) << "the VST 2 library could not be loaded: " << HW_PLUGIN_PATH;
        ASSERT_NE(lv2Descriptor(), nullptr) << "the LV2 plug-in could not be loaded: " << HW_LV2_PLUGIN_PATH;
        ASSERT_NE(Lv2Bundle::get().plugin, nullptr) << "lilv finds no plug-in in " << HW_LV2_BUNDLE_PATH;
        settings.make("hw-lv2-");
    }
    void TearDown() override { settings.remove(); }

    void storeLookAhead(unsigned ms) {
        std::filesystem::create_directories(settings.folder());
        std::ofstream(settings.file()) << "lookAhead=" << ms << "\n";
    }

    SettingsFolder settings;
};

// A parameter change both hosts make at the same block boundary.
struct Change {
    std::size_t block;
    int index;
    float raw;
};

}  // namespace

TEST_F(SameSound, EveryProgramAtEveryLookAheadGivesTheSameBitsInBothFormats) {
    const std::size_t frames = 3 * 44100;
    const Signal input(frames, 7);
    const Change changes[] = {
        {40, paramThreshold, 31.5f},     {60, paramReleaseCurve, 1.0f}, {80, paramSoftgate, 31.25f},
        {100, paramTriggerFilter, 3.0f}, {120, paramAttack, 12.0f},     {140, paramTriggerSource, 16.0f},
    };
    for (unsigned lookAhead : {0u, 5u, 10u}) {
        storeLookAhead(lookAhead);
        for (float rate : {44100.0f, 48000.0f}) {
            for (int program = 0; program < kNumPrograms; ++program) {
                SCOPED_TRACE("look-ahead " + std::to_string(lookAhead) + " ms, rate " + std::to_string(rate) +
                             ", program " + std::to_string(program));
                VstInstance vst(rate);
                Lv2Instance lv2(rate);
                ASSERT_NE(lv2.handle, nullptr);
                ASSERT_TRUE(lv2.applyPreset(vst.programName(program))) << "no preset named like the program";

                std::vector<float> vstLeft(frames), vstRight(frames), lv2Left(frames), lv2Right(frames);
                std::vector<float> inLeft = input.left, inRight = input.right;
                const auto sizes = blockSizes(frames, 100 + unsigned(program));
                std::size_t at = 0;
                for (std::size_t block = 0; block < sizes.size(); ++block) {
                    for (const Change& c : changes)
                        if (c.block == block) {
                            vst.effect->setParameter(vst.effect, c.index, c.raw);
                            lv2.control(parameterTable[c.index].name) = c.raw;
                        }
                    float* in[2] = {inLeft.data() + at, inRight.data() + at};
                    float* out[2] = {vstLeft.data() + at, vstRight.data() + at};
                    vst.effect->processReplacing(vst.effect, in, out, VstInt32(sizes[block]));
                    lv2.connectAudio(in[0], in[1], lv2Left.data() + at, lv2Right.data() + at);
                    lv2.run(sizes[block]);
                    ASSERT_EQ(lv2.control("latency"), float(vst.effect->initialDelay)) << "block " << block;
                    at += sizes[block];
                }
                EXPECT_TRUE(sameBits(vstLeft, lv2Left))
                    << "left differs from frame " << firstDifference(vstLeft, lv2Left);
                EXPECT_TRUE(sameBits(vstRight, lv2Right))
                    << "right differs from frame " << firstDifference(vstRight, lv2Right);
                // The gate really gated: the output is neither the input nor silence.
                EXPECT_FALSE(sameBits(vstLeft, input.left));
                EXPECT_TRUE(std::any_of(lv2Left.begin(), lv2Left.end(), [](float v) { return v != 0.0f; }));
            }
        }
    }
}

TEST_F(SameSound, GatesFollowEachOthersTriggersByNumberAsInTheVst2Build) {
    // Three instances made one after the other in each format: the second
    // keeps the number it takes (1) and its own trigger, the third listens to
    // "Gate 2". Then the second's number is set to 7, as a host restoring a
    // project sets it, and the third listens to "Gate 8". A VST 2 host
    // restores the second's trigger source too, which it saved as the number
    // the gate had then (internal); the LV2 port saved "internal" itself.
    const std::size_t frames = 2 * 44100;
    const Signal silence(frames, 1, 0.0f, 0.0f), drums(frames, 2), pad(frames, 3, 0.0f, 0.01f);
    const Signal* inputs[3] = {&silence, &drums, &pad};
    VstInstance vst[3] = {VstInstance(44100), VstInstance(44100), VstInstance(44100)};
    Lv2Instance lv2a(44100), lv2b(44100), lv2c(44100);
    Lv2Instance* lv2[3] = {&lv2a, &lv2b, &lv2c};
    vst[2].effect->setParameter(vst[2].effect, paramTriggerSource, 1.0f);
    lv2[2]->control("source") = 1.0f;

    std::vector<float> out[2][3][2];
    for (auto& format : out)
        for (auto& instance : format)
            for (auto& channel : instance)
                channel.assign(frames, 0.0f);
    std::vector<float> in[3][2];
    for (int k = 0; k < 3; ++k) {
        in[k][0] = inputs[k]->left;
        in[k][1] = inputs[k]->right;
    }
    const auto sizes = blockSizes(frames, 5);
    std::size_t at = 0;
    for (std::size_t block = 0; block < sizes.size(); ++block) {
        if (at >= frames / 2 && at - sizes[block - 1] < frames / 2) {
            vst[1].effect->setParameter(vst[1].effect, paramGateNumber, 7.0f);
            vst[1].effect->setParameter(vst[1].effect, paramTriggerSource, 7.0f);
            vst[2].effect->setParameter(vst[2].effect, paramTriggerSource, 7.0f);
            lv2[1]->control("gate") = 7.0f;
            lv2[2]->control("source") = 7.0f;
        }
        for (int k = 0; k < 3; ++k) {
            float* i[2] = {in[k][0].data() + at, in[k][1].data() + at};
            float* o[2] = {out[0][k][0].data() + at, out[0][k][1].data() + at};
            vst[k].effect->processReplacing(vst[k].effect, i, o, VstInt32(sizes[block]));
            lv2[k]->connectAudio(i[0], i[1], out[1][k][0].data() + at, out[1][k][1].data() + at);
            lv2[k]->run(sizes[block]);
        }
        at += sizes[block];
    }
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 2; ++c)
            EXPECT_TRUE(sameBits(out[0][k][c], out[1][k][c]))
                << "instance " << k << ", channel " << c << " differs from frame "
                << firstDifference(out[0][k][c], out[1][k][c]);
    // The pad is far below the third gate's threshold: whatever passes it in
    // either half came through the sync channel from the drums' gate.
    const auto opened = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            if (out[1][2][0][i] != 0.0f)
                return true;
        return false;
    };
    EXPECT_TRUE(opened(0, frames / 2)) << "the third gate never opened while listening to Gate 2";
    EXPECT_TRUE(opened(frames / 2 + 8192, frames)) << "the third gate never opened while listening to Gate 8";
}
