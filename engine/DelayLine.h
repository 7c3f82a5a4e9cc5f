// The look-ahead delay line: a ring of 2048 stereo frames in the engine
// state. Each sample writes the input frame D frames ahead of the read
// position and reads the frame written D samples earlier, so the gate can
// open before the sound that triggers it reaches the gain stage.
#pragma once

#include <cmath>

#include "engine/GateEngine.h"

constexpr std::int32_t kDelayRingMask = kDelayRingFrames - 1;
static_assert((kDelayRingFrames & kDelayRingMask) == 0, "ring length must be a power of two");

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
    // Every double of magnitude 2^63 or more is a multiple of 2048 (its unit
    // in the last place is at least 2^11), so only smaller ones need the
    // integer conversion; NaN and infinities give no delay. A negative delay
    // is reduced mathematically, into the ring offset it stands for.
    if (!(std::fabs(d) < 9223372036854775808.0))
        return 0;
    const auto frames = static_cast<std::int64_t>(d);  // truncates towards zero
    return std::int32_t(std::uint64_t(frames) & std::uint64_t(kDelayRingMask));
}
