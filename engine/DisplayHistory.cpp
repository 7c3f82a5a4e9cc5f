/*
 * Folds a column's left and right extremes into one value per signal and stores these with the
 * gain.
 */
#include "engine/DisplayHistory.h"

namespace {

// On a tie, or with NaN on either side, a stays.
float larger(float a, float b) { return b > a ? b : a; }
float smaller(float a, float b) { return b < a ? b : a; }

}  // namespace

void storeColumn(GateEngineState& state, std::int32_t index, const PeakLanes& column, float gain) {
    // _mm_store_ps requires 16-byte aligned targets.
    alignas(16) float high[4], low[4];
    _mm_store_ps(high, column.high);
    _mm_store_ps(low, column.low);
    state.gateHistory[historyAudioMax][index].store(larger(high[0], high[1]));
    state.gateHistory[historyAudioMin][index].store(smaller(low[0], low[1]));
    state.gateHistory[historyTriggerMax][index].store(larger(high[2], high[3]));
    state.gateHistory[historyTriggerMin][index].store(smaller(low[2], low[3]));
    state.gateHistory[historyGain][index].store(gain);
}
