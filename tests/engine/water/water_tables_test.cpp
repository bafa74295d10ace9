// The wavetable bank, the table selection and read, the preview, the filter and the water
// layers' fades.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "engine/water/water_layers.h"
#include "engine/water/water_tables.h"

namespace lake {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Amplitude of harmonic n in a 1024-entry cycle table (a sine of amplitude 1 gives 1).
double harmonic(const float* t, int n) {
    std::complex<double> s(0.0, 0.0);
    for (int j = 0; j < 1024; ++j)
        s += std::polar(static_cast<double>(t[j]), -2.0 * kPi * n * j / 1024.0);
    return 2.0 * std::abs(s) / 1024.0;
}

double rmsOf(const float* t) {
    double s = 0.0;
    for (int j = 0; j < 1024; ++j)
        s += static_cast<double>(t[j]) * t[j];
    return std::sqrt(s / 1024.0);
}

TEST(WaterTables, EveryTableIsNormalisedAndWrapsAround) {
    const WaterTables& w = waterTables();
    EXPECT_EQ(sizeof(w.sine) + sizeof(w.bank), 1480100u);
    EXPECT_EQ(w.sine[0], 0.0f);
    EXPECT_EQ(w.sine[1024], 0.0f);
    EXPECT_NEAR(w.sine[256], 1.0f, 1e-7f);
    EXPECT_EQ(w.sine[100], std::sin(100.0f * 6.2831855f * (1.0f / 1024.0f)));
    for (int water = 1; water <= 5; ++water)
        for (int k = 0; k < 9; ++k)
            for (int h = 0; h < 8; ++h) {
                const float* t = w.table(water, k, h);
                ASSERT_EQ(t[1024], t[0]) << water << " " << k << " " << h;
                ASSERT_NEAR(rmsOf(t), 0.62, 1e-4) << water << " " << k << " " << h;
            }
}

TEST(WaterTables, OctaveTableHHoldsPartialsUpToTwoToTheH) {
    const WaterTables& w = waterTables();
    for (int water = 1; water <= 5; ++water)
        for (int h = 0; h < 7; ++h) {
            const float* t = w.table(water, 4, h);
            const int top = 1 << h;
            double above = 0.0;
            for (int n = top + 1; n <= 2 * top && n < 512; ++n)
                above = std::max(above, harmonic(t, n));
            EXPECT_LT(above, 1e-5) << water << " " << h;
            EXPECT_GT(harmonic(t, 1), 0.1) << water << " " << h;
        }
}

TEST(WaterTables, IceMovesFromTheOctaveToTheTwelfth) {
    const WaterTables& w = waterTables();
    // Table 0: a pure sine at RMS 0.62.
    const float* pure = w.table(3, 0, 0);
    EXPECT_NEAR(harmonic(pure, 1), 0.62 * std::sqrt(2.0), 1e-5);
    EXPECT_LT(harmonic(pure, 2) + harmonic(pure, 3), 1e-6);
    // Frame 0, table 1: the octave at 0.39 of the fundamental.
    const float* octave = w.table(3, 0, 1);
    EXPECT_NEAR(harmonic(octave, 2) / harmonic(octave, 1), 0.39, 1e-4);
    // Frame 8 from table 2 on: the twelfth at 0.31, no octave.
    const float* twelfth = w.table(3, 8, 2);
    EXPECT_NEAR(harmonic(twelfth, 3) / harmonic(twelfth, 1), 0.31, 1e-4);
    EXPECT_LT(harmonic(twelfth, 2), 1e-5);
    // Frame 4 (e = 0.5) has both, halfway.
    const float* half = w.table(3, 4, 3);
    EXPECT_NEAR(harmonic(half, 2) / harmonic(half, 1), 0.195, 1e-4);
    EXPECT_NEAR(harmonic(half, 3) / harmonic(half, 1), 0.155, 1e-4);
}

TEST(WaterTables, SelectionFollowsMorphAndPitch) {
    const WaterTables& w = waterTables();
    // Frame and octave of a table pointer of water 2.
    auto frameOf = [&](const float* t) { return static_cast<int>((t - w.table(2, 0, 0)) / (8 * 1025)); };
    auto octaveOf = [&](const float* t) { return static_cast<int>((t - w.table(2, 0, 0)) / 1025 % 8); };
    struct Case {
        float morph, cycles;
        int k, lo, hi;
        float morphFraction, octaveFraction;
    };
    const Case cases[] = {
        {1.0f, 0.445f, 7, 0, 0, 1.0f, 0.0f},       // morph 1: frame 8 alone
        {0.0f, 0.445f, 0, 0, 0, 0.0f, 0.0f},       // morph 0: frame 0 alone
        {-0.5f, 0.445f, 0, 0, 0, 0.0f, 0.0f},      // below 0 counts as 0
        {0.5f, 0.9f, 4, 0, 0, 0.0f, 0.0f},         // at or above 0.445: the fundamental only
        {0.5f, 1e-7f, 4, 6, 7, 0.0f, 1.0f},        // counts as 1e-6: table 7 alone
        {0.3f, 0.445f / 8.0f, 2, 2, 3, 0.4f, 0.0f}, // L = 3: table 2 alone
        {0.3f, 0.445f / 11.3137085f, 2, 2, 3, 0.4f, 0.5f}, // L = 3.5: halfway to table 3
        {0.3f, 0.445f / 1.5f, 2, 0, 0, 0.4f, 0.5849625f},  // L = 0.58: tables 0 and 0
    };
    for (const Case& c : cases) {
        TableCursor t;
        w.select(t, 2, c.morph, c.cycles);
        EXPECT_EQ(frameOf(t.t0), c.k) << c.morph << " " << c.cycles;
        EXPECT_EQ(frameOf(t.t1), c.k + 1);
        EXPECT_EQ(octaveOf(t.t0), c.lo) << c.morph << " " << c.cycles;
        EXPECT_EQ(octaveOf(t.t1), c.lo);
        EXPECT_EQ(octaveOf(t.t2), c.hi) << c.morph << " " << c.cycles;
        EXPECT_EQ(frameOf(t.t3), c.k + 1);
        EXPECT_NEAR(t.morphFraction, c.morphFraction, 1e-5f) << c.morph << " " << c.cycles;
        EXPECT_NEAR(t.octaveFraction, c.octaveFraction, 1e-5f) << c.morph << " " << c.cycles;
    }
}

TEST(WaterTables, ReadInterpolatesIntoTheRepeatedEntry) {
    const WaterTables& w = waterTables();
    TableCursor t;
    w.select(t, 5, 0.0f, 0.445f);
    const float* a = w.table(5, 0, 0);
    // Phase 0.9999: entries 1023 and 1024 (= entry 0).
    const float x = 0.9999f * 1024.0f;
    const float f = x - 1023.0f;
    EXPECT_FLOAT_EQ(t.read(0.9999f), a[1023] + f * (a[0] - a[1023]));
    EXPECT_EQ(t.read(0.0f), a[0]);
    EXPECT_FLOAT_EQ(t.read(0.5f), a[512]);
}

TEST(WaterTables, PreviewStaysInsideTheUnitRange) {
    EXPECT_EQ(waterPreviewSample(0, 0.1f, 0.3f), waterPreviewSample(0, 0.9f, 0.3f));
    EXPECT_NEAR(waterPreviewSample(0, 0.5f, 0.25f), 0.74f * 1.0f + 0.23f * std::sin(18.849556f * 0.25f), 1e-5f);
    for (int water = 1; water <= 5; ++water)
        for (float morph : {0.0f, 0.37f, 1.0f})
            for (int i = -40; i < 200; ++i) {
                float v = waterPreviewSample(water, morph, 0.0137f * i);
                ASSERT_GT(v, -1.0f);
                ASSERT_LT(v, 1.0f);
            }
    // Any phase reads its fraction: 2.25 and 0.25 are the same point.
    EXPECT_EQ(waterPreviewSample(3, 0.5f, 2.25f), waterPreviewSample(3, 0.5f, 0.25f));
}

TEST(WaterTables, SvfPassesDcAndPeaksAtItsCutoff) {
    Svf f;
    f.setCoefficients(1000.0f, 48000.0f, 0.7f);
    EXPECT_FLOAT_EQ(f.k, 1.0f / 0.7f);
    float y = 0.0f;
    for (int i = 0; i < 20000; ++i)
        y = f.process(1.0f, false);
    EXPECT_NEAR(y, 1.0f, 1e-4f); // low-pass gain 1 at DC

    // The band-pass output peaks at the cut-off with a gain of Q, and falls away from it.
    auto bandGain = [](float hz) {
        Svf b;
        b.setCoefficients(2000.0f, 48000.0f, 3.0f);
        double peak = 0.0;
        for (int i = 0; i < 48000; ++i) {
            float out = b.process(std::sin(2.0f * 3.14159265f * hz * i / 48000.0f), true);
            if (i > 24000)
                peak = std::max(peak, static_cast<double>(std::fabs(out)));
        }
        return peak;
    };
    EXPECT_NEAR(bandGain(2000.0f), 3.0, 0.03);
    EXPECT_LT(bandGain(200.0f), 0.04 * 3.0);
    EXPECT_LT(bandGain(20000.0f), 0.04 * 3.0);
    // Cut-offs past 0.39 of the rate are held there; below 5e-5 of it the filter stays open a little.
    Svf hi, top;
    hi.setCoefficients(30000.0f, 48000.0f, 1.0f);
    top.setCoefficients(0.39f * 48000.0f, 48000.0f, 1.0f);
    EXPECT_EQ(hi.a1, top.a1);
    Svf lo;
    lo.setCoefficients(1.0f, 48000.0f, 1.0f);
    EXPECT_NEAR(lo.a2, std::tan(0.00015707963f) * lo.a1, 1e-9f);
}

class Layers : public ::testing::Test {
protected:
    WaterLayers layers;
    float configure(int water, float depth, float frequency, float amplitude = 0.1f) {
        return layers.configure(water, depth, 0.5f, 0.5f, frequency, 48000.0f, 48, 0.5f, 0.2f, 0.0f, 0.0f, 0.0f,
                                0.0f, 0.8f, false, amplitude);
    }
};

TEST_F(Layers, LakeOrDepthZeroKeepsEveryLayerAtRest) {
    EXPECT_EQ(configure(0, 0.9f, 220.0f), 1.0f);
    EXPECT_EQ(layers.anyActive, 0);
    for (const WaterLayer& l : layers.layers)
        EXPECT_EQ(l.level, 0.0f);
    EXPECT_EQ(configure(3, 0.0f, 220.0f), 1.0f);
    EXPECT_EQ(layers.anyActive, 0);
}

TEST_F(Layers, TheFirstTickJumpsAndLaterTicksFade) {
    // The first configure jumps to the equal-power balance.
    const float lake = configure(1, 0.6f, 220.0f);
    EXPECT_NEAR(lake, std::cos(3.14159265f / 2.0f * 0.6f), 1e-6f);
    EXPECT_NEAR(layers.layers[0].level, std::sin(3.14159265f / 2.0f * 0.6f), 1e-6f);
    EXPECT_EQ(layers.anyActive, 1);
    EXPECT_EQ(layers.first, 0);
    const float gain = layers.layers[0].gainStep * 48.0f;
    EXPECT_GT(gain, 0.0f);

    // To LAKE: the DEEP SEA layer fades at 37 per second and is cleared below 1e-5.
    int ticks = 0;
    while (layers.anyActive && ticks < 2000) {
        configure(0, 0.6f, 220.0f);
        for (int i = 0; i < 48; ++i) {
            float m = 0.0f, s = 0.0f;
            if (layers.anyActive)
                layers.process(m, s);
        }
        ++ticks;
    }
    // level x (1 - 37 / 1000)^n < 1e-5: about 300 ticks.
    EXPECT_GT(ticks, 250);
    EXPECT_LT(ticks, 360);
    EXPECT_EQ(layers.layers[0].phaseB, 0.13f); // cleared back to its rest phases
    EXPECT_EQ(layers.layers[0].gain, 0.0f);
    for (int i = 0; i < 400; ++i)
        configure(0, 0.6f, 220.0f);
    EXPECT_EQ(layers.lakeGain, 1.0f);
}

TEST_F(Layers, NotesOutsideTheRangeGetNoLayerGain) {
    for (float f : {8.0f, 0.465f * 48000.0f}) {
        layers.rest();
        configure(4, 0.9f, f);
        EXPECT_EQ(layers.anyActive, 1) << f;
        EXPECT_EQ(layers.layers[3].gainStep, 0.0f) << f;
    }
    layers.rest();
    configure(4, 0.9f, 30.0f);
    EXPECT_GT(layers.layers[3].gainStep, 0.0f);
}

TEST_F(Layers, EveryWaterStaysBoundedOverManyTicks) {
    for (int water = 1; water <= 5; ++water) {
        layers.rest();
        double peak = 0.0;
        for (int tick = 0; tick < 500; ++tick) {
            configure(water, 1.0f, 55.0f * (1 + tick % 40), 0.2f);
            for (int i = 0; i < 48; ++i) {
                float m = 0.0f, s = 0.0f;
                layers.process(m, s);
                ASSERT_TRUE(std::isfinite(m) && std::isfinite(s)) << water;
                peak = std::max(peak, static_cast<double>(std::fabs(m)));
            }
        }
        EXPECT_GT(peak, 0.01) << water;
        EXPECT_LT(peak, 2.0) << water;
    }
}

} // namespace
} // namespace lake
