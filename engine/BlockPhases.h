// The phases of a stretch of frames with the unfiltered trigger, where the
// trigger signal is the input itself.
//
// The plain block loop takes one frame at a time through every step. With no
// filter, most of those steps do not depend on each other from frame to
// frame: the ring write, the own trigger's threshold test and the extremes
// depend on the input alone, and the output on the delayed frame and the
// gain. So a stretch is taken in phases, each over all of its frames:
//   1. scanStretch: ring write and read, four frames per SSE2 operation; the
//      own trigger of each frame as one bit of a word; lane-wise extremes;
//   2. the sends, once for the stretch if any bit is set;
//   3. envelopeStretch: the gains, state by state over the bit word;
//   4. gatedReplaceStretch and the other outputs: d x g four frames per
//      operation, d read back from the ring.
// Each phase says below why it gives the bits the plain loop gives.
//
// A stretch never crosses a ring wrap or the end of a history column, and is
// at most as long as the ring's free length (2048 - D). Then no ring slot is
// read in it after a later frame of it has overwritten it: when the write
// position lies D frames ahead of the read position, a frame read at j was
// written at j - D, earlier in the stretch or before it; when it lies behind
// (wrapped), the frames written lie below the ones read. Writing a group of
// frames before reading the same group is therefore what the plain loop
// does, frame by frame.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "engine/DisplayHistory.h"
#include "engine/Envelope.h"
#include "engine/GateEngine.h"
#include "engine/ReleaseMemo.h"
#include "engine/Simd.h"
#include "engine/SyncChannels.h"

// Blocks shorter than this run frame by frame (shortBlock in GateBlock.cpp);
// in longer ones every stretch is taken in phases, however short. For a few
// frames the phases' set-up costs more than they save. Measured with
// Gate_ShortBlocks (bench/EngineBench.cpp), this bound against a build with
// 8: blocks of 8 frames run faster frame by frame, of 12 alike, of 16 and
// more faster in phases.
constexpr std::int32_t kShortestPhasedBlock = 12;
// The longest stretch: a history column and one frame of the next.
constexpr std::int32_t kLongestStretch = kColumnSamples + 1;
constexpr std::int32_t kStretchSlots = (kLongestStretch + 3) & ~3;  // whole groups of four
constexpr int kFiredWords = (kStretchSlots + 63) / 64;

// One stretch's frames: inputs and outputs offset to its first frame, the
// ring frames it reads and writes, and its length.
struct StretchFrames {
    const float* inL;
    const float* inR;
    float* outL;
    float* outR;
    const float* rd;
    float* wr;
    std::int32_t count;
};

// What phase 1 leaves for the others: the own trigger of every frame, and
// whether any frame fired. The delayed frames stay where phase 1 read them:
// within a stretch each ring slot is written at most once, and a slot that
// is read is written (if at all) before it is read, so after phase 1 the
// slots read hold the delayed frames still.
struct StretchScan {
    std::uint64_t fired[kFiredWords];
    bool anyFired;
};

// ---- phase 1 ---------------------------------------------------------------------

// The first value that equals zero (0.0 or -0.0) of p[0], p[stride], ...
// p[(n - 1) x stride]; there is one.
inline float firstZero(const float* p, std::int32_t n, std::int32_t stride) {
    for (std::int32_t j = 0; j < n; ++j)
        if (p[j * stride] == 0.0f)
            return p[j * stride];
    return 0.0f;
}

