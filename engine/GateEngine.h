// The gate's signal path, free of any host interface.
//
// The effect object keeps a GateEngineState per instance and one SyncMatrix
// per process. For every block it loads its working values once into a
// BlockSettings and calls runGateBlock, which runs the delay line, the
// trigger path, the sync channels, the envelope and the display history
// sample by sample and stores the running state back at the block's end.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/ParameterUnits.h"
#include "engine/Relaxed.h"

constexpr int kDelayRingFrames = 2048;  // look-ahead ring, one stereo frame per sample
constexpr int kHistoryColumns = 244;    // display history ring length
constexpr int kColumnSamples = 441;     // samples per history column
constexpr int kSinkRow = kSyncGates;    // row written by gates numbered 16 and up, read by none
constexpr int kSyncRows = kSyncGates + 1;

enum EnvelopeState : std::uint8_t { Attack = 0, Hold = 1, Release = 2, Closed = 3 };

// Positions in a PeakSet.
enum PeakPosition : int {
    peakAudioMaxLeft,
    peakAudioMinLeft,
    peakAudioMaxRight,
    peakAudioMinRight,
    peakTriggerMaxLeft,
    peakTriggerMinLeft,
    peakTriggerMaxRight,
    peakTriggerMinRight,
    peakCount
};

struct PeakSet {
    Relaxed<float> value[peakCount];
};

// The extremes of the history column being filled, kept in the lanes the
// block loop works in (audio left, audio right, trigger left, trigger right)
// so that a block loads and stores them whole. Only the audio thread touches
// them, so they are plain floats; at() and set() go by PeakSet position.
struct ColumnPeaks {
    alignas(16) float high[4] = {};
    alignas(16) float low[4] = {};

    float at(int position) const { return position % 2 == 0 ? high[position / 2] : low[position / 2]; }
    void set(int position, float v) {
        if (position % 2 == 0)
            high[position / 2] = v;
        else
            low[position / 2] = v;
    }
};

// The five rings of the display history.
enum HistoryRing : int {
    historyAudioMax,
    historyAudioMin,
    historyTriggerMax,
    historyTriggerMin,
    historyGain,
    historyRingCount
};

// [sending row][listening gate]: non-zero when the sender has triggered since
// the listener last looked. One per process, shared by every instance.
struct SyncMatrix {
    Relaxed<std::uint16_t> flag[kSyncRows][kSyncGates];
};

// Trigger filter memory: input one and two samples back, trigger signal one
// and two samples back, each a left and right pair, so that a frame of the
// memory is one 8-byte word.
enum FilterMemory : int { leftX1, rightX1, leftX2, rightX2, leftY1, rightY1, leftY2, rightY2, filterMemoryCount };

// The release steps as the engine first computed them, for the block
// constants in `key` (see ReleaseMemo.h). It holds at most kReleaseMemoSteps
// steps, the whole of the longest release the editor offers (900 ms, 39,690
// steps); a longer release computes its steps beyond these. 8 bytes a step: about 320 kB per instance, allocated
// with the instance and only ever read and written by its audio thread.
constexpr std::int32_t kReleaseMemoSteps = 40000;

struct ReleaseMemoStore {
    alignas(16) unsigned char key[64] = {};
    bool keyed = false;
    std::int32_t filled = 0;        // steps stored
    std::int32_t closingStep = -1;  // the stored step that ends the release, if stored
    std::int32_t cursor = -1;       // the next step, while the envelope is where the steps say
    bool offKnown = false;          // a release state where the stored steps were found not to apply
    float offGain = 0.0f, offPosition = 0.0f;
    float gain[kReleaseMemoSteps] = {};      // after each step
    float position[kReleaseMemoSteps] = {};  // after each step
};

