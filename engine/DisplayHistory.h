// The display history: running extremes of the delayed audio and of the
// trigger signal, and the ring of 441-sample columns the editor draws.
#pragma once

#include <limits>

#include "engine/GateEngine.h"
#include "engine/Simd.h"

// Extremes kept per lane: 0 audio left, 1 audio right (delayed, before the
// gain), 2 trigger left, 3 trigger right (undelayed). A maximum takes a value
// only if it is strictly greater, a minimum only if strictly smaller, so a NaN
// is never taken and of equal values (0.0 and -0.0) the first one stays:
// exactly what maxps and minps do with the new value as first operand.
struct PeakLanes {
    __m128 high;
    __m128 low;
};

inline PeakLanes zeroPeaks() { return {_mm_setzero_ps(), _mm_setzero_ps()}; }

// The extremes of no sample at all: merging them changes nothing.
inline PeakLanes emptyPeaks() {
    constexpr float inf = std::numeric_limits<float>::infinity();
    return {_mm_set1_ps(-inf), _mm_set1_ps(inf)};
}

// v holds one sample of each lane.
inline void takePeaks(PeakLanes& p, __m128 v) {
    p.high = _mm_max_ps(v, p.high);
    p.low = _mm_min_ps(v, p.low);
}

// Taking the extremes of a run of samples one by one gives the same bits as
// taking them into an empty set first and merging that in afterwards: with
// the strict rule both keep the first value in order that reaches the
// extreme.
inline void mergePeaks(PeakLanes& into, const PeakLanes& run) {
    into.high = _mm_max_ps(run.high, into.high);
    into.low = _mm_min_ps(run.low, into.low);
}

inline PeakLanes loadPeaks(const PeakSet& s) {
    return {_mm_setr_ps(s.value[peakAudioMaxLeft].load(), s.value[peakAudioMaxRight].load(),
                        s.value[peakTriggerMaxLeft].load(), s.value[peakTriggerMaxRight].load()),
            _mm_setr_ps(s.value[peakAudioMinLeft].load(), s.value[peakAudioMinRight].load(),
                        s.value[peakTriggerMinLeft].load(), s.value[peakTriggerMinRight].load())};
}

// Merges a block's extremes into the view's, which the editor reads and
// clears. The eight words are read only after another thread announced a
// write into them; otherwise they hold what the engine last read or wrote,
// which it keeps in lanes and compares with whole (reading them costs a
// 1-frame block a sixth of its instructions). Words that the merge leaves as
// they were are not written: when nothing changed, which is most blocks
// once the extremes have grown, the block writes nothing there, and a clear
// that came in meanwhile stands (and is read at the next block).
inline void mergeIntoView(GateEngineState& state, const PeakLanes& run) {
    EngineMemory::KnownViewPeaks& known = state.memory.view;
    PeakLanes old{_mm_loadu_ps(known.high), _mm_loadu_ps(known.low)};
    const std::uint32_t writes = state.viewPeaksWrites.load(std::memory_order_acquire);
    if (writes != known.writesSeen) [[unlikely]] {
        old = loadPeaks(state.viewPeaks);
        known.writesSeen = writes;
        _mm_storeu_ps(known.high, old.high);
        _mm_storeu_ps(known.low, old.low);
    }
    const int higher = _mm_movemask_ps(_mm_cmpgt_ps(run.high, old.high));
    const int lower = _mm_movemask_ps(_mm_cmplt_ps(run.low, old.low));
    if ((higher | lower) == 0)
        return;
    alignas(16) float high[4], low[4];
    _mm_store_ps(high, run.high);
    _mm_store_ps(low, run.low);
    const PeakPosition highAt[4] = {peakAudioMaxLeft, peakAudioMaxRight, peakTriggerMaxLeft, peakTriggerMaxRight};
    const PeakPosition lowAt[4] = {peakAudioMinLeft, peakAudioMinRight, peakTriggerMinLeft, peakTriggerMinRight};
    PeakSet& s = state.viewPeaks;
    for (int lane = 0; lane < 4; ++lane) {
        if (higher & (1 << lane))
            s.value[highAt[lane]].store(high[lane]);
        if (lower & (1 << lane))
            s.value[lowAt[lane]].store(low[lane]);
    }
    mergePeaks(old, run);
    _mm_storeu_ps(known.high, old.high);
    _mm_storeu_ps(known.low, old.low);
}

// Unaligned accesses, which cost nothing more on aligned words: the engine
// state is not always 16-byte aligned (a 32-bit Windows heap gives 8).
inline PeakLanes loadColumnPeaks(const ColumnPeaks& c) { return {_mm_loadu_ps(c.high), _mm_loadu_ps(c.low)}; }

inline void storeColumnPeaks(ColumnPeaks& c, const PeakLanes& p) {
    _mm_storeu_ps(c.high, p.high);
    _mm_storeu_ps(c.low, p.low);
}

// Stores one column at ring position index (0..243): the larger audio and
// trigger maxima and the smaller minima of the two channels, and the gain.
// Inline, so that the block loops keep the column's extremes in registers.
inline void storeColumn(GateEngineState& state, std::int32_t index, PeakLanes column, float gain) {
    // of two values the second only if it is strictly beyond the first
    const __m128 high = _mm_max_ps(_mm_shuffle_ps(column.high, column.high, _MM_SHUFFLE(3, 3, 1, 1)), column.high);
    const __m128 low = _mm_min_ps(_mm_shuffle_ps(column.low, column.low, _MM_SHUFFLE(3, 3, 1, 1)), column.low);
    state.gateHistory[historyAudioMax][index].store(_mm_cvtss_f32(high));
    state.gateHistory[historyAudioMin][index].store(_mm_cvtss_f32(low));
    state.gateHistory[historyTriggerMax][index].store(_mm_cvtss_f32(_mm_movehl_ps(high, high)));
    state.gateHistory[historyTriggerMin][index].store(_mm_cvtss_f32(_mm_movehl_ps(low, low)));
    state.gateHistory[historyGain][index].store(gain);
}

// Block-start reading of the history position and column count; values
// outside their ranges (which the engine never stores) are brought back in,
// so that no index leaves the ring.
inline std::int32_t loadHistoryIndex(const GateEngineState& state) {
    const std::int32_t index = state.historyIndex.load();
    return index >= 0 && index < kHistoryColumns ? index : 0;
}

inline std::int32_t loadColumnSampleCount(const GateEngineState& state) {
    const std::int32_t count = state.columnSampleCount.load();
    return count < 0 ? 0 : count > kColumnSamples ? kColumnSamples : count;
}
