// Trigger routing and the sync channels between instances.
//
// A gate's own trigger fires when its trigger signal's peak exceeds the
// threshold; it then marks its row of the process-wide SyncMatrix for every
// listening column up to the highest used gate. Which events reach the
// envelope depends on the trigger source: the own trigger, the flag another
// gate left in this gate's column, or none. Every matrix access is a single
// relaxed 16-bit load or store, never a read-modify-write.
#pragma once

#include "engine/GateEngine.h"

enum class EventSource : std::uint8_t {
    own,     // gate numbered 16 or more, or source equal to the gate number
    sync,    // another gate 0..15: consume the flag at [source][gate]
    nobody,  // a source that no gate can hold: no events
};

struct TriggerRouting {
    int sendRow;    // own gate number 0..15, else the sink row
    int sendWidth;  // columns 0 .. sendWidth - 1, within 1..16
    int source;     // 0..15, valid when events == sync
    int gate;       // 0..15, valid when events == sync
    EventSource events;
    bool forcedFloor;  // source "-----" or listen: the gain stays at the floor
};

// The integer part of v when it lies in 0..limit - 1, else -1. Compared as a
// float so that no out-of-range value (NaN and infinities included) is ever
// converted.
inline int truncatedIndex(float v, int limit) {
    if (v > -1.0f && v < float(limit))
        return static_cast<int>(v);
    return -1;
}

// Block set-up. Source and gate number are truncated towards zero. A gate
// number outside 0..15 sends into the sink row and uses its own trigger; a
// source outside 0..16 listens to a gate that no instance can hold: no
// events and no forced floor. highestUsedGate is clamped to 0..15 whatever
// it holds.
inline TriggerRouting triggerRouting(const BlockSettings& settings) {
    TriggerRouting r;
    const int gate = truncatedIndex(settings.gateNumber, kSyncGates);
    const int source = truncatedIndex(settings.triggerSource, kTriggerSourceNone + 1);

    r.sendRow = gate >= 0 ? gate : kSinkRow;
    const std::int32_t highest = settings.highestUsedGate;
    r.sendWidth = highest < 0 ? 1 : highest >= kSyncGates ? kSyncGates : highest + 1;
    r.forcedFloor = source == kTriggerSourceNone || settings.listen;

    r.source = 0;
    r.gate = 0;
    if (gate < 0 || source == gate) {
        r.events = EventSource::own;
    } else if (source >= 0 && source < kSyncGates) {
        r.events = EventSource::sync;
        r.source = source;
        r.gate = gate;
    } else {
        r.events = EventSource::nobody;  // also source 16, which the forced floor covers
    }
    return r;
}

// Sets the entries of `row` for columns 0 .. width - 1 (width 1..16). Each
// flag is read first and written only when it is still clear: a firing gate
// sends on every sample above the threshold, and its listeners share the
// row's cache line, which a store takes away from them even when it changes
// nothing.
inline void sendTrigger(SyncMatrix& sync, int row, int width) {
    Relaxed<std::uint16_t>* f = sync.flag[row];
    for (int column = 0; column < width; ++column)
        if (f[column].load() == 0)
            f[column].store(1);
}

// True when the source has fired since this gate last looked; the flag is
// cleared by its listener only.
inline bool consumeTrigger(SyncMatrix& sync, int source, int gate) {
    if (sync.flag[source][gate].load() == 0)
        return false;
    sync.flag[source][gate].store(0);
    return true;
}
