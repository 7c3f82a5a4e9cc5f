// 16-bit PCM samples to and from floats, exactly as libsndfile converts them
// when it reads floats from a 16-bit file and writes floats into one with
// clipping on (full scale at +-1.0): the renderer reads and writes such files
// as 16-bit samples and converts them itself, which costs a fraction of
// libsndfile's per-sample conversion and gives the same bytes.
//
// Reading: s / 32768, exact in float.
// Writing: libsndfile takes the float to a 32-bit sample first, x x 2^31
// rounded to the nearest integer (ties to even, the processor's default
// rounding), clipped to the 32-bit range, and keeps its upper 16 bits:
// floor(rint(x x 2^31) / 65536). So 0.7 / 32768 gives 0 and -0.2 / 32768
// gives -1, anything from 32767 / 32768 up gives 32767, anything from -1
// down gives -32768, and so does NaN.
#pragma once

#include <sndfile.h>

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Uncompressed 16-bit PCM in the file types whose samples libsndfile
// converts as above (not FLAC, whose encoder converts in its own way).
inline bool isPlainPcm16(int format) {
    if ((format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16)
        return false;
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_W64:
    case SF_FORMAT_RF64:
    case SF_FORMAT_CAF:
    case SF_FORMAT_AU:
    case SF_FORMAT_RAW:
        return true;
    default:
        return false;
    }
}

inline float pcm16ToFloat(std::int16_t s) { return float(s) * (1.0f / 32768.0f); }

#if defined(__SSE2__)
// Four samples: scaled by 2^31 (exact), the positive overflow held just
// below 2^31 (a NaN passes min unchanged), converted to 32-bit integers (NaN
// and the negative overflow become -2^31, as they should) and shifted down.
inline __m128i toPcm16Lanes(__m128 x) {
    const __m128 scaled = _mm_mul_ps(x, _mm_set1_ps(2147483648.0f));
    const __m128 held = _mm_min_ps(_mm_set1_ps(2147483520.0f), scaled);  // the largest float below 2^31
    return _mm_srai_epi32(_mm_cvtps_epi32(held), 16);
}

inline std::int16_t floatToPcm16(float x) { return std::int16_t(_mm_cvtsi128_si32(toPcm16Lanes(_mm_set_ss(x)))); }
#else
inline std::int16_t floatToPcm16(float x) {
    const float scaled = x * 2147483648.0f;
    if (scaled >= 2147483648.0f)
        return 32767;
    if (!(scaled > -2147483648.0f))  // NaN too
        return -32768;
    return std::int16_t(std::int32_t(__builtin_lrintf(scaled)) >> 16);
}
#endif

// Converts n samples of one channel.
inline void convertPcm16(const float* from, std::int16_t* to, int n) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8) {
        const __m128i a = toPcm16Lanes(_mm_loadu_ps(from + i));
        const __m128i b = toPcm16Lanes(_mm_loadu_ps(from + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_packs_epi32(a, b));
    }
#endif
    for (; i < n; ++i)
        to[i] = floatToPcm16(from[i]);
}

// Converts and interleaves n frames of two channels into `to` (2 n samples).
inline void interleavePcm16(const float* left, const float* right, std::int16_t* to, int n) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) {
        const __m128i l = toPcm16Lanes(_mm_loadu_ps(left + i));
        const __m128i r = toPcm16Lanes(_mm_loadu_ps(right + i));
        const __m128i frames = _mm_packs_epi32(_mm_unpacklo_epi32(l, r), _mm_unpackhi_epi32(l, r));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * i), frames);
    }
#endif
    for (; i < n; ++i) {
        to[2 * i] = floatToPcm16(left[i]);
        to[2 * i + 1] = floatToPcm16(right[i]);
    }
}
