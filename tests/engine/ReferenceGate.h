// A deliberately plain model of the gate's block loop, written step by step
// in the order of the per-sample sequence and kept obviously correct rather than
// fast: one function per step, every double/float rounding spelled out,
// plain (non-atomic) state. The engine must match it bit for bit.
#pragma once

#include <cstdint>

#include "engine/GateEngine.h"

struct RefState {
    std::uint8_t envelopeState = Closed;
    float gateGain = 0.0f;
    std::int32_t holdCountdown = 0;
    float releasePosition = 1.0f;
    float filter[filterMemoryCount] = {};  // same order as the engine's FilterMemory
    float ring[kDelayRingFrames][2] = {};
    std::int32_t delayIndex = 0;
    float history[historyRingCount][kHistoryColumns] = {};
    std::int32_t historyIndex = 0;
    std::int32_t columnSampleCount = 0;
    float viewPeaks[peakCount] = {};
    float columnPeaks[peakCount] = {};

    // Not part of the gate: counts that let a test see that a signal
    // really opened and closed the gate.
    long opens = 0;     // events that found the gate in Release or Closed
    long closings = 0;  // releases that ended
};

struct RefSync {
    std::uint16_t flag[kSyncRows][kSyncGates] = {};
};

void refRunBlock(RefState& s, const BlockSettings& p, RefSync& sync, float* const* in, float* const* out,
                 std::int32_t frames, OutputMode mode);
void refClearDelayLine(RefState& s);
std::int32_t refLookAheadFrames(std::uint32_t ms, float sampleRate);
