// The audio path seen from the host: no allocation inside blocks, and many
// synced instances processed on several threads while other threads move
// parameters and read the display (run under ThreadSanitizer too).
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "tests/core/TestHost.h"
#include "tests/support/CountingNew.h"

namespace {
// One flag per thread, so allocations that other threads make during a measured stretch are not
// counted.
thread_local bool countAllocations = false;
std::atomic<long> audioPathAllocations{0};
}  // namespace

// Runs for an allocation on whichever thread makes it, and adds to the total only while that
// thread has raised its own flag.
void countNew(std::size_t) noexcept {
    if (countAllocations)
        audioPathAllocations.fetch_add(1);
}

using AudioThread = TestHost;

namespace {
struct StereoBlock {
    std::vector<float> l, r, outL, outR;
    explicit StereoBlock(int n) : l(n), r(n), outL(n), outR(n) {}
    // Two loud blocks, then six silent ones, so the gates meet both signal and silence. The left
    // samples run from -0.5 to 0.495: block 1, sample 1 gives 7920 % 200 = 120, so 0.1, and the
    // right channel gets -0.05.
    void fill(int block) {
        for (std::size_t i = 0; i < l.size(); ++i) {
            const bool burst = (block % 8) < 2;
            l[i] = burst ? float((i * 7919 + block) % 200) / 200.0f - 0.5f : 0.0f;
            r[i] = -0.5f * l[i];
        }
    }
    void run(AEffect* e, bool accumulate = false) {
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {outL.data(), outR.data()};
        if (accumulate)
            e->process(e, in, out, int(l.size()));
        else
            e->processReplacing(e, in, out, int(l.size()));
    }
};
}  // namespace

TEST_F(AudioThread, BlocksAllocateNothing) {
    AEffect* a = create();
    AEffect* b = create();
    // Parameter 4 picks the gate to listen to. The first instance holds number 0, so b is
    // triggered by a and the path between two instances is measured as well.
    b->setParameter(b, 4, 0.0f);
    a->setParameter(a, 8, 1.0f);  // logarithmic release
    a->setParameter(a, 9, 2.0f);
    // Written after a and b exist and before c does, so c is the only one of the three created
    // with this text in place.
    writeSettings("lookAhead=10\n");
    AEffect* c = create();
    StereoBlock block(512);
    long total = 0;
    for (int k = 0; k < 64; ++k) {
        block.fill(k);
        audioPathAllocations.store(0);
        // The flag is up only around the plug-in's own calls. The suspend at the end is measured
        // too, while filling the block and the test's own checks stay outside.
        countAllocations = true;
        block.run(a);
        block.run(b, true);
        block.run(c);
        dispatch(c, effMainsChanged, 0, 0);
        countAllocations = false;
        total += audioPathAllocations.load();
    }
    EXPECT_EQ(total, 0) << "the audio path allocated";
}

TEST_F(AudioThread, SyncedInstancesOnSeveralThreads) {
    constexpr int kInstances = 16;
    std::vector<AEffect*> gates;
    for (int k = 0; k < kInstances; ++k)
        gates.push_back(create());
    // Gate 1 listens to gate 0, gate 2 to gate 1, and so on up to 15. As gates are dealt out to
    // threads by k % 4, a gate and the one it listens to run on different threads.
    for (int k = 1; k < kInstances; ++k)
        gates[k]->setParameter(gates[k], 4, float(k - 1));  // a chain of listeners

    std::atomic<bool> stop{false};
    std::atomic<int> finishedAudioThreads{0};
    std::vector<std::thread> threads;
    constexpr int kAudioThreads = 4;
    for (int t = 0; t < kAudioThreads; ++t)
        threads.emplace_back([&, t] {
            StereoBlock block(256);
            for (int round = 0; round < 300; ++round) {
                block.fill(round + t);
                // Thread 1 runs gates 1, 5, 9 and 13, so no instance is processed by two audio
                // threads at once.
                for (int k = t; k < kInstances; k += kAudioThreads)
                    block.run(gates[k], round % 3 == 0);
            }
            finishedAudioThreads.fetch_add(1);
        });
    threads.emplace_back([&] {  // host automation
        for (int i = 0; !stop.load(); ++i) {
            AEffect* e = gates[i % kInstances];
            // Parameter 5 is the gate number; parameter 0 takes its turn so that this call does
            // not move a gate out of the chain.
            e->setParameter(e, i % 10 == 5 ? 0 : i % 10, float(i % 50));
            e->setParameter(e, 8, float(i % 3));
            if (i % 97 == 0)
                dispatch(e, effSetProgram, 0, i % 9);
        }
    });
    threads.emplace_back([&] {  // the editor's display tick
        float sink = 0.0f;
        while (!stop.load())
            for (AEffect* e : gates) {
                GateEffect& g = gate(e);
                for (auto& v : g.engine.viewPeaks.value)
                    sink += v.load();
                clearViewPeaks(g.engine);
                const int column = g.engine.historyIndex.load();
                // The column before the current one, wrapping around the 244 columns: 10 gives 9,
                // and 0 gives 243.
                sink += g.engine.gateHistory[historyGain][(column + 243) % 244].load();
                sink += g.engine.gateGain.load() + float(g.engine.envelopeState.load());
            }
        // A NaN or an infinity read at any point stays in the sum as a value that is not finite,
        // so one check at the end covers all the reads.
        EXPECT_TRUE(std::isfinite(sink));
    });
    // The automation and display threads loop until stop is set, so they overlap the whole audio
    // run. Setting it has to come before the joins, which would otherwise wait forever.
    while (finishedAudioThreads.load() < kAudioThreads)
        std::this_thread::yield();
    stop.store(true);
    for (auto& t : threads)
        t.join();
    for (AEffect* e : gates) {
        const int column = gate(e).engine.historyIndex.load();
        EXPECT_GE(column, 0);
        EXPECT_LT(column, 244);
        const float gain = gate(e).engine.gateGain.load();
        EXPECT_TRUE(gain >= 0.0f && gain <= 1.0f) << "gain " << gain;
    }
}
