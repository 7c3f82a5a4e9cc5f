/*
 * Compares the engine with the reference bit for bit and describes the first difference as text,
 * an empty string meaning none. State fields are checked in a fixed order, the envelope first, so
 * a report names the earliest differing field and hides later ones. Output is compared separately,
 * frame by frame.
 */
#include "tests/engine/ReferenceCompare.h"

#include <cstring>
#include <sstream>

// Comparing bits tells 0.0 from -0.0, which == takes as equal, and lets a NaN match a NaN of the
// same bits, which == never does.
std::uint32_t bitsOf(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

std::string stateDifference(const GateEngineState& e, const RefState& r, const SyncMatrix& sync, const RefSync& rsync,
                            bool everything) {
    std::ostringstream d;
    // The stream position is 0 until something is written, so once a difference is recorded all
    // further checks add nothing. The printed values are rounded and can look alike though their
    // bits differ.
    auto floatField = [&](const char* name, float a, float b) {
        if (d.tellp() == 0 && bitsOf(a) != bitsOf(b))
            d << name << ": engine " << a << " reference " << b;
    };
    // Taking long makes a byte-sized field such as envelopeState print as a number, not as a
    // character.
    auto intField = [&](const char* name, long a, long b) {
        if (d.tellp() == 0 && a != b)
            d << name << ": engine " << a << " reference " << b;
    };
    intField("envelopeState", e.envelopeState.load(), r.envelopeState);
    floatField("gateGain", e.gateGain.load(), r.gateGain);
    intField("holdCountdown", e.holdCountdown.load(), r.holdCountdown);
    floatField("releasePosition", e.releasePosition.load(), r.releasePosition);
    for (int m = 0; m < filterMemoryCount; ++m)
        floatField("triggerFilterState", e.triggerFilterState[m], r.filter[m]);
    intField("delayIndex", e.delayIndex, r.delayIndex);
    intField("historyIndex", e.historyIndex.load(), r.historyIndex);
    intField("columnSampleCount", e.columnSampleCount.load(), r.columnSampleCount);
    for (int p = 0; p < peakCount; ++p) {
        floatField("viewPeaks", e.viewPeaks.value[p].load(), r.viewPeaks[p]);
        floatField("columnPeaks", e.columnPeaks.at(p), r.columnPeaks[p]);
    }
    for (int row = 0; row < kSyncRows; ++row)
        for (int col = 0; col < kSyncGates; ++col)
            intField("sync flag", sync.flag[row][col].load(), rsync.flag[row][col]);
    // Passing false leaves out the history and delay rings, so a test can check the smaller state
    // after each block and the rings once at the end.
    if (!everything)
        return d.str();
    for (int ring = 0; ring < historyRingCount; ++ring)
        for (int c = 0; c < kHistoryColumns; ++c)
            floatField("gateHistory", e.gateHistory[ring][c].load(), r.history[ring][c]);
    for (int f = 0; f < kDelayRingFrames; ++f)
        for (int ch = 0; ch < 2; ++ch)
            floatField("delayRing", e.delayRing[f][ch], r.ring[f][ch]);
    return d.str();
}

// The length comes from a alone, so b must have at least as many frames. The text calls a the
// engine and b the reference, so the argument order matters.
std::string outputDifference(const Stereo& a, const Stereo& b) {
    for (std::size_t i = 0; i < a.frames(); ++i)
        if (bitsOf(a.left[i]) != bitsOf(b.left[i]) || bitsOf(a.right[i]) != bitsOf(b.right[i])) {
            std::ostringstream d;
            d << "output frame " << i << ": engine (" << a.left[i] << ", " << a.right[i] << ") reference (" << b.left[i]
              << ", " << b.right[i] << ")";
            return d.str();
        }
    return "";
}
