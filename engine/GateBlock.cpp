// The block loop: set-up from the working values, the per-sample sequence
// (delay line, trigger signal, own trigger and send, event, envelope,
// display history, output) and the write-back at block end.
//
// One loop is compiled for each combination of filter on or off, event
// route and output kind, chosen when the block constants are derived; all
// of them compute what the plain per-sample sequence computes, bit for bit.
// Without the filter, stretches long enough are taken in phases
// (BlockPhases.h); shorter ones, and every stretch with the filter, go
// through the plain loop, which stays the definition the phases are checked
// against. Blocks shorter than a phased stretch run shortBlock, the same
// sequence frame by frame without splitting the block into runs, whose
// set-up and write-back cost least.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

#include "engine/BlockPhases.h"
#include "engine/DelayLine.h"
#include "engine/DisplayHistory.h"
#include "engine/Envelope.h"
#include "engine/GateEngine.h"
#include "engine/ReleaseMemo.h"
#include "engine/Simd.h"
#include "engine/SyncChannels.h"
#include "engine/TriggerFilter.h"

namespace {

// Where the envelope's events come from in this block; `floor` is the forced
// floor (source "-----" or listen), under which no event is looked for.
enum class Route { own, sync, nobody, floor };

// What each output sample is; listening implies the forced floor.
enum class Output { gatedReplace, gatedAccumulate, listenReplace, listenAccumulate };

struct BlockConstants;
using BlockFunction = void (*)(GateEngineState&, const BlockConstants&, SyncMatrix&, float* const*, float* const*,
                               std::int32_t);

struct BlockConstants {
    TriggerFilterCoefficients filter;
    EnvelopeConstants envelope;
    TriggerRouting routing;
    float threshold;
    // the threshold in the lanes of a frame: lanes 2 and 3 (always zero)
    // never exceed an infinite one
    float frameThreshold[4];
    std::int32_t delay;
    // The block loops for OutputMode::replace and ::accumulate, each for
    // blocks of one frame, for blocks too short for a phased stretch and for
    // the others.
    struct Loops {
        BlockFunction oneFrame;
        BlockFunction shortBlocks;
        BlockFunction longBlocks;
    };
    Loops loops[2];  // [0] for OutputMode::replace, [1] for ::accumulate
};

// One stretch without the filter, in the phases of BlockPhases.h. The sends
// go out once for the stretch, as soon as a frame of it fires: the flags
// they set are all 1 whichever frames fired, and no other step of this
// gate reads them. A listening gate takes the flag its source left once, at
// the stretch's first frame: within a block, only this gate writes that
// flag, so the plain loop takes the event on the same frame and finds the
// flag clear after it; a sender on another thread that sets it during the
// stretch is seen on the next stretch, as if it had set it then.
template <Route kRoute, Output kOutput>
void phasedStretch(const StretchFrames& f, const BlockConstants& c, SyncMatrix& sync, Envelope& e, ReleaseMemo& memo,
                   PeakLanes& run) {
    StretchScan scan;
    run = scanStretch(f, c.threshold, scan);
    if (scan.anyFired)
        sendTrigger(sync, c.routing.sendRow, c.routing.sendWidth);

    if constexpr (kOutput == Output::listenReplace) {
        listenReplaceStretch(f);
    } else if constexpr (kOutput == Output::listenAccumulate) {
        listenAccumulateStretch(f);
    } else {
        // The events of the stretch, if its route has any: the own trigger's
        // bits, or the flag the source left, taken at the first frame.
        [[maybe_unused]] const std::uint64_t* events = nullptr;
        [[maybe_unused]] std::uint64_t taken[kFiredWords] = {};
        bool anyEvent = false;
        if constexpr (kRoute == Route::own) {
            events = scan.fired;
            anyEvent = scan.anyFired;
        } else if constexpr (kRoute == Route::sync) {
            taken[0] = consumeTrigger(sync, c.routing.source, c.routing.gate) ? 1 : 0;
            events = taken;
            anyEvent = taken[0] != 0;
        }
        // Under the forced floor, and for a closed gate that no event
        // reaches, the gain stays as it is on every frame (nothing else of
        // the envelope moves): the output takes it whole.
        if (kRoute == Route::floor || (e.state == Closed && !anyEvent)) {
            if constexpr (kOutput == Output::gatedReplace)
                gatedReplaceStretch(f, StillGain{e.gain});
            else
                gatedAccumulateStretch(f, StillGain{e.gain});
            return;
        }
        if constexpr (kRoute != Route::floor) {
            alignas(16) float gains[kStretchSlots];
            const EnvelopeConstants& k = c.envelope;
            switch (k.curve) {
            case ReleaseCurve::logarithmic:
                envelopeStretch<ReleaseCurve::logarithmic>(e, k, memo, events, f.count, gains);
                break;
            case ReleaseCurve::soft:
                envelopeStretch<ReleaseCurve::soft>(e, k, memo, events, f.count, gains);
                break;
            default:
                envelopeStretch<ReleaseCurve::linear>(e, k, memo, events, f.count, gains);
                break;
            }
            if constexpr (kOutput == Output::gatedReplace)
                gatedReplaceStretch(f, GainArray{gains});
            else
                gatedAccumulateStretch(f, GainArray{gains});
        }
    }
}

// Block start and end, the same in both block loops. The envelope as the
// block starts it: a non-finite one restarts.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline Envelope
loadEnvelope(const GateEngineState& state, const EnvelopeConstants& k) {
    Envelope e{state.envelopeState.load(), state.gateGain.load(), state.holdCountdown.load(),
               state.releasePosition.load()};
    restartIfNotFinite(e, k);
    return e;
}

// The envelope written back, restarted if it is not finite, a closed gate
// with the block's floor.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline void
storeEnvelope(GateEngineState& state, Envelope e, const EnvelopeConstants& k) {
    restartIfNotFinite(e, k);
    state.envelopeState.store(e.state);
    state.gateGain.store(gainToStore(e, k));
    state.holdCountdown.store(e.holdCountdown);
    state.releasePosition.store(e.position);
}

// The ring and history positions and the extremes written back: the block's
// merged into the view's, the column's as they stand.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline void
storeRingAndHistory(GateEngineState& state, std::int32_t r, std::int32_t historyIndex, std::int32_t columnCount,
                    const PeakLanes& view, const PeakLanes& column) {
    state.delayIndex = r;
    state.historyIndex.store(historyIndex);
    state.columnSampleCount.store(columnCount);
    mergeIntoView(state, view);
    storeColumnPeaks(state.columnPeaks, column);
}

// How a block's plain loop stands with the release memory: a release it
// has not looked up there yet, one that follows the stored steps, or one off
// them, whose steps are computed without looking them up again.
enum class MemoUse : std::uint8_t { look, follow, compute };

// A logarithmic or soft release step of the plain loops that is not simply
// the next stored one: the release looked up among the stored steps, or
// computed and recorded; a step computed off them is remembered, so that
// the next block goes on computing without looking for it. Out of line,
// taking and returning the envelope by value, so that the loops keep theirs
// in registers.
#if defined(__GNUC__)
[[gnu::noinline]]
#endif
Envelope
lookUpOrComputeRelease(Envelope e, const EnvelopeConstants& k, ReleaseMemoStore& store, bool look) {
    ReleaseMemo memo(store);
    if (look && memo.find(e) && memo.next(e))
        return e;
    releaseStep(e, k);
    memo.record(e);
    memo.computedTo(e);
    return e;
}

// One frame's envelope step in the plain loops, for a frame with an event
// or an open gate. The logarithmic and soft release steps go through the
// release memory as in the phases: once a release is found on the stored
// steps, each step is the next stored one (a few loads where a logarithmic
// step costs a log10) until they run out. An event starts a release to look
// up.
inline float plainStep(Envelope& e, const EnvelopeConstants& k, bool event, ReleaseMemoStore& store, MemoUse& use) {
    if (event || e.state != Release || k.curve == ReleaseCurve::linear) {
        if (event)
            use = MemoUse::look;
        return stepEnvelope(e, k, event);
    }
    if (use == MemoUse::follow && ReleaseMemo(store).next(e))
        return e.gain;
    e = lookUpOrComputeRelease(e, k, store, use == MemoUse::look);
    use = ReleaseMemo(store).following() ? MemoUse::follow : MemoUse::compute;
    return e.gain;
}

// Whether a frame of the plain loops has an event: its own trigger fired,
// or the source's flag was set (and is taken). Not called under the forced
// floor, which looks for none.
template <Route kRoute>
inline bool frameEvent(bool fired, SyncMatrix& sync, int source, int gate) {
    if constexpr (kRoute == Route::own)
        return fired;
    else if constexpr (kRoute == Route::sync)
        return consumeTrigger(sync, source, gate);
    else
        return false;
}

// One output frame of the plain loops: the delayed frame d times the gain
// (gv in every lane, gd the same in double), or the trigger frame y while
// listening; replacing the output or added to it in double and rounded once.
// The product of two floats is exact in double, so rounding it once to
// float gives the float product.
template <Output kOutput>
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline void
storeOutputFrame(float* outL, float* outR, std::int32_t i, __m128 d, __m128 y, __m128 gv, __m128d gd) {
    if constexpr (kOutput == Output::gatedReplace) {
        storeChannels(outL, outR, i, _mm_mul_ps(d, gv));
    } else if constexpr (kOutput == Output::gatedAccumulate) {
        const __m128d sum = _mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(d), gd), _mm_cvtps_pd(loadChannels(outL, outR, i)));
        storeChannels(outL, outR, i, _mm_cvtpd_ps(sum));
    } else if constexpr (kOutput == Output::listenReplace) {
        storeChannels(outL, outR, i, y);
    } else {
        const __m128d sum = _mm_add_pd(_mm_cvtps_pd(y), _mm_cvtps_pd(loadChannels(outL, outR, i)));
        storeChannels(outL, outR, i, _mm_cvtpd_ps(sum));
    }
}

