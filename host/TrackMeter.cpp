#include "host/TrackMeter.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

float louder(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// The magnitude of a float as an integer: for all finite values and
// infinities these order like the magnitudes themselves (a NaN above them
// all), and below 2^31 they compare alike as signed integers.
std::uint32_t magnitudeBits(float x) { return std::bit_cast<std::uint32_t>(x) & 0x7fffffffu; }

#if defined(__SSE2__)
// The larger of each lane, as signed integers (SSE2 has no such instruction).
__m128i largerLanes(__m128i a, __m128i b) {
    const __m128i greater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(greater, a), _mm_andnot_si128(greater, b));
}
#endif

float peakOf(const float* left, const float* right, int n) {
    std::uint32_t peak = 0;
    int i = 0;
#if defined(__SSE2__)
    // Four running maxima, so that no chain of compares holds up the loop.
    const __m128i magnitude = _mm_set1_epi32(0x7fffffff);
    __m128i peaks[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
    auto lanes = [&](const float* p) {
        return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), magnitude);
    };
    for (; i + 8 <= n; i += 8) {
        peaks[0] = largerLanes(peaks[0], lanes(left + i));
        peaks[1] = largerLanes(peaks[1], lanes(right + i));
        peaks[2] = largerLanes(peaks[2], lanes(left + i + 4));
        peaks[3] = largerLanes(peaks[3], lanes(right + i + 4));
    }
    alignas(16) std::uint32_t v[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(v),
                    largerLanes(largerLanes(peaks[0], peaks[1]), largerLanes(peaks[2], peaks[3])));
    peak = std::max({v[0], v[1], v[2], v[3]});
#endif
    for (; i < n; ++i)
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
