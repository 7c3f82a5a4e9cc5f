/*
 * Converts a threshold setting to linear amplitude.
 */
#include "engine/ParameterUnits.h"

#include "engine/ExactMath.h"

float thresholdToAmplitude(float threshold) {
    // Threshold 90 gives 1 / 32768, 70 ten times that.
    return float(exactPow(10.0, (kThresholdReferenceDb - double(threshold)) / 20.0) / kFullScaleSteps);
}
