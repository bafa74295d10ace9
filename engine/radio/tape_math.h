// Double-precision sine and exponential for the one-time tape synthesis and analysis.
// The built-in tapes need millions of them per process; the Windows C runtime's own
// functions are several times slower than these inlined polynomials, which stay within
// 3e-16 of the true values (far below the single precision the tapes are stored in) and,
// being free of branches, let loops over arrays of arguments vectorise.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

namespace lake::tapemath {

inline constexpr double kTwoPi = 6.283185307179586476925286766559;

// Rounds to the nearest integer for |x| < 2^51 without a library call.
inline double roundNearest(double x) {
    constexpr double kMagic = 6755399441055744.0; // 1.5 x 2^52
    return (x + kMagic) - kMagic;
}

// sin(2 pi f) for f in -0.25..0.25: Taylor terms up to a^21; the first omitted term is
// below 2e-18 at a = pi / 2.
inline double sinQuarter(double f) {
    const double a = kTwoPi * f;
    const double a2 = a * a;
    return a * (1.0 + a2 * (-1.0 / 6 + a2 * (1.0 / 120 + a2 * (-1.0 / 5040 + a2 * (1.0 / 362880 +
           a2 * (-1.0 / 39916800 + a2 * (1.0 / 6227020800 + a2 * (-1.0 / 1307674368000 +
           a2 * (1.0 / 355687428096000 + a2 * (-1.0 / 121645100408832000.0 +
           a2 * (1.0 / 51090942171709440000.0)))))))))));
}

// sin(2 pi x) for |x| < 2^50 cycles. The phase is reduced to -0.5..0.5 exactly, so large
// phases keep full precision, then folded onto a quarter turn (0.5 - |r| is exact).
inline double sinCycles(double x) {
    const double r = x - roundNearest(x);
    const double ar = r < 0.0 ? -r : r;
    const double p = sinQuarter(std::min(ar, 0.5 - ar));
    return r < 0.0 ? -p : p;
}

// cos(2 pi x) = sin(2 pi (0.25 - |r|)) with r as above.
inline double cosCycles(double x) {
    const double r = x - roundNearest(x);
    const double ar = r < 0.0 ? -r : r;
    return sinQuarter(0.25 - ar);
}

inline void sinCosCycles(double x, double& s, double& c) {
    s = sinCycles(x);
    c = cosCycles(x);
}

// e^x for -708 <= x <= 709 (the recipes stay far inside). Cody-Waite reduction by ln 2,
// Taylor terms up to r^13 (the first omitted term is below 5e-18 at |r| = 0.347), and 2^k
// placed in the exponent bits.
inline double expd(double x) {
    constexpr double kLog2e = 1.4426950408889634;
    constexpr double kLn2Hi = 6.93147180369123816490e-01;
    constexpr double kLn2Lo = 1.90821492927058770002e-10;
    const double k = roundNearest(x * kLog2e);
    const double r = (x - k * kLn2Hi) - k * kLn2Lo;
    const double p = 1.0 + r * (1.0 + r * (1.0 / 2 + r * (1.0 / 6 + r * (1.0 / 24 + r * (1.0 / 120 +
                     r * (1.0 / 720 + r * (1.0 / 5040 + r * (1.0 / 40320 + r * (1.0 / 362880 +
                     r * (1.0 / 3628800 + r * (1.0 / 39916800 + r * (1.0 / 479001600 +
                     r * (1.0 / 6227020800)))))))))))));
    // k + 1023 + 2^52 holds k + 1023 in its low mantissa bits; shifted up it is 2^k.
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(k + (1023.0 + 4503599627370496.0)) << 52;
    return p * std::bit_cast<double>(bits);
}

// tanh for any finite x (|x| >= 20 gives +-1 in double anyway).
inline double tanhd(double x) {
    const double ax = std::min(x < 0.0 ? -x : x, 20.0);
    const double e = expd(-2.0 * ax);
    const double t = (1.0 - e) / (1.0 + e);
    return x < 0.0 ? -t : t;
}

inline void sinBatch(const double* x, double* out, int n) {
    for (int i = 0; i < n; ++i)
        out[i] = sinCycles(x[i]);
}

inline void expBatch(const double* x, double* out, int n) {
    for (int i = 0; i < n; ++i)
        out[i] = expd(x[i]);
}

} // namespace lake::tapemath
