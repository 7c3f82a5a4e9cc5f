// Gate numbers shared by the instances of one process.
#include <barrier>
#include <limits>
#include <thread>
#include <vector>

#include "tests/core/TestHost.h"

using GateNumbers = TestHost;

namespace {
// Reads the gate number as the plug-in stores it, past the host's getParameter, which answers in
// the host's own scaling.
float number(AEffect* e) { return static_cast<GateEffect*>(AudioEffectX::fromAEffect(e))->rawParameter(5); }
// The flag of gate n in the table shared by the process: 1 while the number is taken, 0 while it
// is free.
std::uint16_t slot(int n) { return gateRegistry().gateSlotTable[n].load(); }
std::int32_t highest() { return gateRegistry().highestUsedGate.load(); }
}  // namespace

TEST_F(GateNumbers, InstancesTakeTheLowestFreeNumber) {
    AEffect* a = create();
    AEffect* b = create();
    AEffect* c = create();
    EXPECT_EQ(number(a), 0);
    EXPECT_EQ(number(b), 1);
    EXPECT_EQ(number(c), 2);
    EXPECT_EQ(raw(b, 4), 1.0f) << "a new gate triggers from its own input";
    // The number is written to all nine programs, not just the current one, so each of them names
    // this gate as its trigger.
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(gate(b).program(k).gateNumber, 1.0f);
    EXPECT_EQ(highest(), 2);
    // Leaves a gap between 0 and 2. The next instance fills it, and c keeps its number, so live
    // gates are never renumbered by a neighbour's end.
    destroy(b);
    EXPECT_EQ(slot(1), 0);
    AEffect* d = create();
    EXPECT_EQ(number(d), 1) << "the freed number is taken again";
    EXPECT_EQ(number(c), 2);
}

TEST_F(GateNumbers, TheFirstInstanceOfAProcessStartsAtZero) {
    AEffect* a = create();
    // Moving a to 9 gives number 0 back, which is why b can take it although a is still alive.
    a->setParameter(a, 5, 9.0f);
    AEffect* b = create();
    EXPECT_EQ(number(b), 0);
    destroy(b);
    // A flag left set by a destroyed instance that shares a number is
    // forgotten once the last instance goes.
    b = create();
    b->setParameter(b, 5, 9.0f);
    destroy(a);
    destroy(b);
    AEffect* c = create();
    EXPECT_EQ(number(c), 0);
    // Starts at 1 because c itself holds flag 0; the rest of the table has to be empty.
    for (int n = 1; n < kGateSlots; ++n)
        ASSERT_EQ(slot(n), 0) << "table cleared by the first live instance";
}

TEST_F(GateNumbers, MovingANumberMovesItsFlagAndTheHighestGate) {
    AEffect* a = create();
    EXPECT_EQ(highest(), 0);
    // A move has three effects that must agree: the old flag is cleared, the new one is set, and
    // the highest used gate is worked out again.
    a->setParameter(a, 5, 5.0f);
    EXPECT_EQ(slot(0), 0);
    EXPECT_EQ(slot(5), 1);
    EXPECT_EQ(highest(), 5);
    EXPECT_EQ(gate(a).isGateSlotTaken(5), 1);
    EXPECT_EQ(gate(a).isGateSlotTaken(0), 0);
    // Number 20 has a flag like any other in the table, but with no gate left below 16 the highest
    // gate falls back to 0, the same value as when gate 0 alone is in use.
    a->setParameter(a, 5, 20.0f);
    EXPECT_EQ(slot(20), 1);
    EXPECT_EQ(highest(), 0) << "gates from 16 up do not count towards the highest gate";
    EXPECT_EQ(gate(a).isGateSlotTaken(20), 1);
    a->setParameter(a, 5, 3.9f);
    EXPECT_EQ(slot(20), 0);
    EXPECT_EQ(slot(3), 1) << "the integer part is the table index";
    EXPECT_EQ(highest(), 3);
}