// Glossary of the loop below (lane 0 left, lane 1 right; frames are SSE2
// registers whose lanes 2 and 3 are zero):
//   in        input frame             d   delayed frame, the audio that is gated
//   y         trigger frame: the filtered input, or the input itself
//   memory    trigger filter memory x1, x2, y1, y2 (one and two samples back)
//   rd, wr    the ring frames read (delayIndex) and written (D frames ahead)
//   fired     own trigger: either channel's |y| strictly above the threshold T
//   e, g, gv  envelope fields; g the gain of this sample (W under the forced
//             floor), gv the same in every lane
//   run       extremes of (dL, dR, yL, yR) since the run began, merged into
//             the view and column extremes when it ends
// Everything but the delay ring and the sync matrix is a local from block
// start to block end. Runs end where a history column completes or where
// either ring position wraps, so that inside a run both advance by one frame.
// Without the filter every run is taken in phases, short ones too, so that
// each release step of the block goes through the release memory; with it
// the plain loop takes every frame (the filter's recurrence is a chain from
// frame to frame, in whose shadow the rest of each frame's work runs).
// Blocks too short for the phases run shortBlock.
template <bool kFilter, Route kRoute, Output kOutput>
void gateBlock(GateEngineState& state, const BlockConstants& c, SyncMatrix& sync, float* const* inputs,
               float* const* outputs, std::int32_t frames) {
    constexpr bool kPhased = !kFilter;
    const StereoFilter filter(c.filter);
    const EnvelopeConstants& k = c.envelope;
    const __m128 threshold = _mm_loadu_ps(c.frameThreshold);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const std::int32_t D = c.delay;
    const int row = c.routing.sendRow;
    const int width = c.routing.sendWidth;
    const int source = c.routing.source;
    const int gate = c.routing.gate;

    // With the filter on, its memory is kept in double precision (float
    // values, exactly). With it off, y = x and the memory is shifted at block
    // end instead: it then holds the last two input frames, which are the
    // last two frames written into the delay ring.
    StereoFilterMemory memory(state.triggerFilterState);

    Envelope e = loadEnvelope(state, k);
    std::int32_t r = ringPosition(state.delayIndex);
    std::int32_t historyIndex = loadHistoryIndex(state);
    std::int32_t columnCount = loadColumnSampleCount(state);
    PeakLanes view = emptyPeaks();  // the whole block's extremes, merged into the view's at its end
    PeakLanes column = loadColumnPeaks(state.columnPeaks);

    auto& ring = state.delayRing;
    const float* const inL = frames > 0 ? inputs[0] : nullptr;
    const float* const inR = frames > 0 ? inputs[1] : nullptr;
    float* const outL = frames > 0 ? outputs[0] : nullptr;
    float* const outR = frames > 0 ? outputs[1] : nullptr;
    if constexpr (kRoute == Route::floor) {
        if (frames > 0)
            e.gain = k.floor;  // on every sample, and nothing else moves
    }
    float g = e.gain;
    __m128 gv = _mm_set1_ps(g);
    __m128d gd = _mm_set1_pd(g);

    ReleaseMemo memo(state.memory.release);
    MemoUse memoUse = MemoUse::look;  // see plainStep

    for (std::int32_t i = 0; i < frames;) {
        const std::int32_t w = (r + D) & kDelayRingMask;
        const std::int32_t untilStore = kColumnSamples - columnCount;
        std::int32_t count = frames - i;
        count = std::min(count, untilStore + 1);
        count = std::min(count, kDelayRingFrames - r);
        count = std::min(count, kDelayRingFrames - w);
        if constexpr (!kFilter)
            count = std::min(count, kDelayRingFrames - D);  // the ring's free length
        const bool completes = count == untilStore + 1;
        const std::int32_t end = i + count;
        const float* rd = ring[r];
        float* wr = ring[w];
        PeakLanes run = emptyPeaks();

        if constexpr (kPhased) {
            const StretchFrames f{inL + i, inR + i, outL + i, outR + i, rd, wr, count};
            phasedStretch<kRoute, kOutput>(f, c, sync, e, memo, run);
            g = e.gain;
            gv = _mm_set1_ps(g);
            gd = _mm_set1_pd(g);
            i = end;
        }

        for (; i < end; ++i, rd += 2, wr += 2) {
            const __m128 in = loadChannels(inL, inR, i);
            storePair(wr, in);
            const __m128 d = loadPair(rd);

            __m128 y;
            if constexpr (kFilter)
                y = filterFrame(filter, memory, in);
            else
                y = in;

            const bool fired = _mm_movemask_ps(_mm_cmpgt_ps(_mm_and_ps(y, magnitude), threshold)) != 0;
            if (fired)
                sendTrigger(sync, row, width);

            if constexpr (kRoute != Route::floor) {
                const bool event = frameEvent<kRoute>(fired, sync, source, gate);
                if (event || e.state != Closed) {  // a closed gate without event keeps its gain
                    g = plainStep(e, k, event, state.memory.release, memoUse);
                    gv = _mm_set1_ps(g);
                    gd = _mm_set1_pd(g);
                }
            }

            takePeaks(run, whole(_mm_movelh_ps(d, y)));

            storeOutputFrame<kOutput>(outL, outR, i, d, y, gv, gd);
        }
        r = (r + count) & kDelayRingMask;

        mergePeaks(view, run);
        mergePeaks(column, run);
        if (completes) {
            storeColumn(state, historyIndex, column, g);
            historyIndex = historyIndex + 1 == kHistoryColumns ? 0 : historyIndex + 1;
            column = zeroPeaks();
            columnCount = 1;
        } else {
            columnCount += count;
        }
    }

    storeEnvelope(state, e, k);

    // The filter memory back. Without the filter it has shifted as with
    // it, with y = x: after two frames or more it holds the last two frames
    // written into the delay ring; after one, that frame and the old x1 and
    // y1.
    float* m = state.triggerFilterState;
    __m128 x1 = loadPair(m + leftX1), x2 = loadPair(m + leftX2), y1 = loadPair(m + leftY1), y2 = loadPair(m + leftY2);
    if constexpr (kFilter) {
        x1 = _mm_cvtpd_ps(memory.x1), x2 = _mm_cvtpd_ps(memory.x2);
        y1 = _mm_cvtpd_ps(memory.y1), y2 = _mm_cvtpd_ps(memory.y2);
    } else if (frames >= 2) {
        x1 = y1 = loadPair(ring[(r - 1 + D) & kDelayRingMask]);
        x2 = y2 = loadPair(ring[(r - 2 + D) & kDelayRingMask]);
    } else if (frames == 1) {
        x2 = x1, y2 = y1;
        x1 = y1 = loadPair(ring[(r - 1 + D) & kDelayRingMask]);
    }
    storeFilterMemory(m, x1, x2, y1, y2);

    storeRingAndHistory(state, r, historyIndex, columnCount, view, column);
}

