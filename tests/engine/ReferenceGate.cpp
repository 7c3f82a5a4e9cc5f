/*
 * Computes the expected gate output frame by frame, with each rounding to float written out as a
 * cast. refRunBlock derives filter coefficients, envelope constants and sync selection once per
 * block, then takes every frame through delay line, trigger filter, threshold test, sync flags,
 * envelope, display history and output. RefState carries the running values from block to block,
 * so blocks must be run in signal order. RefSync is shared between gates, which makes the order in
 * which they run part of the result.
 */
#include "tests/engine/ReferenceGate.h"

#include <algorithm>
#include <cmath>

#include "engine/ExactMath.h"

namespace {

// Widening the float keeps its rounding, about 44.0999985, so products can differ from those with
// the double 44.1.
const double F44_1 = double(44.1f);
const double F4_004 = double(4.004f);

// ---- values derived once per block -------------------------------------------

struct Filter {
    int type;  // 0 none, else 1..4 as in the type table
    float b0, b2, a1, a2;
};

// Truncation goes toward zero, so 2.5 gives 2 and -0.5 gives 0. Limiting before the cast also
// covers infinity, which an int cannot hold.
int filterType(float v) {
    if (std::isnan(v))
        return 0;  // NaN: no filter
    double t = std::trunc(double(v));
    if (t < 0)
        return 0;  // below 0: no filter
    if (t >= 4)
        return 4;
    return int(t);
}

// Gives band-pass coefficients divided by a0. The previous input has coefficient zero in this
// shape, so filterStep has no term for it.
Filter makeFilter(float filterValue, float fs) {
    Filter f{filterType(filterValue), 0, 0, 0, 0};
    if (f.type == 0)
        return f;
    float centre = 0;
    double q = 0;
    if (f.type == 1)
        centre = 14000, q = 0.9;
    if (f.type == 2)
        centre = 900, q = 1.8;
    if (f.type == 3)
        centre = 50, q = 1.2;
    if (f.type == 4)
        centre = 1000, q = 0.01;
    // Doing the division and the multiplication in one expression could change the last bit of w0,
    // and with it the coefficients.
    float w0 = 6.2831855f / fs;  // rounded to float
    w0 = w0 * centre;            // rounded to float
    double sn = exactSin(w0);
    double cs = exactCos(w0);
    float alpha = float(sn / (2 * q));
    float a0 = float(1 + double(alpha));
    f.b0 = float(double(alpha) / double(a0));
    f.b2 = float(-double(alpha) / double(a0));
    f.a1 = float((-2 * cs) / double(a0));
    f.a2 = float((1 - double(alpha)) / double(a0));
    return f;
}

struct Constants {
    float s, W, X, Y, XoverY, hundredOverY, halfY, k;
    std::int32_t H;
    int curve;  // 1 log, 2 soft, else linear
};

// Counts 44.1 samples per millisecond whatever the sample rate. A hold of 10 gives 441.99998 and
// so 441, where the double 44.1 would give 442. The limits precede the cast because converting an
// out-of-range double is undefined.
std::int32_t holdLength(float hold) {
    double h = std::trunc(double(hold) * F44_1 + 1);
    if (std::isnan(h))
        return 0;
    if (h > 2147483647.0)
        return 2147483647;
    if (h < -2147483648.0)
        return -2147483647 - 1;
    return std::int32_t(h);
}

Constants makeConstants(const BlockSettings& p) {
    Constants c;
    // Codes below 10 are tenths of a millisecond, higher ones are milliseconds plus 9: 5 means 0.5
    // ms and 12 means 3 ms. A time of 0 gets a step of 1, which opens the gate in one sample.
    float a = p.attack < 10 ? float(double(p.attack) / 10) : float(double(p.attack) - 9);
    c.s = a == 0 ? 1.0f : float(1 / (double(a) * F44_1));
    c.W = float(double(p.softgate) / 1000);
    c.X = float(1 - double(c.W));
    c.Y = float(double(p.release) * F44_1);
    c.H = holdLength(p.hold);
    // With a release of 0, Y is 0 and these divisions give no finite result. The release still
    // ends on its first step, because releasePosition starts at 1 and is already above Y.
    c.XoverY = float(double(c.X) / double(c.Y));
    c.hundredOverY = float(100 / double(c.Y));
    c.halfY = float(double(c.Y) / 2);
    // Each half of the soft curve subtracts about k * Y * Y / 8, so both together take off 4.004 /
    // 4 = 1.001 times X, just enough to pass the floor.
    c.k = float((double(c.X) * F4_004) / (double(c.Y) * double(c.Y)));
    double curve = std::trunc(double(p.releaseCurve));
    c.curve = curve == 1 ? 1 : curve == 2 ? 2 : 0;
    return c;
}

struct Selection {
    int source;  // 0..16, or -1 for a value outside 0..16
    int gate;    // 0..15, or -1 for a number outside them
    int row;
    bool internal;
    bool forcedFloor;
    int highest;  // highestUsedGate brought into 0..15
};

int truncatedOr(float v, int lo, int hi) {
    double t = std::trunc(double(v));
    if (t >= lo && t <= hi)  // false for NaN
        return int(t);
    return -1;
}

// A gate number such as 20 becomes -1, which makes the gate internal and sends its flags to row
// 16. A source such as 40 also becomes -1, and a gate numbered 0 to 15 then gets no events.
Selection makeSelection(const BlockSettings& p) {
    Selection sel;
    sel.source = truncatedOr(p.triggerSource, 0, 16);
    sel.gate = truncatedOr(p.gateNumber, 0, 15);
    sel.row = sel.gate >= 0 ? sel.gate : 16;
    sel.internal = sel.gate < 0 || sel.source == sel.gate;
    sel.forcedFloor = sel.source == 16 || p.listen;
    sel.highest = p.highestUsedGate < 0 ? 0 : p.highestUsedGate > 15 ? 15 : p.highestUsedGate;
    return sel;
}

// ---- per-sample steps ------------------------------------------------------------

float filterStep(const Filter& f, float x, float x2, float y1, float y2) {
    // The sum stays in double and is rounded once at the end. The order of the terms matters,
    // since regrouping them can change the last bit.
    double y = double(f.b0) * double(x);
    y = y + double(f.b2) * double(x2);
    y = y - double(f.a1) * double(y1);
    y = y - double(f.a2) * double(y2);
    // On silent input this keeps the feedback of a stable filter near a small non-zero level
    // instead of letting it decay into subnormal numbers.
    y = y + double(1e-11f);
    return float(y);
}

bool ownTriggerFires(float yL, float yR, float T) {
    float peak = std::fmax(std::fabs(yL), std::fabs(yR));  // a NaN channel gives way to the other
    return peak > T;
}

void send(RefSync& sync, const Selection& sel) {
    for (int column = 0; column <= sel.highest; ++column)
        sync.flag[sel.row][column] = 1;
}

// Reading a flag clears it, so firings that pile up before the listener looks count as one event.
// Each listener has its own column and cannot take another's event.
bool lookForEvent(RefSync& sync, const Selection& sel, bool fired) {
    if (sel.internal)
        return fired;
    if (sel.source < 0 || sel.source > 15)
        return false;  // nobody can hold such a source
    if (sync.flag[sel.source][sel.gate] != 0) {
        sync.flag[sel.source][sel.gate] = 0;
        return true;
    }
    return false;
}

// The event is handled before the state, so an attack starts in the same sample and climbs from
// the current gain, not from the floor. A forced floor freezes the state and the countdown.
void envelopeStep(RefState& s, const Constants& c, bool forcedFloor, bool event) {
    if (forcedFloor) {
        s.gateGain = c.W;
        return;
    }
    if (event) {
        if (s.envelopeState == Release || s.envelopeState == Closed)
            s.opens++;
        s.envelopeState = Attack;
    }
    if (s.envelopeState == Attack) {
        s.gateGain = float(double(s.gateGain) + double(c.s));
        if (s.gateGain >= 1.0f) {
            s.gateGain = 1.0f;
            s.envelopeState = Hold;
            s.holdCountdown = c.H;
        }
    } else if (s.envelopeState == Hold) {
        // The test precedes the decrement: a countdown of 2 lasts two samples, the third switches
        // to Release, and the fourth is the first to lower the gain. A negative countdown moves
        // away from 0, so only a new event ends that hold.
        if (s.holdCountdown == 0) {
            s.envelopeState = Release;
            s.releasePosition = 1.0f;
        }
        if (s.holdCountdown > -2147483647 - 1)
            s.holdCountdown = s.holdCountdown - 1;
    } else if (s.envelopeState == Release) {
        if (c.curve == 1) {
            // The position climbs from 1 by 100 / Y per sample. Near 100 the logarithm is 2, which
            // takes off the whole of X and reaches the floor after about Y samples.
            s.gateGain = float(1.0 - exactLog10(double(s.releasePosition)) * (double(c.X) / 2));
            s.releasePosition = float(double(s.releasePosition) + double(c.hundredOverY));
        } else if (c.curve == 2) {
            if (s.releasePosition <= c.halfY)
                s.gateGain = float(double(s.gateGain) - double(c.k) * double(s.releasePosition));
            else
                s.gateGain = float(double(s.gateGain) - double(c.k) * (double(c.Y) - double(s.releasePosition)));
            s.releasePosition = float(double(s.releasePosition) + 1);
        } else {
            s.gateGain = float(double(s.gateGain) - double(c.XoverY));
        }
        if (s.gateGain < c.W || s.releasePosition > c.Y) {
            s.envelopeState = Closed;
            s.gateGain = c.W;
            s.closings++;
        }
    }
}

// Even slots hold maxima and odd slots minima, which is why each value appears twice in v. A NaN
// fails both comparisons and leaves the peaks alone.
void takeExtremes(float* peaks, float dL, float dR, float yL, float yR) {
    const float v[peakCount] = {dL, dL, dR, dR, yL, yL, yR, yR};
    for (int p = 0; p < peakCount; p += 2) {
        if (v[p] > peaks[p])
            peaks[p] = v[p];
        if (v[p + 1] < peaks[p + 1])
            peaks[p + 1] = v[p + 1];
    }
}

float larger(float a, float b) { return b > a ? b : a; }
float smaller(float a, float b) { return b < a ? b : a; }

void historyStep(RefState& s, float dL, float dR, float yL, float yR) {
    takeExtremes(s.viewPeaks, dL, dR, yL, yR);
    takeExtremes(s.columnPeaks, dL, dR, yL, yR);
    // The test follows the peaks but precedes the count, so the first column covers 442 samples
    // and later ones 441.
    if (s.columnSampleCount == 441) {
        const float* c = s.columnPeaks;
        s.history[historyAudioMax][s.historyIndex] = larger(c[0], c[2]);
        s.history[historyAudioMin][s.historyIndex] = smaller(c[1], c[3]);
        s.history[historyTriggerMax][s.historyIndex] = larger(c[4], c[6]);
        s.history[historyTriggerMin][s.historyIndex] = smaller(c[5], c[7]);
        s.history[historyGain][s.historyIndex] = s.gateGain;
        s.historyIndex = (s.historyIndex + 1) % 244;
        for (float& v : s.columnPeaks)
            v = 0.0f;
        s.columnSampleCount = 0;
    }
    s.columnSampleCount = s.columnSampleCount + 1;
}

// A channel whose memory holds a NaN or an infinity starts again from zero.
void restartFilterMemory(float* m, const int (&channel)[4]) {
    bool finite = true;
    for (int k : channel)
        finite = finite && std::isfinite(m[k]);
    if (!finite)
        for (int k : channel)
            m[k] = 0.0f;
}

}  // namespace