// The engine's own bookkeeping: what it computed before and may reuse. Not
// part of the gate's state; only the audio thread touches it.
struct EngineMemory {
    // The working values of the last block and the constants derived from
    // them (a BlockConstants, which only the block loop knows). Before the
    // first block the byte of `listen` holds 0xFF, which no bool holds, so
    // that no settings compare equal to these.
    static constexpr int kListenByte = 44;
    EngineMemory() { settings[kListenByte] = 0xFF; }
    alignas(16) unsigned char settings[64] = {};  // a BlockSettings' bytes, padding cleared
    alignas(16) unsigned char constants[192] = {};
    // The view's extremes as the audio thread last read or wrote them (in
    // the lanes of ColumnPeaks), and the count of outside writes it had seen
    // then: while the count stands, the eight words hold these values.
    struct KnownViewPeaks {
        alignas(16) float high[4] = {};
        alignas(16) float low[4] = {};
        std::uint32_t writesSeen = 0;
    } view;
    ReleaseMemoStore release;
};

// Running state of one instance. Words that the editor or other threads read
// or write are Relaxed; the delay line and the filter memory belong to the
// audio thread (suspend clears the ring only while processing is stopped).
struct GateEngineState {
    Relaxed<std::uint8_t> envelopeState{Closed};
    Relaxed<float> gateGain{0.0f};
    Relaxed<std::int32_t> holdCountdown{0};
    Relaxed<float> releasePosition{1.0f};

    float triggerFilterState[filterMemoryCount] = {};

    float delayRing[kDelayRingFrames][2] = {};
    std::int32_t delayIndex = 0;

    Relaxed<float> gateHistory[historyRingCount][kHistoryColumns];
    Relaxed<std::int32_t> historyIndex{0};
    Relaxed<std::int32_t> columnSampleCount{0};
    PeakSet viewPeaks;
    // How many times another thread wrote into viewPeaks (the editor's
    // clear; see announceViewPeaksWrite). A block reads the eight words only
    // when this count changed; otherwise it knows what they hold.
    std::atomic<std::uint32_t> viewPeaksWrites{0};
    ColumnPeaks columnPeaks;

    EngineMemory memory;
};

// For threads other than the audio thread: after storing words of
// viewPeaks, this makes the next block read them again. The editor's clear
// (clearViewPeaks) does both.
inline void announceViewPeaksWrite(GateEngineState& state) {
    state.viewPeaksWrites.fetch_add(1, std::memory_order_release);
}

// The editor's clear of the view's extremes: 0.0 into all eight words.
inline void clearViewPeaks(GateEngineState& state) {
    for (Relaxed<float>& v : state.viewPeaks.value)
        v.store(0.0f);
    announceViewPeaksWrite(state);
}

// The working values a block reads, loaded once at block start.
struct BlockSettings {
    float thresholdAmplitude;
    float attack;         // attack code (attackCodeMs)
    float hold;           // ms
    float release;        // ms
    float softgate;       // floor in thousandths of full gain
    float releaseCurve;   // 0 linear, 1 logarithmic, 2 soft
    float triggerSource;  // 0..15 a gate number, kTriggerSourceNone none
    float gateNumber;
    float triggerFilter;      // 0 all, 1 high, 2 mid, 3 low
    float sampleRate;         // host rate, Hz
    std::uint32_t lookAhead;  // ms
    bool listen;              // output the trigger signal instead of the gated audio
    std::int32_t highestUsedGate;
};

enum class OutputMode { replace, accumulate };

// Gates one block of stereo audio. inputs and outputs hold two channels of
// `frames` samples; with OutputMode::replace they may be the same buffers.
// A block of 0 frames or fewer processes no sample but still closes the block.
void runGateBlock(GateEngineState& state, const BlockSettings& settings, SyncMatrix& sync, float* const* inputs,
                  float* const* outputs, std::int32_t frames, OutputMode mode);

// Silences the whole delay ring; the read position and everything else stay.
void clearDelayLine(GateEngineState& state);

// The delay in frames that a look-ahead time gives at a sample rate, as the
// ring really applies it: fs x ms x 0.001 in double precision, truncated;
// a delay the ring cannot hold is limited to its longest, 2047 frames, and
// NaN or a negative delay gives 0. Any input gives a value in 0..2047.
std::int32_t lookAheadFrames(std::uint32_t lookAheadMs, float sampleRate);