// Ring write and read, own trigger bits and the stretch's extremes.
//
// The own trigger: |x| > T in either channel, compared lane by lane; a NaN
// fails the comparison, as it fails it in the plain loop.
//
// Extremes: the input and the delayed frames are taken as the ring holds
// them, two frames per register (left, right, left, right), each lane into
// its own running maximum and minimum, and the lanes of a channel merged at
// the end. Each lane takes a new value only if it is strictly greater (or
// smaller), with the new value as maxps' first operand, so a NaN is never
// taken, as in the plain loop; a maximum (or minimum) taken so then equals
// the plain loop's in value, and two values that compare equal have the same
// bits unless they are 0.0 and -0.0, where the plain loop keeps the first
// one in frame order: so an extreme that comes out as a zero takes the sign
// of the channel's first zero. The last group of a stretch whose length is
// not a multiple of four repeats its first frame, which changes no extreme
// and whose repeats fire no bit.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline PeakLanes
scanStretch(const StretchFrames& f, float threshold, StretchScan& scan) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const __m128 t = _mm_set1_ps(threshold);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 highD = _mm_set1_ps(-inf), highY = highD;
    __m128 lowD = _mm_set1_ps(inf), lowY = lowD;
    const std::int32_t n = f.count;
    // locals, which the stores into the ring cannot alias
    const float* const inL = f.inL;
    const float* const inR = f.inR;
    const float* const rd = f.rd;
    float* const wr = f.wr;
    std::uint64_t* const fired = scan.fired;

    // The bits of four frames: l, r four frames of input by channel.
    auto above = [&](__m128 l, __m128 r) {
        return unsigned(_mm_movemask_ps(
            _mm_or_ps(_mm_cmpgt_ps(_mm_and_ps(l, magnitude), t), _mm_cmpgt_ps(_mm_and_ps(r, magnitude), t))));
    };
    // y0, y1: the same four frames as the ring holds them; d0, d1: four
    // delayed frames from the ring.
    auto extremes = [&](__m128 y0, __m128 y1, __m128 d0, __m128 d1) {
        highY = _mm_max_ps(y0, highY), lowY = _mm_min_ps(y0, lowY);
        highD = _mm_max_ps(d0, highD), lowD = _mm_min_ps(d0, lowD);
        highY = _mm_max_ps(y1, highY), lowY = _mm_min_ps(y1, lowY);
        highD = _mm_max_ps(d1, highD), lowD = _mm_min_ps(d1, lowD);
    };

    // whole groups of four, the bits of as many frames at a time as a
    // register holds: 64 (one word of `fired`), or 32 on the 32-bit target,
    // where a 64-bit word takes two registers and its shifts several
    // instructions (two of them to a word of `fired`)
    using Bits = std::conditional_t<sizeof(void*) >= 8, std::uint64_t, std::uint32_t>;
    constexpr std::int32_t kBitsFrames = 8 * sizeof(Bits);
    const std::int32_t whole = n & ~3;
    std::int32_t j = 0;
    while (j < whole) {
        const std::int32_t first = j;
        const std::int32_t stop = std::min(whole, j + kBitsFrames);
        Bits word = 0;
        for (; j < stop; j += 4) {
            const __m128 l = _mm_loadu_ps(inL + j);
            const __m128 r = _mm_loadu_ps(inR + j);
            const __m128 y0 = _mm_unpacklo_ps(l, r), y1 = _mm_unpackhi_ps(l, r);
            _mm_storeu_ps(wr + 2 * j, y0);
            _mm_storeu_ps(wr + 2 * j + 4, y1);
            word |= Bits(above(l, r)) << (j - first);
            extremes(y0, y1, _mm_loadu_ps(rd + 2 * j), _mm_loadu_ps(rd + 2 * j + 4));
        }
        if (kBitsFrames == 64 || (first & 32) == 0)
            fired[first >> 6] = word;
        else
            fired[first >> 6] |= std::uint64_t(word) << 32;
    }
    if (j < n) {
        alignas(16) float l[4], r[4], d[8];
        for (std::int32_t k = 0; k < 4; ++k) {
            const std::int32_t at = j + k < n ? j + k : j;
            l[k] = inL[at];
            r[k] = inR[at];
            wr[2 * at] = l[k];
            wr[2 * at + 1] = r[k];
            d[2 * k] = rd[2 * at];
            d[2 * k + 1] = rd[2 * at + 1];
        }
        const __m128 lv = _mm_load_ps(l), rv = _mm_load_ps(r);
        const std::uint64_t bits = std::uint64_t(above(lv, rv) & ((1u << (n - j)) - 1)) << (j & 63);
        fired[j >> 6] = (j & 63) == 0 ? bits : fired[j >> 6] | bits;
        extremes(_mm_unpacklo_ps(lv, rv), _mm_unpackhi_ps(lv, rv), _mm_load_ps(d), _mm_load_ps(d + 4));
    }
    std::uint64_t any = 0;
    for (std::int32_t w = 0; w <= (n - 1) >> 6; ++w)
        any |= fired[w];
    scan.anyFired = any != 0;

    // lanes 0 and 1 (left, right) with lanes 2 and 3 (the same channels)
    highD = _mm_max_ps(_mm_movehl_ps(highD, highD), highD), lowD = _mm_min_ps(_mm_movehl_ps(lowD, lowD), lowD);
    highY = _mm_max_ps(_mm_movehl_ps(highY, highY), highY), lowY = _mm_min_ps(_mm_movehl_ps(lowY, lowY), lowY);
    PeakLanes run{_mm_movelh_ps(highD, highY), _mm_movelh_ps(lowD, lowY)};

    // A zero extreme: the plain loop's maximum climbs to zero on the first
    // zero in frame order and takes no later one (nor does its minimum fall
    // to it later), so that first zero's sign is the one it keeps. When the
    // stretch's first frame holds a zero in that lane (silence does), it is
    // that zero; the other lanes look for theirs.
    const __m128 zero = _mm_setzero_ps();
    const __m128 zeroHigh = _mm_cmpeq_ps(run.high, zero), zeroLow = _mm_cmpeq_ps(run.low, zero);
    if (_mm_movemask_ps(_mm_or_ps(zeroHigh, zeroLow)) != 0) {
        const __m128 first = _mm_movelh_ps(loadPair(rd), _mm_unpacklo_ps(_mm_load_ss(inL), _mm_load_ss(inR)));
        const __m128 firstIsZero = _mm_cmpeq_ps(first, zero);
        const __m128 takeHigh = _mm_and_ps(zeroHigh, firstIsZero), takeLow = _mm_and_ps(zeroLow, firstIsZero);
        run.high = _mm_or_ps(_mm_and_ps(takeHigh, first), _mm_andnot_ps(takeHigh, run.high));
        run.low = _mm_or_ps(_mm_and_ps(takeLow, first), _mm_andnot_ps(takeLow, run.low));
        const int searchHigh = _mm_movemask_ps(_mm_andnot_ps(firstIsZero, zeroHigh));
        const int searchLow = _mm_movemask_ps(_mm_andnot_ps(firstIsZero, zeroLow));
        if ((searchHigh | searchLow) != 0) {
            const float* const channel[4] = {rd, rd + 1, inL, inR};
            const std::int32_t stride[4] = {2, 2, 1, 1};
            alignas(16) float high[4], low[4];
            _mm_store_ps(high, run.high);
            _mm_store_ps(low, run.low);
            for (int lane = 0; lane < 4; ++lane) {
                if (searchHigh & (1 << lane))
                    high[lane] = firstZero(channel[lane], n, stride[lane]);
                if (searchLow & (1 << lane))
                    low[lane] = firstZero(channel[lane], n, stride[lane]);
            }
            run = {_mm_load_ps(high), _mm_load_ps(low)};
        }
    }
    return run;
}

