// Hosts that use several threads at once: instances made and closed on
// worker threads while one keeps playing, and automation, program changes
// and text queries arriving from other threads while blocks run. Meant to
// run under ThreadSanitizer as well, which sees any unsynchronised access.
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "tests/validator/ValidatorHost.h"

using ThreadValidation = ValidatorHost;

namespace {

// n frames of the test signal from `first`, in place, through
// processReplacing; true when every output sample is finite.
bool playBlock(AEffect* e, std::size_t first, std::size_t n) {
    std::vector<float> left(n), right(n);
    for (std::size_t i = 0; i < n; ++i) {
        left[i] = testSample(first + i, 0);
        right[i] = testSample(first + i, 1);
    }
    float* io[2] = {left.data(), right.data()};
    e->processReplacing(e, io, io, VstInt32(n));
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
            return false;
    return true;
}

}  // namespace

TEST_F(ThreadValidation, InstancesComeAndGoOnSeveralThreadsWhileOnePlays) {
    AEffect* resident = create();
    const float residentGate = resident->getParameter(resident, paramGateNumber);
    constexpr int kThreads = 4;
    constexpr int kCycles = 40;
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            for (int k = 0; k < kCycles; ++k) {
                AEffect* e = entry()(callback);
                if (e == nullptr || e->magic != kEffectMagic) {
                    failures.fetch_add(1);
                    continue;
                }
                e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
                e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 48000.0f);
                e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
                e->dispatcher(e, effSetProgram, 0, (t + k) % kNumPrograms, nullptr, 0.0f);
                if (!playBlock(e, std::size_t(k) * 256, 256))
                    failures.fetch_add(1);
                e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
                e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
            }
        });
    std::size_t at = 0;
    bool finite = true;
    for (int k = 0; k < 400; ++k, at += 128)
        finite = playBlock(resident, at, 128) && finite;
    for (std::thread& w : workers)
        w.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_TRUE(finite) << "the resident instance kept playing";
    EXPECT_EQ(resident->getParameter(resident, paramGateNumber), residentGate)
        << "the churn left the resident's gate number alone";
    destroy(resident);
    // With every instance gone, numbering starts again from the first gate.
    AEffect* fresh = create();
    EXPECT_EQ(fresh->getParameter(fresh, paramGateNumber), 0.0f) << "the gate tables were left consistent";
}

TEST_F(ThreadValidation, AutomationProgramsAndQueriesFromOtherThreadsWhileBlocksRun) {
    AEffect* e = create();
    std::atomic<bool> stop{false};
    const float values[] = {0.0f,
                            0.5f,
                            1.0f,
                            15.0f,
                            250.0f,
                            999.0f,
                            -3.0f,
                            1e30f,
                            -1e30f,
                            std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            -1e-40f,
                            0.015f,
                            2.0f,
                            16.0f};
    std::thread automation([&] {
        std::uint32_t x = 1;
        while (!stop.load()) {
            x = x * 1664525u + 1013904223u;
            e->setParameter(e, VstInt32(x >> 8) % (kNumParams + 2), values[(x >> 20) % 16]);
            e->getParameter(e, VstInt32(x >> 12) % kNumParams);
        }
    });
    std::thread programs([&] {
        char text[256];
        for (int k = 0; !stop.load(); ++k) {
            dispatch(e, effSetProgram, 0, k % (kNumPrograms + 2));
            dispatch(e, effGetProgramName, 0, 0, text);
            dispatch(e, effSetProgramName, 0, 0, const_cast<char*>(k % 2 != 0 ? "Night" : "Day"));
            dispatch(e, effGetParamDisplay, k % kNumParams, 0, text);
            dispatch(e, effGetProgram);
        }
    });
    std::size_t at = 0;
    for (int k = 0; k < 600; ++k, at += 256)
        playBlock(e, at, 256);  // any value may be set now: only a finite recovery is asked below
    stop.store(true);
    automation.join();
    programs.join();

    // Sane values again, set one by one (the automation went into the
    // program records too, so a program change may bring hostile values
    // back): the next block is finite, and stays so.
    const float sane[paramCount] = {28, 1, 140, 20, 0, 0, 6, 0, 1, 2, 0};
    for (int index = 0; index < paramCount; ++index)
        e->setParameter(e, index, sane[index]);
    bool finite = true;
    for (int k = 0; k < 40; ++k, at += 256)
        finite = playBlock(e, at, 256) && finite;
    EXPECT_TRUE(finite) << "the gate recovered from what the other threads left";
}
