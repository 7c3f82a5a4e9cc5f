// A parameter's working value in its own units, asked of a loaded effect
// through the raw value request (getParameter answers the host's domain).
#pragma once

#include <limits>

#include "core/RawValueRequest.h"

// NaN when the effect does not answer the request.
inline float rawValue(AEffect* e, VstInt32 index) {
    float value = 0.0f;
    return requestRawValue(e, index, value) ? value : std::numeric_limits<float>::quiet_NaN();
}