// ---- phase 3 ---------------------------------------------------------------------

// The first frame from j on (below n) whose bit is set, or n.
inline std::int32_t nextFired(const std::uint64_t* fired, std::int32_t j, std::int32_t n) {
    while (j < n) {
        const std::uint64_t word = fired[j >> 6] >> (j & 63);
        if (word != 0) {
            const std::int32_t k = j + std::countr_zero(word);
            return k < n ? k : n;
        }
        j = (j | 63) + 1;
    }
    return n;
}

// The last frame below n whose bit is set; one is.
inline std::int32_t lastFired(const std::uint64_t* fired, std::int32_t n) {
    for (int w = (n - 1) >> 6; w >= 0; --w)
        if (fired[w] != 0)
            return w * 64 + 63 - std::countl_zero(fired[w]);
    return 0;
}

inline void fill(float* p, std::int32_t from, std::int32_t to, float v) {
    const __m128 four = _mm_set1_ps(v);
    std::int32_t j = from;
    for (; j + 4 <= to; j += 4)
        _mm_storeu_ps(p + j, four);
    for (; j < to; ++j)
        p[j] = v;
}

// Linear release steps as a run. While the gain g stays in one binade
// [L, 2L) (grid unit u = L / 2^23, g = L + N u) and N >= q + 1, where
// s = (q + f) u is the step in units of u, the exact g - s lies inside the
// binade, so rounding it to the grid subtracts d = q, or q + 1 when f > 0.5
// (f = 0.5, a tie, is left to the plain steps): every step subtracts d u,
// and the steps are g - d u, g - 2 d u, ..., each of them exact in float
// (multiples of u inside the binade). The run also stops before the step
// that would go below the floor, which closes the gate; the plain steps take
// that one and anything the run does not. Writes up to `most` gains and
// returns how many; 0 when the run does not apply.
inline std::int32_t linearReleaseRun(Envelope& e, const EnvelopeConstants& k, float* gains, std::int32_t most) {
    const float g0 = e.gain;
    const float step = k.linearStep;
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(g0);
    const std::uint32_t biased = bits >> 23;  // sign 0: g0 > 0 below
    if (!(step > 0.0f) || !(g0 > 0.0f) || biased <= 23 || biased >= 255 || e.position > k.length || k.floor != k.floor)
        return 0;
    // u = 2^(biased - 150) and its inverse, both powers of two
    const double u = std::bit_cast<double>(std::uint64_t(873 + biased) << 52);
    const double inverseU = std::bit_cast<double>(std::uint64_t(1173 - biased) << 52);
    const std::int64_t n0 = std::int64_t(bits & 0x7fffff);
    const double units = double(step) * inverseU;  // exact: a power of two
    if (!(units < 8388608.0))
        return 0;
    const std::int64_t q = std::int64_t(units);
    const double f = units - double(q);
    if (f == 0.5 || n0 < q + 1)
        return 0;
    const std::int64_t d = f > 0.5 ? q + 1 : q;
    std::int64_t count = most;
    if (d > 0)
        count = std::min(count, (n0 - q - 1) / d + 1);
    const float du = float(double(d) * u);  // exact: d < 2^23
    // the floor: steps while g0 - t d u >= floor (t = 1 .. count)
    if (d == 0) {
        if (g0 < k.floor)
            return 0;
    } else {
        // converted only once known to lie in 0 .. count (an infinite floor
        // gives an infinite room)
        const double room = (double(g0) - double(k.floor)) / double(du);
        std::int64_t byFloor = room >= double(count) ? count : room > 0.0 ? std::int64_t(room) : 0;
        while (byFloor > 0 && g0 - float(byFloor) * du < k.floor)
            --byFloor;
        count = byFloor;
    }
    const std::int32_t n = std::int32_t(count);
    const __m128 start = _mm_set1_ps(g0), unit = _mm_set1_ps(du);
    // the step numbers counted as integers: a float count would chain each
    // group of four on the addition before it
    __m128i t = _mm_setr_epi32(1, 2, 3, 4);
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        _mm_storeu_ps(gains + i, _mm_sub_ps(start, _mm_mul_ps(_mm_cvtepi32_ps(t), unit)));
        t = _mm_add_epi32(t, _mm_set1_epi32(4));
    }
    for (; i < n; ++i)
        gains[i] = g0 - float(i + 1) * du;
    if (n > 0)
        e.gain = gains[n - 1];
    return n;
}