// Blocks too short for a phased stretch: the plain sequence frame by frame,
// with nothing split into runs. The ring positions advance every frame, a
// column that completes is stored on its frame, the extremes go straight
// into the column's and into the block's (merged into the view's at the
// end), and without the filter the last two input frames are carried for the
// filter memory. The same steps in the same order as gateBlock, which takes
// a block of no frames. Blocks of one frame run oneFrameBlock below.
template <bool kFilter, Route kRoute, Output kOutput>
void shortBlock(GateEngineState& state, const BlockConstants& c, SyncMatrix& sync, float* const* inputs,
                float* const* outputs, std::int32_t frames) {
    if (frames <= 0) {
        gateBlock<kFilter, kRoute, kOutput>(state, c, sync, inputs, outputs, frames);
        return;
    }
    const EnvelopeConstants& k = c.envelope;
    const __m128 threshold = _mm_loadu_ps(c.frameThreshold);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const std::int32_t D = c.delay;

    Envelope e = loadEnvelope(state, k);
    std::int32_t r = ringPosition(state.delayIndex);
    std::int32_t historyIndex = loadHistoryIndex(state);
    std::int32_t columnCount = loadColumnSampleCount(state);
    PeakLanes column = loadColumnPeaks(state.columnPeaks);
    PeakLanes view = emptyPeaks();
    MemoUse memoUse = MemoUse::look;  // see plainStep

    float* const m = state.triggerFilterState;
    [[maybe_unused]] StereoFilterMemory memory(m);
    [[maybe_unused]] const StereoFilter filter(c.filter);
    // Without the filter the memory shifts as with it, with y = x: after two
    // frames it holds the last two input frames, after one the one before
    // is still the old x1 and y1. Lanes left, right.
    [[maybe_unused]] __m128 x1 = _mm_setzero_ps(), x2 = x1, y1 = x1, y2 = x1;
    if constexpr (!kFilter)
        x1 = loadPair(m + leftX1), y1 = loadPair(m + leftY1);

    auto& ring = state.delayRing;
    const float* const inL = inputs[0];
    const float* const inR = inputs[1];
    float* const outL = outputs[0];
    float* const outR = outputs[1];
    if constexpr (kRoute == Route::floor)
        e.gain = k.floor;
    float g = e.gain;
    __m128 gv = _mm_set1_ps(g);
    __m128d gd = _mm_set1_pd(g);

    for (std::int32_t i = 0; i < frames; ++i) {
        const __m128 in = loadChannels(inL, inR, i);
        storePair(ring[(r + D) & kDelayRingMask], in);
        const __m128 d = loadPair(ring[r]);
        r = (r + 1) & kDelayRingMask;

        __m128 y;
        if constexpr (kFilter) {
            y = filterFrame(filter, memory, in);
        } else {
            y = in;
            x2 = x1, x1 = in, y2 = y1, y1 = in;
        }

        const bool fired = _mm_movemask_ps(_mm_cmpgt_ps(_mm_and_ps(y, magnitude), threshold)) != 0;
        if (fired)
            sendTrigger(sync, c.routing.sendRow, c.routing.sendWidth);

        if constexpr (kRoute != Route::floor) {
            const bool event = frameEvent<kRoute>(fired, sync, c.routing.source, c.routing.gate);
            if (event || e.state != Closed) {
                g = plainStep(e, k, event, state.memory.release, memoUse);
                gv = _mm_set1_ps(g);
                gd = _mm_set1_pd(g);
            }
        }

        const __m128 v = whole(_mm_movelh_ps(d, y));
        takePeaks(view, v);
        takePeaks(column, v);

        storeOutputFrame<kOutput>(outL, outR, i, d, y, gv, gd);

        if (columnCount == kColumnSamples) {
            storeColumn(state, historyIndex, column, g);
            historyIndex = historyIndex + 1 == kHistoryColumns ? 0 : historyIndex + 1;
            column = zeroPeaks();
            columnCount = 1;
        } else {
            ++columnCount;
        }
    }

    storeEnvelope(state, e, k);

    // The filter memory back, per channel [x1, x2, y1, y2].
    if constexpr (kFilter) {
        x1 = _mm_cvtpd_ps(memory.x1), x2 = _mm_cvtpd_ps(memory.x2);
        y1 = _mm_cvtpd_ps(memory.y1), y2 = _mm_cvtpd_ps(memory.y2);
    }
    storeFilterMemory(m, x1, x2, y1, y2);

    storeRingAndHistory(state, r, historyIndex, columnCount, view, column);
}