// Fractions are dropped: 5 ms at 44100 gives 220. The cap is 2047 because a distance of 2048 would
// wrap onto the read slot and give no delay.
std::int32_t refLookAheadFrames(std::uint32_t ms, float sampleRate) {
    if (ms == 0)
        return 0;
    double d = double(sampleRate) * double(ms) * 0.001;
    if (std::isnan(d) || d <= 0.0)
        return 0;
    return std::int32_t(std::min(std::trunc(d), 2047.0));
}

void refClearDelayLine(RefState& s) {
    for (auto& frame : s.ring)
        frame[0] = frame[1] = 0.0f;
}

// A non-finite gain, or a non-finite position in Release, restarts the
// envelope at Closed with the floor.
void restartBrokenEnvelope(RefState& s, const Constants& c) {
    if (std::isfinite(s.gateGain) && (s.envelopeState != Release || std::isfinite(s.releasePosition)))
        return;
    s.envelopeState = Closed;
    s.gateGain = c.W;
    s.holdCountdown = 0;
    s.releasePosition = 1.0f;
}

void refRunBlock(RefState& s, const BlockSettings& p, RefSync& sync, float* const* in, float* const* out,
                 std::int32_t frames, OutputMode mode) {
    const Filter filter = makeFilter(p.triggerFilter, p.sampleRate);
    const float T = p.thresholdAmplitude;
    const Constants c = makeConstants(p);
    const Selection sel = makeSelection(p);
    const std::int32_t D = refLookAheadFrames(p.lookAhead, p.sampleRate);
    float* m = s.filter;
    restartBrokenEnvelope(s, c);

    for (std::int32_t i = 0; i < frames; ++i) {
        // 1. delay line
        const std::int32_t r = s.delayIndex;
        // Writing comes before reading because with D at 0 both use the same slot. It also saves
        // the input before an in-place output overwrites it.
        const std::int32_t w = (r + D) % 2048;
        s.ring[w][0] = in[0][i];
        s.ring[w][1] = in[1][i];
        const float xL = s.ring[w][0], xR = s.ring[w][1];
        const float dL = s.ring[r][0], dR = s.ring[r][1];

        // 2. trigger signal
        float yL = xL, yR = xR;
        if (filter.type > 0) {
            yL = filterStep(filter, xL, m[leftX2], m[leftY1], m[leftY2]);
            yR = filterStep(filter, xR, m[rightX2], m[rightY1], m[rightY2]);
        }

        // 3. threshold test and send
        const bool fired = ownTriggerFires(yL, yR, T);
        if (fired)
            send(sync, sel);

        // 4. event, 5. envelope
        bool event = false;
        // A gate with a forced floor still sends, but leaves flags addressed to it pending until
        // it looks again.
        if (!sel.forcedFloor)
            event = lookForEvent(sync, sel, fired);
        envelopeStep(s, c, sel.forcedFloor, event);
        const float g = s.gateGain;

        // 6. display history
        historyStep(s, dL, dR, yL, yR);

        // 7. output
        double left, right;
        if (p.listen) {
            left = double(yL);
            right = double(yR);
        } else {
            left = double(dL) * double(g);
            right = double(dR) * double(g);
        }
        if (mode == OutputMode::accumulate) {
            left = left + double(out[0][i]);
            right = right + double(out[1][i]);
        }
        out[0][i] = float(left);
        out[1][i] = float(right);

        // 8. delay index
        s.delayIndex = (r + 1) % 2048;

        // 9. filter memory shift
        m[leftX2] = m[leftX1], m[leftX1] = xL, m[leftY2] = m[leftY1], m[leftY1] = yL;
        m[rightX2] = m[rightX1], m[rightX1] = xR, m[rightY2] = m[rightY1], m[rightY1] = yR;
    }

    restartBrokenEnvelope(s, c);
    // Closed does nothing in envelopeStep, so a new softgate reaches an already closed gate here,
    // after the last frame, and is heard from the next block.
    if (s.envelopeState == Closed)
        s.gateGain = c.W;
    restartFilterMemory(m, {leftX1, leftX2, leftY1, leftY2});
    restartFilterMemory(m, {rightX1, rightX2, rightY1, rightY2});
}
