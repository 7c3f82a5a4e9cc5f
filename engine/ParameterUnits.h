// What the raw parameter values the engine reads mean in physical units.
// These rules are the plug-in's own; the parameter table (core/Parameters.h),
// the editor and the renderer read them from here, so that the audio path,
// the value texts and the renderer's conversions can never disagree.
#pragma once

#include <cmath>
#include <cstdint>

// Attack codes: below 10 a code is tenths of a millisecond (0.0 .. 0.9 ms),
// from 10 on it is code - 9 whole milliseconds.
constexpr double kAttackTenthsCodes = 10.0;
constexpr double kAttackCodeOffset = 9.0;

// The attack time of a code in ms, in double. Rounded to float it is the
// same as the same rule evaluated in float, since one division or
// subtraction rounded through double is rounded once.
constexpr double attackCodeMs(double code) {
    return code < kAttackTenthsCodes ? code / 10.0 : code - kAttackCodeOffset;
}

// The code of an attack time: tenths below 1 ms, else ms + 9. Whether the
// result is a whole code is for the caller to check.
constexpr double attackMsCode(double ms) { return ms < kAttackTenthsCodes / 10.0 ? ms * 10.0 : ms + kAttackCodeOffset; }

// The threshold is counted in dB below a level of 90 dB above one step of
// 16-bit audio: as an amplitude of full scale 10^((90 - threshold) / 20) /
// 32768, evaluated in double and rounded to float.
constexpr double kThresholdReferenceDb = 90.0;
constexpr double kFullScaleSteps = 32768.0;
float thresholdToAmplitude(float threshold);
// The same level in dB of full scale, for display (not bit-exact).
inline double thresholdToDbfs(double threshold) {
    return kThresholdReferenceDb - threshold - 20.0 * std::log10(kFullScaleSteps);
}

// Gates 0 .. kSyncGates - 1 take part in sync: a trigger source names one of
// them, or is kTriggerSourceNone and listens to no gate ("-----").
constexpr int kSyncGates = 16;
constexpr int kTriggerSourceNone = kSyncGates;

// Release curves: the curve value truncated towards zero, 1 logarithmic, 2
// soft, anything else (NaN included) linear. Compared as a float, nothing is
// converted.
enum class ReleaseCurve : std::uint8_t { linear, logarithmic, soft };
inline ReleaseCurve releaseCurveFor(float curve) {
    if (curve >= 1.0f && curve < 2.0f)
        return ReleaseCurve::logarithmic;
    if (curve >= 2.0f && curve < 3.0f)
        return ReleaseCurve::soft;
    return ReleaseCurve::linear;
}
// The curve that follows a curve's integer part (truncated towards zero) in
// the cycle linear, logarithmic, soft: a value outside 0..2 comes back into
// the cycle by its remainder, which is not always where its decoding above
// would put it.
constexpr int nextReleaseCurve(std::int32_t curve) {
    const std::int64_t next = (std::int64_t(curve) + 1) % 3;
    return int(next < 0 ? next + 3 : next);
}
