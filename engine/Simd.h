// SSE2 for the engine's sample loops. Every target has it: x86-64 always,
// and the 32-bit build uses it for all floating-point arithmetic (-msse2
// -mfpmath=sse), so packed and scalar operations round alike everywhere.
#pragma once

#if !defined(__SSE2__)
#error "the gate engine needs SSE2: build 32-bit x86 with -msse2 -mfpmath=sse"
#endif

#include <emmintrin.h>

// Two floats at p (a stereo frame of the delay ring) into lanes 0 and 1,
// lanes 2 and 3 zero.
inline __m128 loadPair(const float* p) { return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p)); }

inline void storePair(float* p, __m128 v) { _mm_storel_pi(reinterpret_cast<__m64*>(p), v); }

// Sample i of two separate channels into lanes 0 and 1, lanes 2 and 3 zero.
inline __m128 loadChannels(const float* left, const float* right, int i) {
    return _mm_unpacklo_ps(_mm_load_ss(left + i), _mm_load_ss(right + i));
}

inline void storeChannels(float* left, float* right, int i, __m128 v) {
    _mm_store_ss(left + i, v);
    _mm_store_ss(right + i, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
}

// Keeps the compiler from splitting a vector back into scalar lanes when it
// can see where the lanes came from (which it may then do lane by lane, with
// many more instructions). Changes no bit.
inline __m128 whole(__m128 v) {
#if defined(__GNUC__)
    __asm__("" : "+x"(v));
#endif
    return v;
}