// A block of one frame, which hosts send where they split a block at an
// automation point: the plain sequence once, with the same steps and
// results as shortBlock, but each part of the state read where the frame
// needs it and written back as soon as the frame is done with it, so that
// few values are live at a time and the function saves few registers (the
// history index, which only a completed column moves, is written then). A
// release step that goes through the release memory would call out, so
// such a frame goes to shortBlock instead.
template <bool kFilter, Route kRoute, Output kOutput>
void oneFrameBlock(GateEngineState& state, const BlockConstants& c, SyncMatrix& sync, float* const* inputs,
                   float* const* outputs, std::int32_t) {
    const EnvelopeConstants& k = c.envelope;
    if (kRoute != Route::floor && k.curve != ReleaseCurve::linear && state.envelopeState.load() == Release)
        return shortBlock<kFilter, kRoute, kOutput>(state, c, sync, inputs, outputs, 1);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));

    const __m128 in = loadChannels(inputs[0], inputs[1], 0);
    const std::int32_t r = ringPosition(state.delayIndex);
    auto& ring = state.delayRing;
    storePair(ring[(r + c.delay) & kDelayRingMask], in);
    const __m128 d = loadPair(ring[r]);
    state.delayIndex = (r + 1) & kDelayRingMask;

    float* const m = state.triggerFilterState;
    __m128 y;
    if constexpr (kFilter) {
        StereoFilterMemory memory(m);
        y = filterFrame(StereoFilter(c.filter), memory, in);
        storeFilterMemory(m, _mm_cvtpd_ps(memory.x1), _mm_cvtpd_ps(memory.x2), _mm_cvtpd_ps(memory.y1),
                          _mm_cvtpd_ps(memory.y2));
    } else {
        y = in;
        shiftFilterMemory(m, in);
    }

    const bool fired = _mm_movemask_ps(_mm_cmpgt_ps(_mm_and_ps(y, magnitude), _mm_loadu_ps(c.frameThreshold))) != 0;
    if (fired)
        sendTrigger(sync, c.routing.sendRow, c.routing.sendWidth);

    Envelope e = loadEnvelope(state, k);
    if constexpr (kRoute == Route::floor)
        e.gain = k.floor;
    float g = e.gain;
    if constexpr (kRoute != Route::floor) {
        const bool event = frameEvent<kRoute>(fired, sync, c.routing.source, c.routing.gate);
        if (event || e.state != Closed)
            g = e.state == Release && !event ? (releaseStep<ReleaseCurve::linear>(e, k), e.gain)
                                             : stepEnvelope(e, k, event);
    }
    storeEnvelope(state, e, k);

    storeOutputFrame<kOutput>(outputs[0], outputs[1], 0, d, y, _mm_set1_ps(g), _mm_set1_pd(g));

    const __m128 v = whole(_mm_movelh_ps(d, y));
    PeakLanes column = loadColumnPeaks(state.columnPeaks);
    takePeaks(column, v);
    std::int32_t columnCount = loadColumnSampleCount(state);
    if (columnCount == kColumnSamples) {
        const std::int32_t historyIndex = loadHistoryIndex(state);
        storeColumn(state, historyIndex, column, g);
        state.historyIndex.store(historyIndex + 1 == kHistoryColumns ? 0 : historyIndex + 1);
        column = zeroPeaks();
        columnCount = 1;
    } else {
        ++columnCount;
    }
    state.columnSampleCount.store(columnCount);
    storeColumnPeaks(state.columnPeaks, column);
    mergeIntoView(state, {v, v});  // a NaN lane is never taken, as from the empty set
}

