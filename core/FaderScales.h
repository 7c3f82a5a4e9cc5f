// The editor's faders as views of the parameters in core/Parameters.h: the
// value range of each fader and the mappings between a fader's value v and
// its parameter, both ways. The integer part is always taken by truncation.
//
//   fader      v from the parameter p      p from v                 range of v
//   threshold  p                           v, fractions kept        1 .. 60
//   attack     (69 - p)^2                  69 - integer part of √v  0 .. 4761
//   hold       600 - p                     600 - integer part of v  0 .. 600
//   release    920 - p                     920 - integer part of v  20 .. 900
//   zoom       p                           integer part of v        1 .. 16
//
// 69, 600 and 920 are not numbers of their own: a reversed fader turns its
// parameter's editor range upside down (pivot = minimum + maximum, so the
// fader's range is the parameter's), and the attack fader squares the
// distance from the longest attack (pivot = maximum), so that its handle
// moves in equal steps of the square root. The largest setting of the four
// large faders sits at the top; the zoom fader has zoom 1 at the top.
#pragma once

#include <cmath>
#include <cstdint>

#include "core/Parameters.h"

enum class FaderMapping {
    direct,          // v = p
    reversed,        // v = pivot - p
    reversedSquare,  // v = (pivot - p)^2
};

struct FaderScale {
    ParameterIndex parameter;
    FaderMapping mapping;
    float fineStep;  // how far a fine-step click moves the fader's value

    constexpr const ParameterInfo& row() const { return parameterTable[parameter]; }
    constexpr double pivot() const {
        return mapping == FaderMapping::reversed ? double(row().editorMin) + double(row().editorMax)
                                                 : double(row().editorMax);
    }
    // The fader's value range.
    constexpr float minimum() const { return mapping == FaderMapping::reversedSquare ? 0.0f : row().editorMin; }
    constexpr float maximum() const {
        const double span = double(row().editorMax) - double(row().editorMin);
        return mapping == FaderMapping::reversedSquare ? float(span * span) : row().editorMax;
    }

    // The fader value that shows a parameter's integer part; negative when
    // the parameter lies beyond the fader's top, which puts the fader at the
    // bottom end of its range (as a negative direct value does).
    constexpr std::int64_t valueFor(float parameter) const {
        const std::int64_t p = truncateToInt32(parameter);
        const std::int64_t d = std::int64_t(pivot()) - p;
        switch (mapping) {
        case FaderMapping::direct:
            return p;
        case FaderMapping::reversed:
            return d;
        case FaderMapping::reversedSquare:
            return d < 0 ? -1 : d * d;
        }
        return p;
    }

    // The parameter value a fader at value v sends.
    float parameterFor(float v) const {
        const bool fractions = row().editorStep == 0.0f;
        switch (mapping) {
        case FaderMapping::direct:
            return fractions ? v : float(truncateToInt32(v));
        case FaderMapping::reversed:
            return float(pivot() - double(truncateToInt32(v)));
        case FaderMapping::reversedSquare:
            return float(pivot() - double(truncateToInt32(float(std::sqrt(double(v))))));
        }
        return v;
    }
};

inline constexpr FaderScale thresholdFaderScale{paramThreshold, FaderMapping::direct, 1.0f};
inline constexpr FaderScale attackFaderScale{paramAttack, FaderMapping::reversedSquare, 120.0f};
inline constexpr FaderScale holdFaderScale{paramHold, FaderMapping::reversed, 2.0f};
inline constexpr FaderScale releaseFaderScale{paramRelease, FaderMapping::reversed, 2.0f};
inline constexpr FaderScale zoomFaderScale{paramZoom, FaderMapping::direct, 1.0f};

static_assert(attackFaderScale.maximum() == 4761.0f && releaseFaderScale.pivot() == 920.0 &&
                  holdFaderScale.pivot() == 600.0,
              "the fader mappings the editor has always had");
