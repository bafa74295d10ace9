/*
 * Checks the candle effect on its own by feeding it noise, sines or silence one sample at a time
 * and reading both the output and its internal state. A parameter change followed by reset applies
 * at once, while the same change without reset glides in over later samples, and many tests depend
 * on which of the two they use. The mix decides whether the effect is heard, and a drain counter
 * keeps the shimmer running after the mix has reached zero. The drive, its shape function and the
 * glow are also called directly, and the last test compares the two drive implementations sample
 * by sample.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include "engine/fx/candle_fx.h"
#include "engine/params.h"
#include "tests/support/alloc_counter.h"

namespace lake {
namespace {

// The bool result is added up as 0 or 1 by the counters below.
bool subnormal(float x) { return std::fpclassify(x) == FP_SUBNORMAL; }

// Counts subnormal values in the drive and shimmer state. The shimmer's delay line buffers are not
// scanned.
int subnormalStates(const CandleFx& c) {
    int n = subnormal(c.inputPower) + subnormal(c.outputPower) + subnormal(c.mix);
    for (const DriveStage& s : c.stages) {
        n += subnormal(s.low) + subnormal(s.high1) + subnormal(s.high2) + subnormal(s.dc) + subnormal(s.shaped) +
             subnormal(s.mid665) + subnormal(s.mid2350) + subnormal(s.base[0]) + subnormal(s.base[1]);
        for (float h : s.history)
            n += subnormal(h);
    }
    n += subnormal(c.shimmer.follower);
    for (float d : c.shimmer.damped)
        n += subnormal(d);
    return n;
}

// Starts every test with a lit candle already at its full mix of 0.82. Tests that expect 0.48,
// 0.49 or 0.82 rely on the values set here.
class CandleUnit : public ::testing::Test {
protected:
    std::unique_ptr<CandleFx> fx = std::make_unique<CandleFx>();
    Params p{};
    // The fixed seed gives the same noise on every run, and successive draws within a test
    // continue one sequence.
    std::mt19937 rng{11};
    std::uniform_real_distribution<float> noise{-0.4f, 0.4f};

    void SetUp() override {
        fx->setSampleRate(48000.0f);
        fx->shimmer.setSampleRate(48000.0f);
        p[ParamId::FxOn] = 1.0f;
        p[ParamId::FxDrive] = 0.48f;
        p[ParamId::FxY] = 0.49f;
        p[ParamId::FxColor] = 0.54f;
        p[ParamId::FxMix] = 0.82f;
        p[ParamId::FxBypass] = 0.0f;
        // Needed after the parameters are set: it puts the mix straight at 0.82 instead of leaving
        // it to fade in.
        fx->reset(p);
    }
    // With the path flag false the point is ignored and the candle's place comes from the
    // parameters.
    void sample(float& l, float& r) { fx->process(l, r, p, false, PointXY{0.0f, 0.0f}); }
    void feedNoise(int samples) {
        for (int i = 0; i < samples; ++i) {
            float l = noise(rng), r = noise(rng);
            sample(l, r);
        }
    }
};

TEST_F(CandleUnit, OffUnlitOrWithoutMixItLeavesTheSignalUntouched) {
    struct Case {
        float on, bypass, mix;
    };
    // Each row brings the target mix to zero in another way: off, bypassed, both, or lit with no
    // mix.
    const Case cases[] = {{0.0f, 0.0f, 0.82f}, {1.0f, 1.0f, 0.82f}, {0.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        p[ParamId::FxOn] = c.on;
        p[ParamId::FxBypass] = c.bypass;
        p[ParamId::FxMix] = c.mix;
        fx->reset(p);
        EXPECT_EQ(fx->mix, 0.0f);
        bool untouched = true;
        for (int i = 0; i < 24000; ++i) {
            float l = noise(rng), r = noise(rng);
            // process overwrites its arguments, so the input is copied for the comparison.
            float inL = l, inR = r;
            sample(l, r);
            untouched = untouched && l == inL && r == inR;
        }
        EXPECT_TRUE(untouched) << c.on << " " << c.bypass << " " << c.mix;
        EXPECT_EQ(fx->mix, 0.0f);
        // A candle that was never audible has fed the shimmer nothing, so there is no tail to
        // drain.
        EXPECT_EQ(fx->drainLeft, 0);
        EXPECT_EQ(fx->shimmer.hold, 0);
    }
}

TEST_F(CandleUnit, LitItStartsWhereTheCandleStandsAndFadesTheMixIn) {
    // Resetting while off puts the mix at zero, so the next sample counts as a fresh lighting.
    p[ParamId::FxOn] = 0.0f;
    fx->reset(p);
    p[ParamId::FxOn] = 1.0f;
    p[ParamId::FxDrive] = 0.3f;
    p[ParamId::FxY] = 0.2f;
    p[ParamId::FxColor] = 0.7f;
    float l = 0.1f, r = 0.1f;
    sample(l, r);
    // Position and colour jump to their parameters on the first lit sample. Gliding from the old
    // place would sound like a sweep at each lighting.
    EXPECT_EQ(fx->position.x, 0.3f);
    EXPECT_EQ(fx->position.y, 0.2f);
    EXPECT_EQ(fx->colour, 0.7f);
    // One smoothing step at 51 per second: k is about 0.00106, so the mix goes from 0 to about
    // 0.00087.
    const float k = 1.0f - std::exp(-51.0f / 48000.0f);
    EXPECT_FLOAT_EQ(fx->mix, 0.82f * k);
    EXPECT_EQ(fx->drainLeft, fx->drainLength);
    // About 0.2 s later the mix lands exactly on its target.
    feedNoise(12000);
    // Exact equality holds because the smoothing snaps to its target once the gap is tiny; an
    // exponential alone would only approach it. 12000 samples are 0.25 s, enough for that.
    EXPECT_EQ(fx->mix, 0.82f);
}

TEST_F(CandleUnit, UnlitItFadesOutWith51PerSecondThenPassesTheSignal) {
    feedNoise(4800);
    ASSERT_EQ(fx->mix, 0.82f);
    p[ParamId::FxBypass] = 1.0f;
    feedNoise(4800);
    // 4800 samples are 0.1 s, so the mix has fallen by exp(-5.1) to about 0.005.
    EXPECT_NEAR(fx->mix, 0.82f * std::exp(-5.1f), 0.82f * std::exp(-5.1f) * 0.01f);
    int silentAt = -1;
    for (int i = 0; i < 48000 && silentAt < 0; ++i) {
        float l = noise(rng), r = noise(rng);
        sample(l, r);
        if (fx->mix == 0.0f)
            silentAt = 4800 + i;
    }
    // 0.82 exp(-51 t) reaches 0.00003 at t = ln(27333) / 51 = 0.2003 s.
    EXPECT_NEAR(silentAt, 0.2003 * 48000, 30);
    // This half second lies inside the twelve-second drain: the shimmer is still being emptied,
    // yet none of it may reach the output.
    bool untouched = true;
    for (int i = 0; i < 24000; ++i) {
        float l = noise(rng), r = noise(rng);
        float inL = l, inR = r;
        sample(l, r);
        untouched = untouched && l == inL && r == inR;
    }
    EXPECT_TRUE(untouched);
}

TEST_F(CandleUnit, SilentItDrainsTheShimmerForTwelveSecondsAndReplaysNoOldTail) {
    p[ParamId::FxY] = 0.0f; // full shimmer
    fx->reset(p);
    feedNoise(24000);
    p[ParamId::FxMix] = 0.0f;
    // The fade needs about 9600 samples; the limit only keeps a mix that never lands from looping
    // forever.
    for (int i = 0; i < 24000 && fx->mix != 0.0f; ++i) {
        float l = 0.0f, r = 0.0f;
        sample(l, r);
    }
    ASSERT_EQ(fx->mix, 0.0f);
    int left = fx->drainLeft;
    EXPECT_GT(left, 12 * 48000 - 24000);
    // The counter drops by one per sample even though the mix is zero. Stopping one short shows
    // that the clearing belongs to the last step.
    for (int i = 0; i < left - 1; ++i) {
        float l = 0.0f, r = 0.0f;
        sample(l, r);
    }
    EXPECT_EQ(fx->drainLeft, 1);
    float l = 0.0f, r = 0.0f;
    sample(l, r);
    EXPECT_EQ(fx->drainLeft, 0);
    EXPECT_EQ(fx->inputPower, 0.0f);
    EXPECT_EQ(fx->gain, 1.0f);
    EXPECT_EQ(fx->shimmer.hold, 0);

    // Lit again on silence: nothing of the old tail comes back.
    p[ParamId::FxMix] = 0.82f;
    // With FxY still 0 the shimmer is fully open, so anything left in its lines would be heard
    // over the silent input.
    bool silent = true;
    for (int i = 0; i < 48000; ++i) {
        float a = 0.0f, b = 0.0f;
        sample(a, b);
        silent = silent && a == 0.0f && b == 0.0f;
    }
    EXPECT_TRUE(silent);
}

TEST_F(CandleUnit, DriveZeroPassesTheSampleAndResetsTheDrive) {
    for (int i = 0; i < 4800; ++i) {
        float l = noise(rng), r = noise(rng);
        fx->drive(l, r, 0.7f, 0.5f);
    }
    // Makes sure there is drive state to clear, otherwise the zero checks below would prove
    // nothing.
    ASSERT_GT(fx->inputPower, 0.0f);
    // Negative and NaN amounts must be treated like zero. A NaN let through would stay in the
    // filters and the level followers.
    const float amounts[] = {0.0f, -0.3f, std::numeric_limits<float>::quiet_NaN()};
    for (float amount : amounts) {
        float l = 0.25f, r = -0.125f;
        fx->drive(l, r, amount, 0.5f);
        EXPECT_EQ(l, 0.25f);
        EXPECT_EQ(r, -0.125f);
        EXPECT_EQ(fx->inputPower, 0.0f);
        EXPECT_EQ(fx->outputPower, 0.0f);
        EXPECT_EQ(fx->gain, 1.0f);
        EXPECT_EQ(fx->stages[0].low, 0.0f);
        // The last history entry stands for the whole buffer being wiped, on the second channel as
        // well.
        EXPECT_EQ(fx->stages[1].history[15], 0.0f);
    }
}

// Checks the curve parameters for drive d, colour and level a against worked values. The r column
// fits (0.24 + 1.65 d + 2.35 d * d) / o: for d = 0.5 and a = 0.2 that is 1.6525 / 0.36. The hard
// term is 0 at d = 0.72, 0.5 at 0.86 and 1 at 1. The 0.06 in o keeps the divisions finite in
// silence, where hardGain is 0.
TEST_F(CandleUnit, DriveShapeEngagesTheHardTermAboveSeventyTwoPercent) {
    struct Case {
        float d, colour, a;
        float r, s, v, hard, hardDrive, hardGain;
    };
    // o = 1.5 a + 0.06 = 0.36 for a = 0.2, and 0.06 for silence.
    const Case cases[] = {
        {1.0f, 0.0f, 0.2f, 4.24f / 0.36f, 7.95f / 0.36f, 1.0f, 1.0f, 5.85f / 0.36f, 0.56f * 0.36f * 0.2f / 0.218f},
        {1.0f, 1.0f, 0.0f, 4.24f / 0.06f, 1.24f * 7.95f / 0.06f, 1.0f, 1.0f, 5.85f / 0.06f, 0.0f},
        {0.72f, 0.0f, 0.2f, 2.64624f / 0.36f, 3.99089f / 0.36f, 0.748224f, 0.0f, 0.0f, 0.0f},
        {0.86f, -1.0f, 0.2f, 3.39706f / 0.36f, 4.337693f / 0.36f, 0.876856f, 0.5f, 4.725f / 0.36f,
         0.28f * 0.36f * 0.2f / 0.218f},
        {0.5f, 0.0f, 0.2f, 1.6525f / 0.36f, 2.15f / 0.36f, 0.535f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        DriveShape k = driveShape(c.d, c.colour, c.a);
        EXPECT_NEAR(k.r, c.r, 1e-4f * c.r) << c.d;
        EXPECT_NEAR(k.s, c.s, 1e-4f * c.s) << c.d;
        EXPECT_NEAR(k.v, c.v, 1e-4f) << c.d;
        EXPECT_NEAR(k.hard, c.hard, 1e-5f) << c.d;
        // The tolerance scales with the expected value, so rows that expect 0 demand exactly 0.
        EXPECT_NEAR(k.hardDrive, c.hardDrive, 1e-4f * c.hardDrive) << c.d;
        EXPECT_NEAR(k.hardGain, c.hardGain, 1e-5f) << c.d;
    }
}

TEST_F(CandleUnit, DriveAtTheMaximumStaysBoundedAndFinite) {
    p[ParamId::FxDrive] = 1.0f;
    p[ParamId::FxY] = 0.0f;
    p[ParamId::FxColor] = 1.0f;
    p[ParamId::FxMix] = 1.0f;
    fx->reset(p);
    const float amplitudes[] = {0.001f, 0.1f, 1.0f, 4.0f, 30.0f};
    // There is no reset between amplitudes, so the level followers must also cope with the jump
    // from each level to the next.
    for (float amp : amplitudes) {
        float largest = 0.0f;
        bool finite = true;
        for (int i = 0; i < 48000; ++i) {
            float x = amp * std::sin(6.2831853f * 220.0f * static_cast<float>(i) / 48000.0f);
            // Unequal channels of opposite sign, so a mix-up or a sum of the two would show.
            float l = x, r = -0.5f * x;
            sample(l, r);
            // Tracked separately because std::max would pass over a NaN and leave the largest
            // value looking normal.
            finite = finite && std::isfinite(l) && std::isfinite(r);
            largest = std::max(largest, std::max(std::fabs(l), std::fabs(r)));
        }
        EXPECT_TRUE(finite) << amp;
        // The level compensation holds the drive near the input's level (at most
        // +4.5 dB times the low-level make-up); the shimmer adds at most 1/sqrt(2).
        EXPECT_LT(largest, 3.0f * amp + 0.7072f) << amp;
        // Guards against a drive that stays bounded only by muting the signal.
        EXPECT_GT(largest, 0.5f * amp) << amp;
    }
}

TEST_F(CandleUnit, FxYOneKeepsTheShimmerOutAndArmsNoTail) {
    p[ParamId::FxY] = 1.0f;
    // With no drive and no shimmer the wet signal equals the dry one, so the output must match at
    // any mix.
    p[ParamId::FxDrive] = 0.0f;
    fx->reset(p);
    bool untouched = true;
    for (int i = 0; i < 24000; ++i) {
        float l = noise(rng), r = noise(rng);
        float inL = l, inR = r;
        sample(l, r);
        untouched = untouched && l == inL && r == inR;
    }
    EXPECT_TRUE(untouched);
    EXPECT_EQ(fx->drainLeft, 0);
    EXPECT_EQ(fx->shimmer.hold, 0);
    // Shows that the candle was lit throughout, so the match above does not come from the
    // switched-off path.
    EXPECT_EQ(fx->mix, 0.82f);
}

TEST_F(CandleUnit, WithoutDriveTheShimmerStillRings) {
    p[ParamId::FxDrive] = 0.0f;
    p[ParamId::FxY] = 0.1f;
    fx->reset(p);
    feedNoise(24000);
    // The drive was skipped, so the tail measured next comes from the shimmer alone.
    EXPECT_EQ(fx->inputPower, 0.0f);
    // Sums both channels over half a second of silent input, so whatever it collects is tail.
    double tail = 0.0;
    for (int i = 0; i < 24000; ++i) {
        float l = 0.0f, r = 0.0f;
        sample(l, r);
        tail += std::fabs(l) + std::fabs(r);
    }
    EXPECT_GT(tail, 1.0);
}

TEST_F(CandleUnit, AfterTheInputStopsTheOutputEndsInExactZeros) {
    p[ParamId::FxDrive] = 0.95f;
    p[ParamId::FxY] = 0.1f;
    p[ParamId::FxColor] = 0.8f;
    p[ParamId::FxMix] = 1.0f;
    fx->reset(p);
    feedNoise(48000);
    int lastNonZero = -1, subnormals = 0;
    for (int i = 0; i < 14 * 48000; ++i) {
        float l = 0.0f, r = 0.0f;
        sample(l, r);
        if (l != 0.0f || r != 0.0f)
            lastNonZero = i;
        subnormals += subnormal(l) + subnormal(r);
        // Scanning the whole state is costly, so it is done every 0.1 s, while the output is
        // checked at every sample.
        if (i % 4800 == 0)
            subnormals += subnormalStates(*fx);
    }
    // The drive's slowest state (14 Hz) flushes within half a second; the shimmer's 11 s
    // hold after its last non-zero input ends the tail.
    EXPECT_GT(lastNonZero, 11 * 48000);
    EXPECT_LT(lastNonZero, 12 * 48000);
    EXPECT_EQ(subnormals, 0);
    // Looks once more after the tail, since values that died between scans must have ended at zero
    // too.
    EXPECT_EQ(subnormalStates(*fx), 0);
    EXPECT_EQ(fx->stages[0].low, 0.0f);
    EXPECT_EQ(fx->stages[1].dc, 0.0f);
    EXPECT_EQ(fx->stages[1].shaped, 0.0f);
    EXPECT_EQ(fx->inputPower, 0.0f);
}

TEST_F(CandleUnit, APathMovesTheCandleInsteadOfItsParameters) {
    p[ParamId::FxOn] = 0.0f;
    fx->reset(p);
    p[ParamId::FxOn] = 1.0f;
    float l = 0.0f, r = 0.0f;
    // On the first lit sample the candle jumps to the path's point, just as it does to its
    // parameters without a path.
    fx->process(l, r, p, true, PointXY{0.9f, 0.05f});
    EXPECT_EQ(fx->position.x, 0.9f);
    EXPECT_EQ(fx->position.y, 0.05f);
    // While lit it glides to a new point, and one second is ample for the smoothing to land on it
    // exactly.
    for (int i = 0; i < 48000; ++i)
        fx->process(l, r, p, true, PointXY{0.2f, 0.6f});
    EXPECT_EQ(fx->position.x, 0.2f);
    EXPECT_EQ(fx->position.y, 0.6f);
    // Once the path flag is off the same point is ignored, and the candle glides back to FxDrive
    // and FxY.
    for (int i = 0; i < 48000; ++i)
        fx->process(l, r, p, false, PointXY{0.2f, 0.6f});
    EXPECT_EQ(fx->position.x, 0.48f);
    EXPECT_EQ(fx->position.y, 0.49f);
}

TEST_F(CandleUnit, GlowFollowsTheMeterAndGoesOutWithTheCandle) {
    fx->meter = 0.1f; // sqrt(0.9)
    // The glow rises by 0.29 of its distance to the target: from 0 towards 0.949 it reaches about
    // 0.275.
    EXPECT_FLOAT_EQ(fx->updateGlow(p), 0.29f * std::sqrt(0.9f));
    // Each update consumes the meter, so the next one sees only the peaks that came after it.
    EXPECT_EQ(fx->meter, 0.0f);
    float before = fx->glow;
    // With nothing metered the glow loses 5.2 % per update, falling more slowly than it rises:
    // 0.275 becomes about 0.261.
    EXPECT_FLOAT_EQ(fx->updateGlow(p), before * (1.0f - 0.052f));
    fx->meter = 5.0f; // clamped to 1
    float g = fx->glow;
    EXPECT_FLOAT_EQ(fx->updateGlow(p), g + 0.29f * (1.0f - g));

    struct Case {
        int index;
        float value;
    };
    const Case off[] = {{ParamId::FxOn, 0.0f}, {ParamId::FxBypass, 1.0f}, {ParamId::FxMix, 0.0f}};
    for (const Case& c : off) {
        // Works on a copy so that p stays lit for the last check.
        Params q = p;
        q[c.index] = c.value;
        fx->meter = 0.5f;
        fx->glow = 0.8f;
        EXPECT_EQ(fx->updateGlow(q), 0.0f) << c.index;
        EXPECT_EQ(fx->glow, 0.0f);
        // The meter is emptied even while unlit, so old peaks cannot flash up when the candle is
        // lit again.
        EXPECT_EQ(fx->meter, 0.0f);
    }
    // A glow that has all but died goes out.
    fx->glow = 0.0000105f;
    EXPECT_EQ(fx->updateGlow(p), 0.0f);
}

TEST_F(CandleUnit, ResetTakesTheParametersAtOnce) {
    // Fills the drive, shimmer and drain state first, so the zeros below can only come from reset.
    feedNoise(24000);
    p[ParamId::FxDrive] = 0.1f;
    p[ParamId::FxY] = 0.9f;
    p[ParamId::FxColor] = 0.2f;
    p[ParamId::FxMix] = 0.4f;
    fx->meter = 0.3f;
    fx->reset(p);
    EXPECT_EQ(fx->position.x, 0.1f);
    EXPECT_EQ(fx->position.y, 0.9f);
    EXPECT_EQ(fx->colour, 0.2f);
    EXPECT_EQ(fx->mix, 0.4f);
    EXPECT_EQ(fx->drainLeft, 0);
    EXPECT_EQ(fx->inputPower, 0.0f);
    EXPECT_EQ(fx->shimmer.hold, 0);
    EXPECT_EQ(fx->shimmer.damped[0], 0.0f);
    EXPECT_EQ(fx->meter, 0.0f);
    // Reset respects the bypass: the mix starts at 0 although FxMix is still 0.4.
    p[ParamId::FxBypass] = 1.0f;
    fx->reset(p);
    EXPECT_EQ(fx->mix, 0.0f);
}

TEST_F(CandleUnit, RateSetsTheSmoothingAndDrainLength) {
    const float rates[] = {8000.0f, 44100.0f, 96000.0f};
    for (float rate : rates) {
        fx->setSampleRate(rate);
        // The step depends on the rate so that a fade lasts equally long in seconds: about 0.0064
        // per sample at 8000 Hz and 0.00053 at 96000 Hz.
        EXPECT_FLOAT_EQ(fx->smoothing, 1.0f - std::exp(-51.0f / rate));
        EXPECT_EQ(fx->drainLength, static_cast<int>(12.0f * rate));
        EXPECT_FLOAT_EQ(fx->coef.c215, 1.0f - std::exp(-6.2831853f * 215.0f / rate));
        EXPECT_EQ(fx->gain, 1.0f);
    }
}

TEST_F(CandleUnit, ProcessAllocatesNothing) {
    p[ParamId::FxDrive] = 0.9f;
    p[ParamId::FxY] = 0.2f;
    test::AllocationScope scope;
    feedNoise(20000);
    p[ParamId::FxBypass] = 1.0f;
    // Longer than the fade of about 9600 samples, so the lit path, the fade and the silent drain
    // are all covered.
    feedNoise(20000);
    EXPECT_EQ(scope.count(), 0u);
}


// The AVX2 pass over both channels must give the samples and states of the one-channel
// path to the bit: soft and hard drive, every colour end, loud and quiet input.
TEST(CandleDriveKernels, BothChannelsInOneAvx2PassMatchTheOneChannelPathToTheBit) {
    // Turning the AVX2 path on is asserted below, which cannot succeed on a processor without it.
    if (!driveAvx2Available())
        GTEST_SKIP() << "no AVX2 on this processor";
    struct Case {
        float amount, colour, level;
    };
    // Amounts on both sides of 0.72 cover drive with and without the hard term.
    const Case cases[] = {{0.3f, 0.0f, 0.4f}, {0.7f, 0.54f, 1.5f}, {0.72f, 1.0f, 0.02f},
                          {0.9f, 0.25f, 0.8f}, {1.0f, 1.0f, 3.0f}};
    const bool before = driveAvx2Available();
    for (const Case& c : cases) {
        // Two effects with equal settings and input, each keeping its own state, so a difference
        // in one sample would carry into later ones.
        auto sse = std::make_unique<CandleFx>();
        auto avx = std::make_unique<CandleFx>();
        sse->setSampleRate(48000.0f);
        avx->setSampleRate(48000.0f);
        std::mt19937 rng{5};
        std::uniform_real_distribution<float> noise{-c.level, c.level};
        for (int i = 0; i < 6000; ++i) {
            // The right channel alternates between 350 samples of noise and 350 of silence, which
            // gives the two lanes different levels and catches values leaking across.
            const float inL = noise(rng), inR = i % 700 < 350 ? noise(rng) : 0.0f;
            float aL = inL, aR = inR, bL = inL, bR = inR;
            // The switch is not tied to an effect, so it has to be set before each call. Taking
            // turns per sample lets a failure name the first sample that differs.
            ASSERT_TRUE(setDriveAvx2(false));
            sse->drive(aL, aR, c.amount, c.colour);
            ASSERT_TRUE(setDriveAvx2(true));
            avx->drive(bL, bR, c.amount, c.colour);
            ASSERT_EQ(aL, bL) << "amount " << c.amount << " sample " << i;
            ASSERT_EQ(aR, bR) << "amount " << c.amount << " sample " << i;
        }
        // Equal output could still hide a state that has drifted, so the filter memory of both
        // channels is compared as well.
        for (int s = 0; s < 2; ++s) {
            EXPECT_EQ(sse->stages[s].dc, avx->stages[s].dc);
            EXPECT_EQ(sse->stages[s].shaped, avx->stages[s].shaped);
            for (int h = 0; h < 16; ++h)
                EXPECT_EQ(sse->stages[s].history[h], avx->stages[s].history[h]);
        }
        EXPECT_EQ(sse->gain, avx->gain);
    }
    // The switch outlives this test, so it is put back for those that run after it.
    setDriveAvx2(before);
}

} // namespace
} // namespace lake