template <bool kFilter, Route kRoute, Output kOutput>
BlockConstants::Loops loops() {
    return {oneFrameBlock<kFilter, kRoute, kOutput>, shortBlock<kFilter, kRoute, kOutput>,
            gateBlock<kFilter, kRoute, kOutput>};
}

template <bool kFilter, Route kRoute>
BlockConstants::Loops pickOutput(bool listen, OutputMode mode) {
    if constexpr (kRoute == Route::floor) {
        if (listen)
            return mode == OutputMode::replace ? loops<kFilter, kRoute, Output::listenReplace>()
                                               : loops<kFilter, kRoute, Output::listenAccumulate>();
    }
    return mode == OutputMode::replace ? loops<kFilter, kRoute, Output::gatedReplace>()
                                       : loops<kFilter, kRoute, Output::gatedAccumulate>();
}

template <bool kFilter>
BlockConstants::Loops pickRoute(const TriggerRouting& routing, bool listen, OutputMode mode) {
    if (routing.forcedFloor)
        return pickOutput<kFilter, Route::floor>(listen, mode);
    switch (routing.events) {
    case EventSource::own:
        return pickOutput<kFilter, Route::own>(listen, mode);
    case EventSource::sync:
        return pickOutput<kFilter, Route::sync>(listen, mode);
    default:
        return pickOutput<kFilter, Route::nobody>(listen, mode);
    }
}

