// The gate envelope: block constants and the per-sample step of the
// Attack / Hold / Release / Closed machine that turns trigger events into the
// gain applied to both channels.
//
// Times are counted at a fixed 44.1 samples per millisecond whatever the host
// rate. Each constant is evaluated in double precision from 32-bit inputs and
// rounded once when stored; each new gain and release position likewise.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/ExactMath.h"
#include "engine/GateEngine.h"
#include "engine/ParameterUnits.h"

// Samples per millisecond and the soft release's shape factor, as 32-bit floats.
constexpr float kSamplesPerMs = 44.1f;
constexpr float kSoftReleaseFactor = 4.004f;

struct EnvelopeConstants {
    float attackStep;          // gain added per Attack sample
    float floor;               // softgate floor gain W
    float range;               // X = 1 - W, the gain range of the release
    double halfRange;          // X / 2, exact in double: gain lost per decade of the logarithmic release
    float length;              // Y, release length in samples, not rounded to a whole number
    std::int32_t holdSamples;  // H, Hold length in samples
    float linearStep;          // X / Y
    float logStep;             // 100 / Y, position step of the logarithmic release
    float midpoint;            // Y / 2, turning point of the soft release
    float softCoefficient;     // k = X x 4.004 / (Y x Y)
    ReleaseCurve curve;
};

// H from the hold time: the integer part of hold x 44.1 + 1 in double
// precision. Results outside the 32-bit range saturate (a hold of 1e30 ms
// gives INT32_MAX, one of -1e30 ms INT32_MIN); a NaN hold gives 0, the
// shortest Hold.
inline std::int32_t holdSamplesFor(float holdMs) {
    const double h = double(holdMs) * double(kSamplesPerMs) + 1.0;
    if (h != h)
        return 0;
    if (h >= 2147483648.0)
        return INT32_MAX;
    if (h <= -2147483649.0)
        return INT32_MIN;
    return static_cast<std::int32_t>(h);  // truncates towards zero
}

// The block constants. Only the release constants of the block's own curve
// are derived (the others stay 0 and are never read), which keeps short
// blocks from paying for divisions they do not use.
inline EnvelopeConstants envelopeConstants(const BlockSettings& settings) {
    EnvelopeConstants k{};

    const float a = float(attackCodeMs(double(settings.attack)));
    k.attackStep = a == 0.0f ? 1.0f : float(1.0 / (double(a) * double(kSamplesPerMs)));

    k.floor = float(double(settings.softgate) / 1000.0);
    k.range = float(1.0 - double(k.floor));
    k.length = float(double(settings.release) * double(kSamplesPerMs));
    k.holdSamples = holdSamplesFor(settings.hold);
    k.curve = releaseCurveFor(settings.releaseCurve);
    switch (k.curve) {
    case ReleaseCurve::logarithmic:
        k.halfRange = double(k.range) / 2.0;
        k.logStep = float(100.0 / double(k.length));
        break;
    case ReleaseCurve::soft:
        k.midpoint = float(double(k.length) / 2.0);
        k.softCoefficient = float((double(k.range) * double(kSoftReleaseFactor)) /
                                  (double(k.length) * double(k.length)));
        break;
    default:
        k.linearStep = float(double(k.range) / double(k.length));
        break;
    }
    return k;
}

// The envelope fields as block locals.
struct Envelope {
    std::uint8_t state;
    float gain;
    std::int32_t holdCountdown;
    float position;  // release position; its unit depends on the curve
};

// Sums and differences of two floats: computed in double and rounded once to
// float they give the float sum or difference itself. Rounding twice, first
// to 53 bits and then to 24, cannot differ from rounding once to 24 bits,
// since 53 >= 2 x 24 + 2 (a known property of round-to-nearest); so the
// shorter float operation stands for the double one wherever both operands
// are floats, and saves the two conversions on the steps' dependency chain.
inline float floatSum(float a, float b) { return a + b; }         // = float(double(a) + double(b))
inline float floatDifference(float a, float b) { return a - b; }  // = float(double(a) - double(b))

