/*
 * Checks the six built-in tapes from their plain fields through loudness to single sample and
 * wavetable values, the last two against independently evaluated references. The tests read the
 * one array that builtinTapes() returns and never write to it, so they can run in any order. A
 * tape's index also selects its label, its expected fields and its reference recipe, so these
 * orders must stay in step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/engine.h"
#include "engine/engine_core.h"
#include "engine/radio/tape.h"
#include "tests/engine/radio/tape_reference.h"

namespace lake {
namespace {

const char* const kNames[6] = {"BRASS", "VOWEL", "WIRE", "SHORTWAVE", "WOOD", "RAIN"};

TEST(BuiltinTapes, LengthsKindsAndPitches) {
    struct Expect {
        int kind;
        float pitch;
    };
    // Compared with EXPECT_EQ, so each pitch must match to the last bit of the float.
    const Expect expect[6] = {{0, 293.664794921875f}, {1, 220.0f}, {2, 110.0f},
                              {3, 220.0f},            {0, 196.0f}, {3, 220.0f}};
    const Tape* tapes = builtinTapes();
    for (int s = 0; s < 6; ++s) {
        SCOPED_TRACE(kNames[s]);
        const Tape& t = tapes[s];
        EXPECT_EQ(t.samples.size(), 144000u);
        EXPECT_EQ(t.kind, expect[s].kind);
        EXPECT_EQ(t.basePitch, expect[s].pitch);
        EXPECT_FALSE(t.custom);
        EXPECT_TRUE(t.name.empty());
        for (const auto& level : t.levels)
            EXPECT_TRUE(level.empty());
        EXPECT_EQ(t.samples.front(), 0.0f); // the envelope starts at 0
        EXPECT_GT(t.gain, 0.0f);
    }
}

TEST(BuiltinTapes, BuiltOncePerProcessAndSharedByEngines) {
    const Tape* first = builtinTapes();
    EXPECT_EQ(builtinTapes(), first);
    auto a = std::make_unique<Engine>();
    auto b = std::make_unique<Engine>();
    // Comparing addresses shows that both engines point at the one array instead of holding
    // copies.
    EXPECT_EQ(a->core->radio.builtins, first);
    EXPECT_EQ(b->core->radio.builtins, first);
}

// Peak 0.89 or rms 0.235, whichever is reached first, the other below.
TEST(BuiltinTapes, ShareTheLoudnessRule) {
    const Tape* tapes = builtinTapes();
    for (int s = 0; s < 6; ++s) {
        SCOPED_TRACE(kNames[s]);
        double peak = 0.0, sum = 0.0;
        for (float v : tapes[s].samples) {
            peak = std::max(peak, std::fabs(static_cast<double>(v)));
            sum += static_cast<double>(v) * v;
        }
        const double rms = std::sqrt(sum / 144000.0);
        EXPECT_LE(peak, 0.89 * (1 + 1e-6));
        EXPECT_LE(rms, 0.235 * (1 + 1e-6));
        // The ratio of peak to rms decides which limit binds; the two meet at 0.89 / 0.235, about
        // 3.79. A tape with ratio 5 stops at peak 0.89 with rms 0.178, one with ratio 2 at rms
        // 0.235 with peak 0.47.
        const bool peakReached = std::fabs(peak - 0.89) < 0.89 * 1e-6;
        const bool rmsReached = std::fabs(rms - 0.235) < 0.235 * 1e-6;
        EXPECT_TRUE(peakReached || rmsReached) << "peak " << peak << " rms " << rms;
    }
}

// The fast synthesis gives the recipes' samples within single-precision rounding.
TEST(BuiltinTapes, MatchTheRecipesWrittenDirectly) {
    const Tape* tapes = builtinTapes();
    for (int s = 0; s < 6; ++s) {
        SCOPED_TRACE(kNames[s]);
        const Tape& t = tapes[s];
        const auto ref = test::referenceBuiltin(s, 53);
        // An empty reference would leave worst at 0 and let the test pass without comparing
        // anything.
        ASSERT_FALSE(ref.empty());
        double worst = 0.0;
        int worstIndex = -1;
        for (const auto& r : ref) {
            // The reference value comes before loudness scaling, so the tape's own gain is applied
            // here.
            const double expected = r.value * t.gain;
            const double got = t.samples[static_cast<std::size_t>(r.index)];
            const double err = std::fabs(got - expected);
            if (err > worst) {
                worst = err;
                worstIndex = r.index;
            }
        }
        // Below 1.0 one rounding to float is off by at most about 3e-8, so two stay near 6e-8.
        EXPECT_LT(worst, 1e-7) << "at sample " << worstIndex; // two float roundings
    }
}

// Frame placement, window, amplitudes, shared norm and bands against the direct sums.
TEST(BuiltinTapes, WavetablesMatchTheDirectAnalysis) {
    const Tape* tapes = builtinTapes();
    struct Case {
        int source;
        int frame;
    };
    const Case cases[] = {{0, 0}, {0, 31}, {1, 0}, {1, 31}, {2, 13}, {3, 22}, {4, 7}, {5, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << kNames[c.source] << " frame " << c.frame);
        const Tape& t = tapes[c.source];
        double amp[40];
        test::referenceAmplitudes(t, c.frame, amp);
        for (int b = 0; b < 4; ++b)
            for (int q = 0; q <= 1024; q += 31) {
                // Steps of 31 end at entry 1023, so the closing entry 1024 is left to
                // TablesCloseTheirCycle.
                const double expected = test::referenceTableValue(amp, b, q);
                // The tolerance is absolute up to magnitude 1 and relative above it: an expected
                // 3.0 allows 6e-6.
                ASSERT_NEAR(t.wavetables[b][c.frame][q], expected, 2e-6 * std::max(1.0, std::fabs(expected)))
                    << "band " << b << " entry " << q;
            }
    }
}

// With entry 1024 equal to entry 0, interpolating onward from entry 1023 needs no index wrap.
TEST(BuiltinTapes, TablesCloseTheirCycle) {
    const Tape* tapes = builtinTapes();
    for (int s = 0; s < 6; ++s)
        for (int b = 0; b < 4; ++b)
            for (int f = 0; f < 32; ++f)
                ASSERT_EQ(tapes[s].wavetables[b][f][1024], tapes[s].wavetables[b][f][0]) << s << " " << b << " " << f;
}

} // namespace
} // namespace lake