// The block loops for these constants (listen is one of the values they
// derive from).
BlockConstants::Loops blockLoops(const BlockConstants& c, bool listen, OutputMode mode) {
    return c.filter.active ? pickRoute<true>(c.routing, listen, mode) : pickRoute<false>(c.routing, listen, mode);
}

// The working values that the block constants derive from are the whole
// of a BlockSettings: its bytes are kept and compared, apart from the three
// bytes of padding after `listen`, which hold nothing.
constexpr std::size_t kSettingsBytes = sizeof(BlockSettings);
constexpr std::size_t kPaddingFrom = offsetof(BlockSettings, listen) + sizeof(bool);
constexpr std::size_t kPaddingTo = offsetof(BlockSettings, highestUsedGate);
static_assert(kSettingsBytes == 52 && kPaddingFrom == 45 && kPaddingTo == 48 &&
                  offsetof(BlockSettings, listen) == EngineMemory::kListenByte,
              "the comparison below reads BlockSettings as 48 bytes in three vectors and a last word");
static_assert(sizeof(EngineMemory::settings) >= 64);

// True when the settings' bytes are those kept (padding aside). Unaligned
// loads: the engine state is not always 16-byte aligned.
inline bool sameSettings(const unsigned char* known, const BlockSettings& settings) {
    const auto* p = reinterpret_cast<const unsigned char*>(&settings);
    const __m128i padding = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0);
    const __m128i* k = reinterpret_cast<const __m128i*>(known);
    const __m128i a = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_loadu_si128(k));
    const __m128i b = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), _mm_loadu_si128(k + 1));
    const __m128i c = _mm_and_si128(
        _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)), _mm_loadu_si128(k + 2)), padding);
    std::uint32_t lastNow, lastKnown;
    std::memcpy(&lastNow, p + 48, 4);
    std::memcpy(&lastKnown, known + 48, 4);
    const __m128i all = _mm_or_si128(_mm_or_si128(a, b), c);
    return _mm_movemask_epi8(_mm_cmpeq_epi8(all, _mm_setzero_si128())) == 0xFFFF && lastNow == lastKnown;
}

