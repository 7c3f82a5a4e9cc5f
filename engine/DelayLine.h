// The look-ahead delay line: a ring of 2048 stereo frames in the engine
// state. Each sample writes the input frame D frames ahead of the read
// position and reads the frame written D samples earlier, so the gate can
// open before the sound that triggers it reaches the gain stage.
#pragma once

#include <cmath>

#include "engine/GateEngine.h"

constexpr std::int32_t kDelayRingMask = kDelayRingFrames - 1;
static_assert((kDelayRingFrames & kDelayRingMask) == 0, "ring length must be a power of two");

// The longest delay the ring applies: one frame less than its length (a
// delay of the whole length would read back the frame just written).
constexpr std::int32_t kLongestDelay = kDelayRingFrames - 1;

// A ring position from any stored index: every index is taken modulo the
// ring length.
inline std::int32_t ringPosition(std::int32_t index) {
    return std::int32_t(std::uint32_t(index) & std::uint32_t(kDelayRingMask));
}

// D for a look-ahead time and a sample rate (see lookAheadFrames).
inline std::int32_t delayFrames(std::uint32_t lookAheadMs, float sampleRate) {
    if (lookAheadMs == 0)
        return 0;
    const double d = double(sampleRate) * double(lookAheadMs) * 0.001;
    // The ring holds at most kLongestDelay frames of delay: longer ones,
    // +infinity included, are limited to that, so a delay never wraps round
    // the ring. NaN and negative delays give none.
    if (d >= double(kLongestDelay))
        return kLongestDelay;
    if (!(d > 0.0))
        return 0;
    return static_cast<std::int32_t>(d);  // truncates towards zero
}
