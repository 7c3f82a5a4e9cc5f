// The editor's process-wide resources under hosts that create, draw and
// close instances on several threads at once: one skin for everybody, never
// freed while anybody draws with it, and nothing left when the last holder
// goes. Run under ThreadSanitizer and AddressSanitizer as well, which see a
// race or a use after free that the pixels alone might not.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstdint>
#include <thread>
#include <vector>

#include "core/EditorPicture.h"
#include "core/Parameters.h"
#include "editor/EditorGeometry.h"
#include "editor/EditorSkin.h"
#include "effect/GateEffectEdit.h"

namespace {

using namespace geometry;

VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

// The wave view's pixels of a fresh instance's picture (after a silent
// block and a tick), which depend on nothing that differs between
// instances: the skin, the glow and the threshold lines.
struct WaveViewPicture {
    std::vector<std::uint32_t> pixels;
    bool drawn = false;
};

WaveViewPicture drawFreshInstance() {
    WaveViewPicture result;
    AEffect* e = createGateEffect(host);
    if (e == nullptr)
        return result;
    std::vector<float> silence(512, 0.0f), outL(512), outR(512);
    float* in[2] = {silence.data(), silence.data()};
    float* out[2] = {outL.data(), outR.data()};
    e->processReplacing(e, in, out, 512);
    std::vector<std::uint32_t> pixels(std::size_t(kWindowWidth) * kWindowHeight);
    EditorPicture picture{VstInt32(sizeof(EditorPicture)), kWindowWidth, kWindowHeight, kWindowWidth, pixels.data()};
    result.drawn = e->dispatcher(e, effVendorSpecific, kEditorPictureTag, kEditorDisplayTick, nullptr, 0.0f) == 1 &&
                   e->dispatcher(e, effVendorSpecific, kEditorPictureTag, kEditorDrawPicture, &picture, 0.0f) == 1;
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
    for (int y = waveOnWindow.top; y < waveOnWindow.bottom; ++y)
        for (int x = waveOnWindow.left; x < waveOnWindow.right; ++x)
            result.pixels.push_back(pixels[std::size_t(y) * kWindowWidth + x]);
    return result;
}

}  // namespace

TEST(SharedEditorResources, InstancesDrawingAndClosingOnSeveralThreadsAllDrawTheSameSkin) {
    const WaveViewPicture reference = drawFreshInstance();
    ASSERT_TRUE(reference.drawn);
    ASSERT_EQ(openEditorCount(), 0);

    constexpr int kThreads = 4;
    constexpr int kRounds = 6;
    std::atomic<int> wrong{0}, failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int k = 0; k < kRounds; ++k) {
                const WaveViewPicture p = drawFreshInstance();
                if (!p.drawn)
                    failed.fetch_add(1);
                else if (p.pixels != reference.pixels)
                    wrong.fetch_add(1);
            }
        });
    // Meanwhile an editor of this thread opens and closes, as a host's
    // user interface would.
    for (int k = 0; k < 3 * kRounds; ++k) {
        ASSERT_TRUE(acquireEditorSkin());
        const EditorSkin* skin = editorSkin();
        ASSERT_NE(skin, nullptr);
        EXPECT_GT(skin->glowKeep[0] + skin->glowAdd[0], 0.0f) << "the skin is whole while held";
        releaseEditorSkin();
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failed.load(), 0) << "every picture request was answered";
    EXPECT_EQ(wrong.load(), 0) << "every picture shows the same skin";
    EXPECT_EQ(openEditorCount(), 0) << "every holder released the skin";
    EXPECT_EQ(editorSkin(), nullptr) << "the last release freed it";
}

TEST(SharedEditorResources, EditorsOpeningTogetherOnManyThreadsMakeOneSkin) {
    constexpr int kThreads = 6;
    std::barrier<> together(kThreads);
    std::vector<const EditorSkin*> seen(kThreads);
    std::atomic<int> refused{0};
    for (int round = 0; round < 5; ++round) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                together.arrive_and_wait();
                const bool held = acquireEditorSkin();
                seen[std::size_t(t)] = held ? editorSkin() : nullptr;
                refused.fetch_add(held ? 0 : 1);
                together.arrive_and_wait();  // everybody holds it now
                if (held)
                    releaseEditorSkin();
            });
        for (std::thread& t : threads)
            t.join();
        ASSERT_EQ(refused.load(), 0);
        for (int t = 1; t < kThreads; ++t)
            EXPECT_EQ(seen[std::size_t(t)], seen[0]) << "round " << round << ": one skin for all holders";
        EXPECT_EQ(openEditorCount(), 0) << "round " << round;
        EXPECT_EQ(editorSkin(), nullptr) << "round " << round;
    }
}