static_assert(sizeof(BlockConstants) <= sizeof(EngineMemory::constants));
static_assert(alignof(BlockConstants) <= 16);
static_assert(std::is_trivially_copyable_v<BlockConstants>);

// The block constants and loops derived from the working values, and the
// values kept for the next block's comparison.
void deriveConstants(EngineMemory& memory, const BlockSettings& settings) {
    BlockConstants* c = new (memory.constants) BlockConstants{
        triggerFilterCoefficients(settings.triggerFilter, settings.sampleRate),
        envelopeConstants(settings),
        triggerRouting(settings),
        settings.thresholdAmplitude,
        {settings.thresholdAmplitude, settings.thresholdAmplitude, std::numeric_limits<float>::infinity(),
         std::numeric_limits<float>::infinity()},
        delayFrames(settings.lookAhead, settings.sampleRate),
        {},
    };
    c->loops[0] = blockLoops(*c, settings.listen, OutputMode::replace);
    c->loops[1] = blockLoops(*c, settings.listen, OutputMode::accumulate);
    std::memcpy(memory.settings, &settings, kSettingsBytes);
    std::memset(memory.settings + kPaddingFrom, 0, kPaddingTo - kPaddingFrom);
    ReleaseMemo(memory.release).useConstants(c->envelope);
}

