// The trigger filter: an optional band-pass over the undelayed input that
// isolates one instrument in the trigger signal.
//
// Coefficients are derived once per block from the filter value and the host
// sample rate; the recurrence runs per sample and channel. Every rounding is
// spelled out so that all targets produce the same bits.
#pragma once

#include "engine/GateEngine.h"
#include "engine/Simd.h"

struct TriggerFilterCoefficients {
    bool active = false;  // false: the trigger signal is the input itself
    float b0 = 0.0f;      // b1 is zero and not kept
    float b2 = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
};

// Coefficients for a trigger filter value (truncated towards zero: 0 "all",
// 1 "high", 2 "mid", 3 "low", 4 and up a 1 kHz band with Q 0.01, below 0 no
// filter) at a sample rate. A NaN filter value runs no filter.
TriggerFilterCoefficients triggerFilterCoefficients(float filterValue, float sampleRate);

// Added to every filtered sample.
constexpr float kTriggerFilterOffset = 1e-11f;

// The recurrence for both channels at once, lane 0 left and lane 1 right:
//   y = b0 x + b2 x2 - a1 y1 - a2 y2 + 1e-11
// with the five terms summed in double precision in this order and rounded
// once to float. The memory is kept in double precision (holding float
// values exactly) so that each value is converted once, not once per use.
struct StereoFilter {
    __m128d b0, b2, a1, a2, offset;

    explicit StereoFilter(const TriggerFilterCoefficients& c)
        : b0(_mm_set1_pd(c.b0)),
          b2(_mm_set1_pd(c.b2)),
          a1(_mm_set1_pd(c.a1)),
          a2(_mm_set1_pd(c.a2)),
          offset(_mm_set1_pd(double(kTriggerFilterOffset))) {}
};

struct StereoFilterMemory {
    __m128d x1, x2, y1, y2;

    explicit StereoFilterMemory(const float m[filterMemoryCount])
        : x1(_mm_cvtps_pd(loadPair(m + leftX1))),
          x2(_mm_cvtps_pd(loadPair(m + leftX2))),
          y1(_mm_cvtps_pd(loadPair(m + leftY1))),
          y2(_mm_cvtps_pd(loadPair(m + leftY2))) {}
};

// The trigger frame (lanes 0 and 1; lanes 2 and 3 zero) for the input frame
// x, and the memory shifted by one sample.
inline __m128 filterFrame(const StereoFilter& f, StereoFilterMemory& m, __m128 x) {
    const __m128d xd = _mm_cvtps_pd(x);
    __m128d acc = _mm_mul_pd(f.b0, xd);
    acc = _mm_add_pd(acc, _mm_mul_pd(f.b2, m.x2));
    acc = _mm_sub_pd(acc, _mm_mul_pd(f.a1, m.y1));
    acc = _mm_sub_pd(acc, _mm_mul_pd(f.a2, m.y2));
    acc = _mm_add_pd(acc, f.offset);
    const __m128 y = _mm_cvtpd_ps(acc);
    m.x2 = m.x1, m.x1 = xd, m.y2 = m.y1, m.y1 = _mm_cvtps_pd(y);
    return y;
}

// Stores the memory, each pair (left, right) in lanes 0 and 1 of x1, x2, y1
// and y2. A channel that holds a NaN or an infinity anywhere in its four
// values starts again from zero: such a memory would never return to finite
// values (the recurrence feeds its output back), and the gate would never
// fire again. Finite memory keeps its bits (x - x is 0 for every finite x
// and NaN otherwise). Run once per block, at its end.
inline void storeFilterMemory(float m[filterMemoryCount], __m128 x1, __m128 x2, __m128 y1, __m128 y2) {
    __m128 xs = _mm_movelh_ps(x1, x2);  // x1L x1R x2L x2R
    __m128 ys = _mm_movelh_ps(y1, y2);  // y1L y1R y2L y2R
    const __m128 zero = _mm_setzero_ps();
    const int finite = _mm_movemask_ps(
        _mm_and_ps(_mm_cmpeq_ps(_mm_sub_ps(xs, xs), zero), _mm_cmpeq_ps(_mm_sub_ps(ys, ys), zero)));
    if (finite != 0xF) {
        const int left = (finite & 5) == 5 ? -1 : 0, right = (finite & 10) == 10 ? -1 : 0;
        const __m128 keep = _mm_castsi128_ps(_mm_setr_epi32(left, right, left, right));
        xs = _mm_and_ps(xs, keep);
        ys = _mm_and_ps(ys, keep);
    }
    _mm_storeu_ps(m + leftX1, xs);
    _mm_storeu_ps(m + leftY1, ys);
}

// The memory shifted by one frame without the filter (y = x): x1 and y1
// become x, x2 and y2 the old x1 and y1. Every store screens the memory, so
// the old values are finite and only x can bring a NaN or an infinity in;
// when it brings none, the screen has nothing to do.
inline void shiftFilterMemory(float m[filterMemoryCount], __m128 x) {
    const __m128 x1 = loadPair(m + leftX1), y1 = loadPair(m + leftY1);
    if (_mm_movemask_ps(_mm_cmpeq_ps(_mm_sub_ps(x, x), _mm_setzero_ps())) != 0xF) {
        storeFilterMemory(m, x, x1, x, y1);
        return;
    }
    _mm_storeu_ps(m + leftX1, _mm_movelh_ps(x, x1));
    _mm_storeu_ps(m + leftY1, _mm_movelh_ps(x, y1));
}