inline void attackStep(Envelope& e, const EnvelopeConstants& k) {
    e.gain = floatSum(e.gain, k.attackStep);
    if (e.gain >= 1.0f) {
        e.gain = 1.0f;
        e.state = Hold;
        e.holdCountdown = k.holdSamples;
    }
}

inline void holdStep(Envelope& e) {
    if (e.holdCountdown == 0) {
        e.state = Release;
        e.position = 1.0f;
    }
    // A negative H never meets 0 and counts down for as long as no event
    // comes; it stops at INT32_MIN instead of overflowing, and the gate stays
    // in Hold.
    if (e.holdCountdown != INT32_MIN)
        --e.holdCountdown;
}

template <ReleaseCurve kCurve>
inline void releaseStep(Envelope& e, const EnvelopeConstants& k) {
    if constexpr (kCurve == ReleaseCurve::logarithmic) {
        // The gain is a function of the position alone: 1.0 at 1, W at 100.
        e.gain = float(1.0 - exactLog10(double(e.position)) * k.halfRange);
        e.position = floatSum(e.position, k.logStep);
    } else if constexpr (kCurve == ReleaseCurve::soft) {
        // The decrement grows up to the midpoint and shrinks after it.
        if (e.position <= k.midpoint)
            e.gain = float(double(e.gain) - double(k.softCoefficient) * double(e.position));
        else
            e.gain = float(double(e.gain) - double(k.softCoefficient) * (double(k.length) - double(e.position)));
        e.position = floatSum(e.position, 1.0f);
    } else {
        e.gain = floatDifference(e.gain, k.linearStep);
    }
    if (e.gain < k.floor || e.position > k.length) {
        e.state = Closed;
        e.gain = k.floor;
    }
}

inline void releaseStep(Envelope& e, const EnvelopeConstants& k) {
    switch (k.curve) {
    case ReleaseCurve::logarithmic:
        releaseStep<ReleaseCurve::logarithmic>(e, k);
        break;
    case ReleaseCurve::soft:
        releaseStep<ReleaseCurve::soft>(e, k);
        break;
    default:
        releaseStep<ReleaseCurve::linear>(e, k);
        break;
    }
}

// One sample of the envelope outside the forced floor (which holds the gain
// at W and freezes everything else): an event restarts Attack from any state,
// and the Attack step runs on the event's own sample. Returns the new gain.
// A state word other than the four states changes nothing. Always inlined:
// the plain loop calls it on every sample, and a call there (which the
// compiler otherwise makes, as the steps are also used elsewhere) costs a
// third more instructions per sample with the filter on.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline float
stepEnvelope(Envelope& e, const EnvelopeConstants& k, bool event) {
    if (event)
        e.state = Attack;
    else if (e.state == Closed)
        return e.gain;  // the most frequent case, tested first
    switch (e.state) {
    case Attack:
        attackStep(e, k);
        break;
    case Hold:
        holdStep(e);
        break;
    case Release:
        releaseStep(e, k);
        break;
    default:
        break;
    }
    return e.gain;
}

// Block close: a closed gate takes the block's floor as its gain, so a new
// softgate level reaches it at the end of the first block that read it.
inline float gainToStore(const Envelope& e, const EnvelopeConstants& k) { return e.state == Closed ? k.floor : e.gain; }

// A gain that is not a finite number, or such a release position while the
// release reads it, never turns back into one on its own: a non-finite
// parameter (an attack, release or softgate of NaN or infinity, or an attack
// so small that its step overflows) would leave the gate silent or NaN for
// good. The envelope then restarts at Closed with the floor, as a fresh
// instance's gate stands. Finite envelopes are left exactly as they are.
inline void restartIfNotFinite(Envelope& e, const EnvelopeConstants& k) {
    if (std::isfinite(e.gain) && (e.state != Release || std::isfinite(e.position)))
        return;
    e.state = Closed;
    e.gain = k.floor;
    e.holdCountdown = 0;
    e.position = 1.0f;
}