// The block constants, kept in the engine's memory (they are a function of
// the working values alone).
const BlockConstants& keptConstants(const EngineMemory& memory) {
    return *std::launder(reinterpret_cast<const BlockConstants*>(memory.constants));
}

void runBlockLoop(GateEngineState& state, const BlockConstants& c, SyncMatrix& sync, float* const* inputs,
                  float* const* outputs, std::int32_t frames, OutputMode mode) {
    const BlockConstants::Loops& loops = c.loops[mode == OutputMode::replace ? 0 : 1];
    const BlockFunction loop = frames == 1                     ? loops.oneFrame
                               : frames < kShortestPhasedBlock ? loops.shortBlocks
                                                               : loops.longBlocks;
    loop(state, c, sync, inputs, outputs, frames);
}

// A block whose working values differ from the last block's: the
// constants are derived again first. Out of line, so that the other blocks'
// way in keeps no registers for it.
#if defined(__GNUC__)
[[gnu::noinline]]
#endif
void deriveAndRun(GateEngineState& state, const BlockSettings& settings, SyncMatrix& sync, float* const* inputs,
                  float* const* outputs, std::int32_t frames, OutputMode mode) {
    deriveConstants(state.memory, settings);
    runBlockLoop(state, keptConstants(state.memory), sync, inputs, outputs, frames, mode);
}

}  // namespace

void runGateBlock(GateEngineState& state, const BlockSettings& settings, SyncMatrix& sync, float* const* inputs,
                  float* const* outputs, std::int32_t frames, OutputMode mode) {
    // Compared with the last block's where they lie, 16 bytes at a time,
    // which costs less than building a key to compare.
    if (!sameSettings(state.memory.settings, settings)) {
        deriveAndRun(state, settings, sync, inputs, outputs, frames, mode);
        return;
    }
    runBlockLoop(state, keptConstants(state.memory), sync, inputs, outputs, frames, mode);
}
