/*
 * Silences both channels of the whole ring, and turns a look-ahead time into frames.
 */
#include "engine/DelayLine.h"

void clearDelayLine(GateEngineState& state) {
    for (auto& frame : state.delayRing)
        frame[0] = frame[1] = 0.0f;
}

std::int32_t lookAheadFrames(std::uint32_t lookAheadMs, float sampleRate) {
    return delayFrames(lookAheadMs, sampleRate);
}
