// The control tick's own transcendental functions against the C library in double.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/voice/voice_math.h"

namespace lake {
namespace {

TEST(VoiceMath, SineAndCosineMatchOverTheArgumentsInUse) {
    double worst = 0.0;
    for (int i = -200000; i <= 200000; ++i) {
        const double x = i * 0.0137; // up to 2740 radians: a minute of slow modulation
        double s, c;
        sinCos(x, s, c);
        worst = std::max({worst, std::fabs(s - std::sin(x)), std::fabs(c - std::cos(x))});
    }
    EXPECT_LT(worst, 1e-10);
    double s, c;
    sinCos(std::nan(""), s, c);
    EXPECT_TRUE(std::isnan(s) && std::isnan(c));
}

// The two-at-once version gives sinCos's bits for every argument: every quadrant, both
// signs and -0, the halfway points of the quadrant rounding, the edge of its vector range
// (1e9) and past it, and NaN and infinity beside an ordinary argument.
TEST(VoiceMath, SineAndCosineInPairsAreSinCosToTheBit) {
    const double halfPi = 1.5707963267948966;
    std::vector<double> xs = {0.0, -0.0, 1e-300, 0.5, -0.5, 0.7853981633974483, 2.0, -2.0, 3.2, -3.2, 4.8, -4.8,
                              5.5, 13.92, 2740.0, -2740.0, 123456.789, 999999999.0, -999999999.0, 1e9, -1e9,
                              1.5e9, 4e9, -4e9, 1e14, 1e16, std::nan(""), INFINITY, -INFINITY};
    for (int k = -9; k <= 9; ++k) { // halfway between two quadrants and one ulp either side
        const double h = (k + 0.5) * halfPi;
        xs.insert(xs.end(), {h, std::nextafter(h, -INFINITY), std::nextafter(h, INFINITY)});
    }
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (double a : xs) {
        for (double b : {a, -a, 0.25, 3e9}) {
            double sa, ca, sb, cb, s0, c0, s1, c1;
            sinCos(a, sa, ca);
            sinCos(b, sb, cb);
            sinCos2(a, b, s0, c0, s1, c1);
            EXPECT_TRUE(same(s0, sa) && same(c0, ca)) << a << " beside " << b;
            EXPECT_TRUE(same(s1, sb) && same(c1, cb)) << b << " beside " << a;
        }
    }
}

TEST(VoiceMath, ExponentialAndLogarithmAreRelativelyExact) {
    double worst = 0.0;
    for (int i = -100000; i <= 100000; ++i) {
        const double x = i * 0.001;
        worst = std::max(worst, std::fabs(exp2d(x) / std::exp2(x) - 1.0));
    }
    EXPECT_LT(worst, 1e-9);
    EXPECT_EQ(exp2d(-2000.0), 0.0);
    EXPECT_TRUE(std::isinf(exp2d(2000.0)));
    EXPECT_EQ(exp2d(0.0), 1.0);
    EXPECT_EQ(exp2d(10.0), 1024.0);

    worst = 0.0;
    for (int i = 1; i <= 100000; ++i) {
        const double x = i * 0.37;
        worst = std::max(worst, std::fabs(log2d(x) - std::log2(x)));
    }
    EXPECT_LT(worst, 1e-9);
    EXPECT_EQ(log2d(1.0), 0.0);
    EXPECT_TRUE(std::isinf(log2d(0.0)));
    EXPECT_TRUE(std::isnan(log2d(-1.0)));
    EXPECT_NEAR(log2d(1e-310), std::log2(1e-310), 1e-9); // subnormal
    EXPECT_NEAR(fastPow(2.0f, 0.23f), std::pow(2.0f, 0.23f), 1e-6f);
}

TEST(VoiceMath, OscillatorRotationKeepsItsFrequency) {
    // sin w and cos w for the rotation of a partial, w = 2 pi f / rate up to 0.48 turns.
    for (double w = 1e-5; w < 3.02; w *= 1.07) {
        Float4 in = {static_cast<float>(w), 0.0f, 0.0f, 0.0f};
        Float4 s, c;
        sinCosHalfTurn(in, s, c);
        EXPECT_NEAR(std::atan2(s[0], c[0]) / in[0], 1.0, 3e-7) << w;
        EXPECT_NEAR(static_cast<double>(s[0]) * s[0] + static_cast<double>(c[0]) * c[0], 1.0, 4e-7) << w;
    }
}

TEST(VoiceMath, NoteFrequenciesAreEqualTempered) {
    for (int n = 0; n < 128; ++n)
        EXPECT_FLOAT_EQ(noteFrequency(n), static_cast<float>(440.0 * std::pow(2.0, (n - 69) / 12.0))) << n;
    EXPECT_EQ(noteFrequency(69), 440.0f);
}

} // namespace
} // namespace lake
