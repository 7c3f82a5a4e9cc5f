// Gate numbers and sync channels shared by every instance in the process.
//
// Each live instance holds a gate number; its flag in gateSlotTable marks the
// number as taken. Gates 0..15 take part in sync through syncMatrix; the
// highest of them in use bounds how wide a firing gate writes its row. Each
// table entry is one relaxed word (see engine/Relaxed.h), read without locks.
// Hosts create and close instances on several threads at once, so taking a
// number (from the count to the flag) and freeing one happen under
// GateNumberLock; a gate number set as a parameter moves its flag without it.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/Parameters.h"
#include "engine/GateEngine.h"
#include "engine/Relaxed.h"

// A 129th live instance finds every number 0..127 taken and gets this one:
// it holds no flag, gates from its own trigger and sends into the sink row.
constexpr int kOverflowGateNumber = kGateSlots;

struct GateRegistry {
    Relaxed<std::uint16_t> gateSlotTable[kGateSlots];
    SyncMatrix syncMatrix;
    Relaxed<std::int32_t> liveInstanceCount{0};
    Relaxed<std::int32_t> highestUsedGate{0};
};

// Held while an instance takes or frees its number: from takeGateNumber to
// markGateTaken in construction, around freeGateNumber in destruction. A spin
// lock on one flag, so it needs no threading runtime; it guards a handful of
// table words, never anything of the audio path. Not re-entrant.
class GateNumberLock {
public:
    GateNumberLock();
    ~GateNumberLock() { release(); }
    GateNumberLock(const GateNumberLock&) = delete;
    GateNumberLock& operator=(const GateNumberLock&) = delete;
    void release();

private:
    bool held = true;
};

// The process's tables, zero when the library is loaded.
GateRegistry& gateRegistry();

// The table index of a gate number: its integer part when that lies in
// 0..127, else -1 (negative, too large, NaN or infinite).
int gateSlotIndex(float gateNumber);

// Counts a new instance and returns its number: the lowest free one, or
// kOverflowGateNumber when none is free. The first live instance of the
// process clears the table first. The caller marks the number taken once it
// has handed it to its programs (markGateTaken).
int takeGateNumber();
void markGateTaken(float gateNumber);
// Moves an instance's flag from one number to another.
void moveGateNumber(float oldNumber, float newNumber);
// Uncounts an instance and clears its number's flag.
void freeGateNumber(float gateNumber);
void recomputeHighestUsedGate();
