#include "host/TrackMeter.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

namespace {

float louder(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// The magnitude of a float as an integer: for all finite values and
// infinities these order like the magnitudes themselves, and an integer
// maximum vectorises where a float maximum would not.
std::uint32_t magnitudeBits(float x) { return std::bit_cast<std::uint32_t>(x) & 0x7fffffffu; }

float peakOf(const float* left, const float* right, int n) {
    std::uint32_t peak = 0;
    for (int i = 0; i < n; ++i)
        peak = std::max(peak, std::max(magnitudeBits(left[i]), magnitudeBits(right[i])));
    return std::bit_cast<float>(peak);
}

}  // namespace

void TrackMeter::input(const float* left, const float* right, int n) {
    peakIn = std::max(peakIn, double(peakOf(left, right, n)));
}

void TrackMeter::output(const float* left, const float* right, const float* inLeft, const float* inRight, int n) {
    peakOut = std::max(peakOut, double(peakOf(left, right, n)));
    int openFrames = 0;
    int soundingFrames = 0;
    for (int i = 0; i < n; ++i) {
        const float out = louder(left[i], right[i]);
        const float in = louder(inLeft[i], inRight[i]);
        soundingFrames += in > 0.0f;
        openFrames += (in > 0.0f) & (out > 0.5f * in);
    }
    open += openFrames;
    sounding += soundingFrames;
}

double toDbfs(double amplitude) {
    return amplitude > 0.0 ? 20.0 * std::log10(amplitude) : -std::numeric_limits<double>::infinity();
}