// Release steps from frame j up to (not including) frame `until` or until the
// release ends; returns the frame after the last step. Each step is the plain
// loop's releaseStep, or its value from a run of linear steps, or read back
// from the memo, which holds exactly what those steps gave the first time
// (see ReleaseMemo). The linear curve takes its runs instead of the memo:
// they cost no more than reading it back and leave nothing to read from
// memory, which matters when many instances run side by side.
template <ReleaseCurve kCurve>
std::int32_t releaseFrames(Envelope& e, const EnvelopeConstants& k, ReleaseMemo& memo, float* gains, std::int32_t j,
                           std::int32_t until) {
    // a local copy, which the stores into gains cannot alias
    Envelope local = e;
    if constexpr (kCurve == ReleaseCurve::linear) {
        while (j < until && local.state == Release) {
            j += linearReleaseRun(local, k, gains + j, until - j);
            if (j < until) {  // a step the run does not take
                releaseStep<kCurve>(local, k);
                gains[j++] = local.gain;
            }
        }
    } else {
        j = memo.replay(local, gains, j, until);
        for (; j < until && local.state == Release; ++j) {
            releaseStep<kCurve>(local, k);
            memo.record(local);
            gains[j] = local.gain;
        }
        memo.computedTo(local);
    }
    e = local;
    return j;
}

