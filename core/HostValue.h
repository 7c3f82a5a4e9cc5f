// The host's view of a parameter: raw value / 1000, the number automation
// reports and getParameter answers, so that every value the editor makes
// lies in the 0..1 range hosts save and clamp to. Header only: the renderer
// and the tests read the same rule.
#pragma once

#include <cstdint>

#include "core/Parameters.h"

// The host value of a raw value, as automation and getParameter give it.
constexpr float hostValue(float raw) { return raw / 1000.0f; }

// True when the editor sets fractions of the parameter (a step of 0, or one
// that is not a whole number); false for rows of whole numbers.
constexpr bool takesFractions(int index) {
    const float step = parameterTable[index].editorStep;
    return step == 0.0f || step != float(std::int32_t(step));
}

// The raw value of a host value strictly between 0 and 1. A whole number
// whose host value it is comes first, then, for rows that take fractions,
// the float nearest value x 1000 when its host value is this one. So every
// whole raw value and every softgate step reads back as itself, and so does
// every threshold but where two neighbouring floats share one host value
// (about half of those in [1.953125, 2), [3.90625, 4), [7.8125, 8),
// [15.625, 16) and [31.25, 32)): there the nearer one comes back. Anything
// else rounds to the nearest whole raw value, the product formed in double.
inline float rawFromHostValue(int index, float value) {
    const double scaled = double(value) * 1000.0;  // exact: 24 bits times 10 bits
    const float whole = float(static_cast<std::int32_t>(scaled + 0.5));
    if (index < 0 || index >= paramCount || !takesFractions(index) || hostValue(whole) == value)
        return whole;
    const float nearest = float(scaled);
    return hostValue(nearest) == value ? nearest : whole;
}
