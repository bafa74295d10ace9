// SSE2 helpers of the four-lane table and sample reads (radio voice, water layers): each
// lane does the operations of the one-lane read, so the values are the same to the bit.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstdint>

namespace lake {

// The neighbours p[0], p[1] at four places, each pair in one load, as the vectors of first
// and second values.
inline void pairs4(const float* p0, const float* p1, const float* p2, const float* p3, __m128& first,
                   __m128& second) {
    const __m128 q0 = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p0)));
    const __m128 q1 = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p1)));
    const __m128 q2 = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p2)));
    const __m128 q3 = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p3)));
    const __m128 u01 = _mm_unpacklo_ps(q0, q1); // p0[0] p1[0] p0[1] p1[1]
    const __m128 u23 = _mm_unpacklo_ps(q2, q3);
    first = _mm_movelh_ps(u01, u23);
    second = _mm_movehl_ps(u23, u01);
}

// The position of x (0..1) in a table of `size` entries, four lanes: x scaled (into
// scaled), its whole part clamped to the last entry (returned) and that index (into at).
inline __m128 tableWhole4(__m128 x, int size, __m128& scaled, std::int32_t* at) {
    scaled = _mm_mul_ps(_mm_set1_ps(static_cast<float>(size)), x);
    const __m128 whole =
        _mm_min_ps(_mm_cvtepi32_ps(_mm_cvttps_epi32(scaled)), _mm_set1_ps(static_cast<float>(size - 1)));
    _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_cvttps_epi32(whole));
    return whole;
}

// Four sample positions already scaled to their arrays (lanes 0, 1 in s01 and 2, 3 in
// s23) against the arrays' limits: the fractions, a mask of the lanes inside their arrays
// and the whole indices (0 for a lane outside, which then reads the first pair).
inline void sampleReads4(__m128d s01, __m128d s23, __m128d limit01, __m128d limit23, __m128& frac, __m128& in,
                         std::int32_t* at) {
    const __m128d zero = _mm_setzero_pd();
    const __m128d in01 = _mm_and_pd(_mm_cmpge_pd(s01, zero), _mm_cmplt_pd(s01, limit01));
    const __m128d in23 = _mm_and_pd(_mm_cmpge_pd(s23, zero), _mm_cmplt_pd(s23, limit23));
    s01 = _mm_and_pd(s01, in01);
    s23 = _mm_and_pd(s23, in23);
    const __m128i i01 = _mm_cvttpd_epi32(s01);
    const __m128i i23 = _mm_cvttpd_epi32(s23);
    frac = _mm_movelh_ps(_mm_cvtpd_ps(_mm_sub_pd(s01, _mm_cvtepi32_pd(i01))),
                         _mm_cvtpd_ps(_mm_sub_pd(s23, _mm_cvtepi32_pd(i23))));
    in = _mm_shuffle_ps(_mm_castpd_ps(in01), _mm_castpd_ps(in23), _MM_SHUFFLE(2, 0, 2, 0));
    _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_unpacklo_epi64(i01, i23));
}

} // namespace lake
#endif