// The gains of a stretch, frame by frame the same as stepEnvelope with the
// events given by `fired` (or none), but with each state's frames taken
// together: a closed gate keeps its gain up to the next event; Hold keeps the
// gain and counts down as many frames as it lasts; Attack ignores events
// (an event restarts Attack, which is where it is); Release runs its curve up
// to the next event.
template <ReleaseCurve kCurve>
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline void
envelopeStretch(Envelope& envelope, const EnvelopeConstants& k, ReleaseMemo& memo, const std::uint64_t* fired,
                std::int32_t n, float* gains) {
    Envelope e = envelope;  // a local copy, which the stores into gains cannot alias
    std::int32_t j = 0;
    while (j < n) {
        const std::int32_t event = fired != nullptr ? nextFired(fired, j, n) : n;
        switch (e.state) {
        case Attack:
            for (; j < n && e.state == Attack; ++j) {
                attackStep(e, k);
                gains[j] = e.gain;
            }
            continue;
        case Hold:
            if (fired != nullptr && e.gain == 1.0f && e.holdCountdown >= 0 && k.holdSamples >= 0 &&
                floatSum(1.0f, k.attackStep) >= 1.0f) {
                // Open at gain 1.0, an event is an Attack step that ends at 1.0
                // on its own frame and starts Hold again with H: so Hold goes
                // on, the gain stays 1.0, up to the first gap between events
                // longer than the countdown.
                const std::int32_t from = j;
                std::int32_t c = e.holdCountdown;
                const std::int32_t first = nextFired(fired, j, n);
                if (k.holdSamples >= n && first < n && first - j <= c) {
                    // The first event comes in time, and no gap after an event
                    // can outlast a countdown of H in what is left of the
                    // stretch: Hold goes on to its end, counting from the last.
                    const std::int32_t last = lastFired(fired, n);
                    c = k.holdSamples - (n - 1 - last);
                    j = n;
                }
                for (; j < n;) {
                    const std::int32_t next = nextFired(fired, j, n);
                    if (c >= next - j) {
                        if (next == n) {
                            c -= n - j;
                            j = n;
                            break;
                        }
                        c = k.holdSamples;
                        j = next + 1;
                        continue;
                    }
                    j += c + 1;  // the step at countdown 0 turns to Release
                    c = -1;
                    e.state = Release;
                    e.position = 1.0f;
                    break;
                }
                fill(gains, from, j, 1.0f);
                e.holdCountdown = c;
                continue;
            }
            if (event > j) {
                // countdown c >= 0 reaches 0 on its (c + 1)-th frame, which turns
                // to Release and leaves -1; a negative one never meets 0.
                std::int32_t frames = event - j;
                const std::int32_t c = e.holdCountdown;
                if (c >= 0 && c < frames)
                    frames = c + 1;
                fill(gains, j, j + frames, e.gain);
                j += frames;
                if (c >= 0) {
                    e.holdCountdown = c - frames;
                    if (e.holdCountdown == -1) {
                        e.state = Release;
                        e.position = 1.0f;
                    }
                } else {
                    e.holdCountdown = c - INT32_MIN < frames ? INT32_MIN : c - frames;
                }
                continue;
            }
            break;
        case Release:
            if (event > j) {
                j = releaseFrames<kCurve>(e, k, memo, gains, j, event);
                continue;
            }
            break;
        default:  // Closed, or a state word that is none of the four: no step
            if (event > j) {
                fill(gains, j, event, e.gain);
                j = event;
                continue;
            }
            break;
        }
        // an event on frame j, in Hold or Release
        e.state = Attack;
        attackStep(e, k);
        gains[j++] = e.gain;
    }
    envelope = e;
}