TEST_F(GateNumbers, OutOfTableNumbersTouchNoFlag) {
    AEffect* a = create();
    AEffect* b = create();
    // Just outside the table on both sides, far beyond the range of an int, and not a number at
    // all. Converting such large values or NaN to an int is undefined in C++, so they have to be
    // caught before the conversion, not after it.
    const float bad[] = {-1.0f,
                         -5.0f,
                         128.0f,
                         1000.0f,
                         1e30f,
                         -1e30f,
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
    for (float n : bad) {
        // The first bad number makes b give up flag 1; the later ones find it with no flag and
        // must leave the table as it is.
        b->setParameter(b, 5, n);
        for (int k = 2; k < kGateSlots; ++k)
            ASSERT_EQ(slot(k), 0) << "number " << n << " set flag " << k;
        EXPECT_EQ(slot(0), 1) << "the other instance keeps its flag";
        EXPECT_EQ(slot(1), 0);
    }
    // Between -1 and 0 the integer part is 0, so this number is inside the table and b joins a on
    // gate 0.
    b->setParameter(b, 5, -0.5f);
    EXPECT_EQ(slot(0), 1) << "-0.5 truncates to gate 0";
    // The same limits for a whole number: one step outside the table on either side, and the two
    // ends of the integer range.
    for (VstInt32 n : {-1, 128, 129, INT32_MIN, INT32_MAX})
        EXPECT_EQ(gate(a).isGateSlotTaken(n), 0);
    destroy(b);
    EXPECT_EQ(slot(0), 0) << "two instances sharing a number share one flag";
}

TEST_F(GateNumbers, The129thInstanceWorksWithTheOverflowNumber) {
    std::vector<AEffect*> all;
    // Takes every number in the table, so the next instance finds none free.
    for (int k = 0; k < kGateSlots; ++k)
        all.push_back(create());
    AEffect* extra = create();
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(number(extra), float(kOverflowGateNumber));
    EXPECT_EQ(raw(extra, 4), float(kOverflowGateNumber));
    // All the flags are set, yet the highest gate is 15, since numbers from 16 up are left out of
    // it.
    EXPECT_EQ(highest(), 15);
    destroy(extra);
    for (int k = 0; k < kGateSlots; ++k)
        ASSERT_EQ(slot(k), 1) << "the overflow instance freed a flag it never held";
    // A hole in the middle of a full table: 40 is the one free number, so the search has to pass
    // forty taken ones to reach it.
    destroy(all[40]);
    AEffect* again = create();
    EXPECT_EQ(number(again), 40);
}

TEST_F(GateNumbers, InstancesMadeAtOnceOnSeveralThreadsTakeDistinctNumbers) {
    // Hosts create and close instances on several threads at once; every
    // round all threads create together, then every live instance must hold a
    // number of its own and be counted, then all close together.
    constexpr int kThreads = 8;
    // 8 threads with 8 instances each make 64, which fits the table, so each live instance can
    // have a number of its own.
    constexpr int kEach = 8;
    constexpr int kRounds = 60;
    AEffect* made[kThreads][kEach] = {};
    int duplicateRounds = 0;
    int miscountedRounds = 0;
    bool creating = true;
    // The barrier runs this function on one thread while the others wait. That is why it may read
    // every row of made and change plain variables without locks. It is noexcept because
    // std::barrier requires a completion that cannot throw.
    std::barrier sync(kThreads, [&]() noexcept {
        if (creating) {
            // One element more than the table has slots, leaving room for a number just past its
            // end.
            bool seen[kGateSlots + 1] = {};
            bool duplicate = false;
            for (auto& row : made)
                for (AEffect* e : row) {
                    const int n = int(number(e));
                    duplicate = duplicate || seen[n];
                    seen[n] = true;
                }
            duplicateRounds += duplicate ? 1 : 0;
            miscountedRounds += gateRegistry().liveInstanceCount.load() != kThreads * kEach ? 1 : 0;
        } else {
            miscountedRounds += gateRegistry().liveInstanceCount.load() != 0 ? 1 : 0;
        }
        // The function runs twice a round, first with all instances alive and then with all
        // closed, and this flag tells it which check is due.
        creating = !creating;
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                // By reference, so that the new pointers land in made for the check. Each thread
                // writes only its own row.
                for (AEffect*& e : made[t])
                    e = createGateEffect(callback);
                sync.arrive_and_wait();
                // After this loop the row still holds the old pointers, so the check that follows
                // reads only the instance count and leaves made alone until the next round has
                // refilled it.
                for (AEffect* e : made[t])
                    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
                sync.arrive_and_wait();
            }
        });
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(duplicateRounds, 0) << "no two live instances share a number";
    EXPECT_EQ(miscountedRounds, 0) << "every instance is counted once, and uncounted once";
}
