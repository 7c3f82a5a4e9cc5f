/*
 * Keeps one process-wide table of taken gate numbers and hands out the lowest free one.
 * takeGateNumber only finds a number and markGateTaken flags it, so both belong under one
 * GateNumberLock, or two instances could get the same number. Marking, moving and freeing end with
 * a rescan that refreshes highestUsedGate.
 */
#include "core/GateRegistry.h"

namespace {
GateRegistry processRegistry;
std::atomic_flag numbersBusy = ATOMIC_FLAG_INIT;

void setSlot(float gateNumber, std::uint16_t flag) {
    int slot = gateSlotIndex(gateNumber);
    if (slot >= 0)
        processRegistry.gateSlotTable[slot].store(flag);
}
}  // namespace

GateRegistry& gateRegistry() { return processRegistry; }

GateNumberLock::GateNumberLock() {
    // Acquire pairs with the release order in release(), so the next holder sees the previous
    // holder's relaxed table writes.
    while (numbersBusy.test_and_set(std::memory_order_acquire)) {
    }
}

void GateNumberLock::release() {
    // After an early release the destructor must not clear a flag that another thread may have
    // taken since.
    if (held)
        numbersBusy.clear(std::memory_order_release);
    held = false;
}

// For example, -0.5 gives slot 0, while 128, the overflow number, gives -1, which setSlot ignores.
int gateSlotIndex(float gateNumber) {
    // The comparisons are false for NaN, so only numbers that truncate into
    // the table reach the conversion.
    if (gateNumber > -1.0f && gateNumber < float(kGateSlots))
        return static_cast<int>(gateNumber);
    return -1;
}

void recomputeHighestUsedGate() {
    std::int32_t highest = 0;
    for (int n = 0; n < kSyncGates; ++n)
        if (processRegistry.gateSlotTable[n].load() != 0)
            highest = n;
    processRegistry.highestUsedGate.store(highest);
}

int takeGateNumber() {
    std::int32_t count = processRegistry.liveInstanceCount.load() + 1;
    processRegistry.liveInstanceCount.store(count);
    if (count == 1)
        for (auto& slot : processRegistry.gateSlotTable)
            slot.store(0);
    for (int n = 0; n < kGateSlots; ++n)
        if (processRegistry.gateSlotTable[n].load() == 0)
            return n;
    return kOverflowGateNumber;
}

void markGateTaken(float gateNumber) {
    setSlot(gateNumber, 1);
    recomputeHighestUsedGate();
}

void moveGateNumber(float oldNumber, float newNumber) {
    // Clearing first keeps the flag set when both numbers share a slot, as 3.0 and 3.5 do.
    setSlot(oldNumber, 0);
    setSlot(newNumber, 1);
    recomputeHighestUsedGate();
}

void freeGateNumber(float gateNumber) {
    processRegistry.liveInstanceCount.store(processRegistry.liveInstanceCount.load() - 1);
    setSlot(gateNumber, 0);
    recomputeHighestUsedGate();
}