// ---- phase 4 ---------------------------------------------------------------------

// The gains of phase 3, frame by frame, or one gain for the whole stretch.
struct GainArray {
    const float* gains;
    __m128 four(std::int32_t j) const { return _mm_load_ps(gains + j); }
    float one(std::int32_t j) const { return gains[j]; }
};
struct StillGain {
    float gain;
    __m128 four(std::int32_t) const { return _mm_set1_ps(gain); }
    float one(std::int32_t) const { return gain; }
};

// d x g, four frames per operation, the delayed frames read from the ring
// as phase 1 left it: the product of two floats is exact in double, so the
// float product is the double product rounded once.
template <class Gains>
void gatedReplaceStretch(const StretchFrames& f, Gains gains) {
    float* const outL = f.outL;
    float* const outR = f.outR;
    const float* const d = f.rd;
    const std::int32_t n = f.count;
    std::int32_t j = 0;
    for (; j + 4 <= n; j += 4) {
        const __m128 g = gains.four(j);
        const __m128 d0 = _mm_loadu_ps(d + 2 * j), d1 = _mm_loadu_ps(d + 2 * j + 4);
        _mm_storeu_ps(outL + j, _mm_mul_ps(_mm_shuffle_ps(d0, d1, _MM_SHUFFLE(2, 0, 2, 0)), g));
        _mm_storeu_ps(outR + j, _mm_mul_ps(_mm_shuffle_ps(d0, d1, _MM_SHUFFLE(3, 1, 3, 1)), g));
    }
    for (; j < n; ++j) {
        outL[j] = d[2 * j] * gains.one(j);
        outR[j] = d[2 * j + 1] * gains.one(j);
    }
}

// d x g + old output in double, rounded once, one frame (both channels) per
// operation. Both channels' old outputs of a frame are read before either is
// written, as in the plain loop.
template <class Gains>
void gatedAccumulateStretch(const StretchFrames& f, Gains gains) {
    const float* const d = f.rd;
    for (std::int32_t j = 0; j < f.count; ++j) {
        const __m128d g = _mm_set1_pd(gains.one(j));
        const __m128d dj = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + 2 * j))));
        const __m128d old = _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(f.outL + j), _mm_load_ss(f.outR + j)));
        const __m128 sum = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(dj, g), old));
        _mm_store_ss(f.outL + j, sum);
        _mm_store_ss(f.outR + j, _mm_shuffle_ps(sum, sum, _MM_SHUFFLE(1, 1, 1, 1)));
    }
}

// Listening: the trigger signal, here the input itself, undelayed.
inline void listenReplaceStretch(const StretchFrames& f) {
    for (std::int32_t j = 0; j < f.count; ++j) {
        const float l = f.inL[j], r = f.inR[j];
        f.outL[j] = l;
        f.outR[j] = r;
    }
}

inline void listenAccumulateStretch(const StretchFrames& f) {
    for (std::int32_t j = 0; j < f.count; ++j) {
        const double l = f.inL[j], r = f.inR[j];
        const double ol = f.outL[j], orr = f.outR[j];
        f.outL[j] = float(l + ol);
        f.outR[j] = float(r + orr);
    }
}
