// Release curves from memory.
//
// Every release starts at gain 1.0 and position 1.0, and each step is a
// function of the gain, the position and the block constants alone. So for
// one set of constants a release always walks the same sequence of (gain,
// position) pairs. The first release computes them as usual and stores each
// step; later releases read them back instead of calling log10 (the
// logarithmic curve) or waiting on each step's dependency chain (a step
// cannot start before the one before it has ended). The block loops use it
// for the logarithmic and soft curves; the linear curve's steps are cheaper
// computed as runs (linearReleaseRun in BlockPhases.h).
//
// A stored step is used only while the envelope stands exactly (bit for bit)
// on the stored step before it, or at the release's start (1.0, 1.0); any
// other state, such as a gain or position written from outside, or a release
// under other constants, is computed as usual. Stored steps are thrown away
// when the constants change.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/Envelope.h"
#include "engine/GateEngine.h"

class ReleaseMemo {
public:
    explicit ReleaseMemo(ReleaseMemoStore& store) : m(store) {}

    // Block set-up: keeps the stored steps when the constants the release
    // reads are those they were computed with, else forgets them.
    void useConstants(const EnvelopeConstants& k) {
        Key key;
        std::memset(&key, 0, sizeof key);
        key.curve = std::int32_t(k.curve);
        key.floor = k.floor;
        key.range = k.range;
        key.halfRange = k.halfRange;
        key.length = k.length;
        key.logStep = k.logStep;
        key.midpoint = k.midpoint;
        key.softCoefficient = k.softCoefficient;
        static_assert(sizeof key <= sizeof m.key);
        if (m.keyed && std::memcmp(m.key, &key, sizeof key) == 0)
            return;
        std::memcpy(m.key, &key, sizeof key);
        m.keyed = true;
        m.filled = 0;
        m.closingStep = -1;
        m.cursor = -1;
        m.offKnown = false;
    }

    // Release steps read back from frame j to `until` (or the release's end),
    // into gains; returns the frame after the last one read. Finds first
    // whether the envelope stands where the stored steps say.
    std::int32_t replay(Envelope& e, float* gains, std::int32_t j, std::int32_t until) {
        if (!find(e))
            return j;
        std::int32_t step = m.cursor;
        const std::int32_t steps = std::min(until - j, m.filled - step);
        const std::int32_t closing = m.closingStep >= step && m.closingStep < step + steps ? m.closingStep : -1;
        const std::int32_t last = closing >= 0 ? closing : step + steps - 1;
        if (last < step)
            return j;
        std::memcpy(gains + j, m.gain + step, std::size_t(last - step + 1) * sizeof(float));
        j += last - step + 1;
        e.gain = m.gain[last];
        e.position = m.position[last];
        if (last == closing)
            e.state = Closed;
        m.cursor = last + 1;
        return j;
    }

    // Whether the envelope stands where the stored steps say: on the step
    // before the cursor, at a release's start, or on another stored step
    // (the cursor then moves there). Where the last release computed
    // without the steps left off, it goes on computing without looking for
    // its state again, and stores none of its steps (they follow no stored
    // one).
    bool find(const Envelope& e) {
        const std::int32_t c = m.cursor;
        if (c > 0 && c <= m.filled && same(e.gain, m.gain[c - 1]) && same(e.position, m.position[c - 1]))
            return true;
        if (m.offKnown && same(e.gain, m.offGain) && same(e.position, m.offPosition)) {
            m.cursor = -1;
            return false;
        }
        m.cursor = locate(e);
        return m.cursor >= 0;
    }

    // One step read back, once find() has placed the envelope on the stored
    // steps and for as long as nothing else has moved it: false when the
    // next step is not stored (it is then computed and recorded).
    bool next(Envelope& e) {
        const std::int32_t c = m.cursor;
        if (c < 0 || c >= m.filled)
            return false;
        e.gain = m.gain[c];
        e.position = m.position[c];
        if (c == m.closingStep)
            e.state = Closed;
        m.cursor = c + 1;
        return true;
    }

    // Release steps computed up to e: when they were computed without the
    // stored steps, e is kept, so that the next block, which starts there,
    // need not look for it among them (computing is what the stored steps
    // stand for, so computing is never wrong).
    void computedTo(const Envelope& e) {
        if (m.cursor >= 0 || (same(e.gain, 1.0f) && same(e.position, 1.0f)))
            return;
        m.offKnown = true;
        m.offGain = e.gain;
        m.offPosition = e.position;
    }

    // True while the envelope stands where the stored steps say (the steps
    // after it are stored, or computed and stored next).
    bool following() const { return m.cursor >= 0; }

    // A step just computed: stored when it is the next one not yet stored.
    void record(const Envelope& e) {
        const std::int32_t c = m.cursor;
        if (c < 0)
            return;
        if (c == m.filled && c < kReleaseMemoSteps) {
            m.gain[c] = e.gain;
            m.position[c] = e.position;
            if (e.state != Release)
                m.closingStep = c;
            m.filled = c + 1;
            m.cursor = c + 1;
        } else {
            m.cursor = -1;
        }
    }

private:
    struct Key {
        double halfRange;
        std::int32_t curve;
        float floor, range, length, logStep, midpoint, softCoefficient;
    };

    // The step after the stored one the envelope stands on, 0 at the
    // release's start, or -1. Positions grow along a release (by 1 on the
    // soft curve, by 100 / Y on the logarithmic one), so the stored step is found by
    // halving; where rounding leaves them unchanged for several steps, those
    // steps are equal, and any of them gives the same steps after it.
    std::int32_t locate(const Envelope& e) const {
        if (same(e.gain, 1.0f) && same(e.position, 1.0f))
            return 0;
        std::int32_t lo = 0, hi = m.filled;
        while (lo < hi) {
            const std::int32_t mid = lo + (hi - lo) / 2;
            if (m.position[mid] < e.position)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo < m.filled && lo != m.closingStep && same(e.gain, m.gain[lo]) && same(e.position, m.position[lo]))
            return lo + 1;
        return -1;
    }

    static bool same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

    ReleaseMemoStore& m;
};
