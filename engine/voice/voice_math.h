// Transcendental functions for the control tick and the note starts. They are evaluated
// in double with short polynomials: accurate to about 1e-9 relative, several times faster
// than the C runtime's float versions (mingw's sinf, expf and powf cost 30-70 ns a call),
// and the same in every build because they are plain arithmetic.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <emmintrin.h>
#endif

namespace lake {

inline constexpr float kPi = 3.14159265f;
inline constexpr float kTwoPi = 6.28318531f;

namespace voice_math_detail {

// Round to nearest for |x| < 2^62 without a library call.
constexpr std::int64_t roundToInt(double x) {
    return static_cast<std::int64_t>(x >= 0.0 ? x + 0.5 : x - 0.5);
}

// sin r and cos r for |r| <= pi/4 (Taylor to r^11 and r^12: error below 1e-11). The
// polynomials are summed in pairs of powers (Estrin), not one term after the other, so the
// products do not wait on each other. D is double or a vector of doubles, whose lanes then
// take the scalar operations.
template <class D>
constexpr D sinKernel(D r) {
    const D z = r * r, z2 = z * z, z4 = z2 * z2;
    const D q = (1.0 + z * (-1.0 / 6.0)) + z2 * (1.0 / 120.0 + z * (-1.0 / 5040.0)) +
                z4 * (1.0 / 362880.0 + z * (-1.0 / 39916800.0));
    return r * q;
}
template <class D>
constexpr D cosKernel(D r) {
    const D z = r * r, z2 = z * z, z4 = z2 * z2;
    return ((1.0 + z * (-0.5)) + z2 * (1.0 / 24.0 + z * (-1.0 / 720.0))) +
           z4 * ((1.0 / 40320.0 + z * (-1.0 / 3628800.0)) + z2 * (1.0 / 479001600.0));
}

inline constexpr double kTwoOverPi = 0.63661977236758134;
inline constexpr double kHalfPiHi = 1.5707963267341256;   // 33 bits of pi / 2
inline constexpr double kHalfPiLo = 6.0771005065061922e-11; // the rest

#if defined(__x86_64__) && defined(__GNUC__)
typedef double D2 __attribute__((vector_size(16)));

// roundToInt in both lanes, for |x| < 2^31: the same addition of one half and truncation.
inline __m128i roundToInt2(D2 x) {
    const D2 zero = {0.0, 0.0};
    const D2 t = x >= zero ? x + 0.5 : x - 0.5;
    return _mm_cvttpd_epi32(reinterpret_cast<const __m128d&>(t));
}
inline D2 toD2(__m128i k) {
    const __m128d v = _mm_cvtepi32_pd(k);
    return reinterpret_cast<const D2&>(v);
}
#endif

} // namespace voice_math_detail

// sin x and cos x together; arguments up to about 1e9 in magnitude stay accurate.
constexpr void sinCos(double x, double& s, double& c) {
    using namespace voice_math_detail;
    if (!(x > -1e15 && x < 1e15)) {
        s = c = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    std::int64_t k = roundToInt(x * kTwoOverPi);
    double kd = static_cast<double>(k);
    double r = (x - kd * kHalfPiHi) - kd * kHalfPiLo;
    double sr = sinKernel(r);
    double cr = cosKernel(r);
    // The quadrant by selection and sign, without a jump that the phase would mispredict.
    const int q = static_cast<int>(k & 3);
    const bool odd = (q & 1) != 0;
    const double signS = static_cast<double>(1 - (q & 2));
    const double signC = static_cast<double>(1 - ((q + 1) & 2));
    s = (odd ? cr : sr) * signS;
    c = (odd ? sr : cr) * signC;
}

// sinCos of two arguments at once, the same to the bit: the two lanes of one vector run
// the same operations (quadrants up to 2^31, so arguments below 1e9 in magnitude; others
// go one by one).
inline void sinCos2(double x0, double x1, double& s0, double& c0, double& s1, double& c1) {
#if defined(__x86_64__) && defined(__GNUC__)
    using namespace voice_math_detail;
    if (x0 > -1e9 && x0 < 1e9 && x1 > -1e9 && x1 < 1e9) {
        const D2 x = {x0, x1};
        // Truncation as roundToInt's conversion; exact below 2^31.
        const __m128i k = roundToInt2(x * kTwoOverPi);
        const D2 kd = toD2(k);
        const D2 r = (x - kd * kHalfPiHi) - kd * kHalfPiLo;
        const D2 sr = sinKernel(r);
        const D2 cr = cosKernel(r);
        const __m128i quadrant = _mm_and_si128(k, _mm_set1_epi32(3));
        const __m128i one = _mm_set1_epi32(1), two = _mm_set1_epi32(2);
        const D2 zero = {0.0, 0.0};
        const D2 odd = toD2(_mm_and_si128(quadrant, one));
        const D2 signS = toD2(_mm_sub_epi32(one, _mm_and_si128(quadrant, two)));
        const D2 signC = toD2(_mm_sub_epi32(one, _mm_and_si128(_mm_add_epi32(quadrant, one), two)));
        const D2 s = (odd != zero ? cr : sr) * signS;
        const D2 c = (odd != zero ? sr : cr) * signC;
        s0 = s[0];
        s1 = s[1];
        c0 = c[0];
        c1 = c[1];
        return;
    }
#endif
    sinCos(x0, s0, c0);
    sinCos(x1, s1, c1);
}

inline float fastSin(float x) {
    double s, c;
    sinCos(x, s, c);
    return static_cast<float>(s);
}
inline float fastCos(float x) {
    double s, c;
    sinCos(x, s, c);
    return static_cast<float>(c);
}
inline float fastTan(float x) {
    double s, c;
    sinCos(x, s, c);
    return static_cast<float>(s / c);
}

// e^f for |f| <= ln 2 / 2, Taylor to f^8: relative error below 3e-10 on |f| <= 0.35 (summed
// in pairs of powers, as the sines). D is double or a vector of doubles, whose lanes then
// take the scalar operations.
template <class D>
inline D expReduced(D f) {
    const D f2 = f * f, f4 = f2 * f2;
    return ((1.0 + f) + f2 * (0.5 + f * (1.0 / 6.0))) +
           f4 * (((1.0 / 24.0) + f * (1.0 / 120.0)) + f2 * ((1.0 / 720.0 + f * (1.0 / 5040.0)) + f2 * (1.0 / 40320.0)));
}

// 2^x in double; 0 below -1022, infinity above 1023.
inline double exp2d(double x) {
    if (!(x > -1022.0))
        return x != x ? x : 0.0;
    if (x > 1023.0)
        return std::numeric_limits<double>::infinity();
    std::int64_t n = voice_math_detail::roundToInt(x);
    const double p = expReduced((x - static_cast<double>(n)) * 0.69314718055994531);
    std::uint64_t bits = static_cast<std::uint64_t>(n + 1023) << 52;
    double scale;
    std::memcpy(&scale, &bits, sizeof scale);
    return p * scale;
}

inline float fastExp2(float x) { return static_cast<float>(exp2d(x)); }
inline float fastExp(float x) { return static_cast<float>(exp2d(static_cast<double>(x) * 1.4426950408889634)); }

// log2 x for x > 0; -infinity at 0, NaN below.
inline double log2d(double x) {
    if (!(x > 0.0))
        return x == 0.0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    if (x == std::numeric_limits<double>::infinity())
        return x;
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    int e = static_cast<int>((bits >> 52) & 0x7ff);
    if (e == 0) { // subnormal double: scale into the normal range first
        x *= 18014398509481984.0; // 2^54
        std::memcpy(&bits, &x, sizeof bits);
        e = static_cast<int>((bits >> 52) & 0x7ff) - 54;
    }
    e -= 1023;
    bits = (bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull;
    double m;
    std::memcpy(&m, &bits, sizeof m);
    if (m > 1.4142135623730951) {
        m *= 0.5;
        ++e;
    }
    double s = (m - 1.0) / (m + 1.0); // |s| <= 0.1716
    double z = s * s;
    double ln = 2.0 * s * (1.0 + z * (1.0 / 3.0 + z * (1.0 / 5.0 + z * (1.0 / 7.0 + z * (1.0 / 9.0 + z * (1.0 / 11.0))))));
    return static_cast<double>(e) + ln * 1.4426950408889634;
}

inline float fastLog2(float x) { return static_cast<float>(log2d(x)); }
// base^e for base > 0.
inline float fastPow(float base, float e) {
    return static_cast<float>(exp2d(static_cast<double>(e) * log2d(base)));
}

// Four (or eight) at a time, the same lane by lane: sin w and cos w for w in 0..pi (the
// rotation of an oscillator per sample), from the half angle, whose Taylor series to the
// 12th power is accurate to 4e-8 on 0..pi/2; relative accuracy holds for small w too.
typedef float Float4 __attribute__((vector_size(16)));
template <typename V>
[[gnu::always_inline]] inline void sinCosHalfTurn(const V& w, V& s, V& c) {
    V x = 0.5f * w;
    V z = x * x;
    V sh = x * (1.0f + z * (-1.0f / 6.0f + z * (1.0f / 120.0f + z * (-1.0f / 5040.0f +
                z * (1.0f / 362880.0f + z * (-1.0f / 39916800.0f))))));
    V ch = 1.0f + z * (-0.5f + z * (1.0f / 24.0f + z * (-1.0f / 720.0f + z * (1.0f / 40320.0f +
                z * (-1.0f / 3628800.0f + z * (1.0f / 479001600.0f))))));
    s = 2.0f * sh * ch;
    c = 1.0f - 2.0f * sh * sh;
}

// The equal-tempered frequency of a MIDI note, 440 x 2^((note - 69) / 12).
float noteFrequency(int note);

} // namespace lake
