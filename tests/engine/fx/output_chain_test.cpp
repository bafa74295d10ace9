#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_core.h"
#include "engine/fx/output_chain.h"
#include "engine/presets.h"
#include "tests/support/audio_measure.h"

namespace lake {
namespace {

// The chain with every effect off: Level 1, Space 0, no candle, no echo.
class OutputChain : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    EngineCore& core = *engine->core;
    Params p{};

    void SetUp() override {
        engine->params[ParamId::Level] = 1.0f;
        engine->params[ParamId::Space] = 0.0f;
        engine->params[ParamId::FxOn] = 0.0f;
        engine->params[ParamId::EchoOn] = 0.0f;
        engine->params[ParamId::Bypass] = 0.0f;
        engine->params[ParamId::Expression] = 1.0f;
        engine->reset();
        p = engine->params;
    }
    std::vector<float> run(float input, int len, float blend = 0.0f) {
        std::vector<float> l(static_cast<std::size_t>(len), input), r(static_cast<std::size_t>(len), input);
        renderOutput(core, l.data(), r.data(), len, p, p, blend);
        return l;
    }
};

TEST_F(OutputChain, DryVoiceSumLeavesThroughGainAndSoftClip) {
    std::vector<float> out = run(0.2f, 64);
    // G = 2.1, dry = 1, wet = 0: 0.964 x 0.42 / sqrt(1.1764).
    for (float v : out)
        EXPECT_NEAR(v, 0.3733f, 1e-4f);
    EXPECT_NEAR(core.meterLeft, 0.3733f, 1e-4f);
    EXPECT_NEAR(core.meterRight, 0.3733f, 1e-4f);
}

TEST_F(OutputChain, TheSoftClipNeverReachesItsCeiling) {
    for (float y : {1.0f, 10.0f, 1e3f, 1e6f, 1e12f, 1e20f, 3e38f}) {
        EXPECT_LT(std::fabs(softClip(y)), 0.964f) << y;
        EXPECT_LT(std::fabs(softClip(-y)), 0.964f) << y;
        EXPECT_GT(std::fabs(softClip(y)), 0.68f) << y; // never collapses to silence
    }
    EXPECT_GT(softClip(1e20f), 0.9639f);
    EXPECT_LT(softClip(std::numeric_limits<float>::infinity()), 0.964f);
    EXPECT_EQ(softClip(0.0f), 0.0f);
    for (float in : {5.0f, 1e8f, -1e30f}) {
        std::vector<float> out = run(in, 256);
        for (float v : out) {
            ASSERT_LT(std::fabs(v), 0.964f) << in;
            ASSERT_GT(std::fabs(v), 0.9f) << in;
        }
    }
}

TEST_F(OutputChain, BypassGlidesTheLevelToSilence) {
    p[ParamId::Bypass] = 1.0f;
    std::vector<float> out = run(0.2f, 48 * 50); // 50 ms
    EXPECT_GT(out[0], 0.36f);                   // starts at full level
    EXPECT_LT(std::fabs(out.back()), 1e-3f);     // ~exp(-7) later
    EXPECT_LT(out[48 * 10], out[48 * 2]);
    out = run(0.2f, 48 * 200);
    EXPECT_EQ(out.back(), 0.0f);
    EXPECT_EQ(core.levelState, 0.0f);
}

TEST_F(OutputChain, ExpressionScalesAndSettlesExactly) {
    p[ParamId::Expression] = 0.5f;
    run(0.1f, 48000);
    // Within float resolution of the smoother (its step stalls ~2e-5 short of the target).
    EXPECT_NEAR(core.expressionGain, 0.5f, 1e-4f);
    p[ParamId::Expression] = 0.01f;
    run(0.1f, 48000);
    EXPECT_EQ(core.expressionGain, 0.01f); // near small targets the 2e-6 snap catches it
    p[ParamId::Expression] = 0.5f;
    core.expressionGain = 0.5f;
    std::vector<float> out = run(0.2f, 16);
    EXPECT_NEAR(out[0], 0.964f * 0.21f / std::sqrt(0.21f * 0.21f + 1.0f), 1e-5f);
}

TEST_F(OutputChain, TailsFadeTheCutVoiceOut) {
    core.tailLeft = 0.3f;
    std::vector<float> l(480, 0.0f), r(480, 0.0f);
    renderOutput(core, l.data(), r.data(), 480, p, p, 0.0f);
    EXPECT_GT(l[0], 0.5f);
    EXPECT_EQ(r[0], 0.0f);
    EXPECT_LT(l[479], 0.05f * l[0]); // 2.3 ms time constant, 10 ms later
    std::vector<float> more(48000, 0.0f), other(48000, 0.0f);
    renderOutput(core, more.data(), other.data(), 48000, p, p, 0.0f);
    EXPECT_EQ(core.tailLeft, 0.0f);
}

TEST_F(OutputChain, SpaceAddsARoomAndDecaysToExactSilence) {
    p[ParamId::Space] = 0.8f;
    core.spaceState = 0.8f;
    std::vector<float> burst = run(0.3f, 4800);
    // Impulse response: after the burst the reverb keeps sounding.
    std::vector<float> tail = run(0.0f, 9600);
    EXPECT_GT(std::fabs(tail[4800]), 1e-4f);
    // Then exact silence: states flushed, output exactly 0.
    int silentFrom = -1;
    for (int block = 0; block < 2000 && silentFrom < 0; ++block) {
        std::vector<float> out = run(0.0f, 4800);
        bool silent = true;
        for (float v : out)
            silent = silent && v == 0.0f;
        if (silent)
            silentFrom = block;
    }
    ASSERT_GE(silentFrom, 0);
    EXPECT_EQ(core.meterLeft, 0.0f); // the meters do not creep toward denormals either
}

TEST_F(OutputChain, SpaceTargetAndBlendFollowTheirRules) {
    // Space 1 with the full pull: clamp(1.13 + 0.32) = 1.
    p[ParamId::Space] = 1.0f;
    core.meanPullDepth = 1.0f;
    run(0.0f, 48000);
    EXPECT_NEAR(core.spaceState, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(spaceBlendTarget(0.95f), 0.5f);
    EXPECT_EQ(spaceBlendTarget(0.9f), 0.0f);
    EXPECT_EQ(spaceBlendTarget(1.0f), 1.0f);
    run(0.0f, 48000, 0.5f);
    EXPECT_EQ(core.spaceBlend, 0.5f); // set exactly once within 1e-5
}

TEST_F(OutputChain, AWholeEngineStaysBelowTheCeilingAndFallsSilent) {
    // Sixteen loud notes with drops, SPACE and Level at their maximum.
    engine->params[ParamId::Level] = 1.0f;
    engine->params[ParamId::Space] = 1.0f;
    engine->params[ParamId::Spray] = 1.0f;
    engine->params[ParamId::Drops] = 1.0f;
    engine->params[ParamId::EchoOn] = 1.0f;
    engine->params[ParamId::FxOn] = 1.0f;
    for (int n = 0; n < 16; ++n)
        engine->noteOn(36 + 3 * n, 1.0f, n, 0);
    std::vector<float> l(512), r(512);
    float peak = 0.0f;
    for (int b = 0; b < 400; ++b) {
        engine->process(l.data(), r.data(), 512);
        for (int i = 0; i < 512; ++i)
            peak = std::fmax(peak, std::fmax(std::fabs(l[i]), std::fabs(r[i])));
    }
    EXPECT_GT(peak, 0.1f);
    EXPECT_LT(peak, 0.964f);
    for (int n = 0; n < 16; ++n)
        engine->noteOff(36 + 3 * n, n, 0);
    engine->params[ParamId::EchoOn] = 0.0f;
    engine->params[ParamId::FxOn] = 0.0f;
    bool silent = false;
    for (int b = 0; b < 94 * 240 && !silent; ++b) { // up to four minutes
        engine->process(l.data(), r.data(), 512);
        silent = true;
        for (int i = 0; i < 512; ++i)
            silent = silent && l[i] == 0.0f && r[i] == 0.0f;
    }
    EXPECT_TRUE(silent);
}

// The meters follow each output's magnitude at once and fall by the meter coefficient a
// sample, flushed below 1e-19; a NaN sample is passed over, and the other channel keeps
// its own meter.
TEST_F(OutputChain, MetersHoldPeaksDecayAndPassOverNaN) {
    core.skipAtRest = false;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> l(200, 0.0f), r(200, 0.0f);
    l[3] = 0.4f;
    l[4] = -0.1f;
    l[70] = nan;
    l[71] = 0.05f;
    r[0] = -0.6f;
    r[130] = 1e-18f;
    core.meterLeft = 0.2f;
    std::vector<float> outL = l, outR = r;
    renderOutput(core, outL.data(), outR.data(), 200, p, p, 0.0f);
    ASSERT_TRUE(std::isnan(outL[70]));
    float mL = 0.2f, mR = 0.0f;
    for (int n = 0; n < 200; ++n) {
        const float aL = std::fabs(outL[n]), bL = mL * core.meterCoef;
        mL = (aL > bL || bL != bL) ? aL : bL;
        mL = mL < 1e-19f ? 0.0f : mL;
        const float aR = std::fabs(outR[n]), bR = mR * core.meterCoef;
        mR = (aR > bR || bR != bR) ? aR : bR;
        mR = mR < 1e-19f ? 0.0f : mR;
    }
    EXPECT_EQ(std::bit_cast<std::uint32_t>(core.meterLeft), std::bit_cast<std::uint32_t>(mL));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(core.meterRight), std::bit_cast<std::uint32_t>(mR));
    EXPECT_GT(core.meterLeft, 0.0f);
    EXPECT_FALSE(std::isnan(core.meterLeft));
}

// A smoother or tail that a step would change only in its sign is not settled: a -0 tail
// decays to +0, a -0 smoother steps onto its +0 target, as they do one sample at a time.
TEST_F(OutputChain, SignedZeroStatesStillTakeTheirStep) {
    core.skipAtRest = false; // the rest skip does not run the chain
    core.tailLeft = -0.0f;
    core.tailRight = -0.0f;
    core.spaceState = -0.0f;
    std::vector<float> l(64, 0.0f), r(64, 0.0f);
    renderOutput(core, l.data(), r.data(), 64, p, p, 0.0f);
    EXPECT_FALSE(std::signbit(core.tailLeft));
    EXPECT_FALSE(std::signbit(core.tailRight));
    EXPECT_FALSE(std::signbit(core.spaceState));
}

// Whole chunks (where settled stretches keep their values) against one sample a call
// (where every sample steps), through tails, glides of level, expression, space and
// blend, and the settled stretches after them.
TEST_F(OutputChain, ChunksMatchOneSampleCalls) {
    core.skipAtRest = false;
    auto other = std::make_unique<Engine>();
    other->params = engine->params;
    other->reset();
    EngineCore& single = *other->core;
    single.skipAtRest = false;
    struct Step {
        float level, expression, space, blend, tail, input;
    };
    const Step steps[] = {
        {1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.1f},  {1.0f, 1.0f, 0.0f, 0.0f, 0.3f, -0.2f}, {0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 0.2f},
        {0.5f, 0.3f, 0.6f, 0.0f, 0.0f, 0.2f},  {0.5f, 0.3f, 0.6f, 0.7f, -0.1f, 0.0f}, {0.8f, 0.9f, 0.2f, 0.0f, 0.0f, -0.3f},
    };
    for (const Step& st : steps) {
        p[ParamId::Level] = st.level;
        p[ParamId::Expression] = st.expression;
        p[ParamId::Space] = st.space;
        core.tailLeft = single.tailLeft = st.tail;
        for (int block = 0; block < 40; ++block) { // glides, then settled chunks
            std::vector<float> l(300, st.input), r(300, 0.5f * st.input), l1 = l, r1 = r;
            renderOutput(core, l.data(), r.data(), 300, p, p, st.blend);
            for (int n = 0; n < 300; ++n)
                renderOutput(single, l1.data() + n, r1.data() + n, 1, p, p, st.blend);
            for (int n = 0; n < 300; ++n) {
                ASSERT_EQ(std::bit_cast<std::uint32_t>(l[n]), std::bit_cast<std::uint32_t>(l1[n])) << n;
                ASSERT_EQ(std::bit_cast<std::uint32_t>(r[n]), std::bit_cast<std::uint32_t>(r1[n])) << n;
            }
        }
        EXPECT_EQ(core.levelState, single.levelState);
        EXPECT_EQ(core.expressionGain, single.expressionGain);
        EXPECT_EQ(core.spaceState, single.spaceState);
        EXPECT_EQ(core.spaceBlend, single.spaceBlend);
        EXPECT_EQ(core.meterLeft, single.meterLeft);
    }
}

// The meters and the loudness gain over whole chunks against one sample a call, with the
// candle and a loud echo on: the candle's meter (the largest change it made where its mix
// is above 0) cleared before each block, the mix and the blend gliding up from 0 and back
// (the gain eased where its sum passes 1); then output meters that start as NaN, then NaN
// input that turns every output and change into NaN.
TEST_F(OutputChain, MetersAndGainOfChunksMatchOneSampleCalls) {
    core.skipAtRest = false;
    p[ParamId::FxOn] = 1.0f;
    p[ParamId::FxDrive] = 0.8f;
    p[ParamId::FxColor] = 0.4f;
    p[ParamId::EchoOn] = 1.0f;
    p[ParamId::EchoLevel] = 0.95f;
    auto other = std::make_unique<Engine>();
    other->params = p;
    other->reset();
    engine->params = p;
    engine->reset();
    EngineCore& single = *other->core;
    single.skipAtRest = false;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Step {
        float mix, blend;
        bool nanMeters, nanInput;
    };
    const Step steps[] = {{0.0f, 0.0f, false, false}, {0.7f, 0.9f, false, false}, {0.0f, 0.0f, false, false},
                          {0.5f, 0.3f, true, false},  {0.5f, 0.3f, false, true}};
    auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    int block = 0;
    for (const Step& st : steps) {
        p[ParamId::FxMix] = st.mix;
        if (st.nanMeters) {
            core.meterLeft = single.meterLeft = nan;
            core.meterRight = single.meterRight = nan;
        }
        for (int b = 0; b < 24; ++b, ++block) {
            std::vector<float> l(203), r(203);
            for (int n = 0; n < 203; ++n) {
                l[n] = 0.3f * std::sin(0.05f * static_cast<float>(n + 203 * block));
                r[n] = n % 9 == 4 ? 0.0f : 0.2f * std::cos(0.031f * static_cast<float>(n + 203 * block));
            }
            if (st.nanInput)
                l[17] = r[17] = nan;
            std::vector<float> l1 = l, r1 = r;
            core.candle.meter = single.candle.meter = 0.0f;
            renderOutput(core, l.data(), r.data(), 203, p, p, st.blend);
            for (int n = 0; n < 203; ++n)
                renderOutput(single, l1.data() + n, r1.data() + n, 1, p, p, st.blend);
            ASSERT_EQ(bits(core.candle.meter), bits(single.candle.meter)) << "block " << block;
            ASSERT_EQ(bits(core.meterLeft), bits(single.meterLeft)) << "block " << block;
            ASSERT_EQ(bits(core.meterRight), bits(single.meterRight)) << "block " << block;
            for (int n = 0; n < 203; ++n) {
                ASSERT_EQ(bits(l[n]), bits(l1[n])) << "block " << block << " sample " << n;
                ASSERT_EQ(bits(r[n]), bits(r1[n])) << "block " << block << " sample " << n;
            }
        }
        if (!st.nanInput && st.mix > 0.0f) {
            EXPECT_GT(core.candle.meter, 0.0f) << st.mix;
        }
    }
    EXPECT_TRUE(std::isnan(core.meterLeft) || core.meterLeft >= 0.0f);
}

// An engine at rest skips the output chain's work for whole silent blocks. A chord, its
// tail falling to silence and a note long after sound the same to the bit in 256-frame
// blocks (skipping) and 1-frame blocks (never a whole block to skip before the last
// sample of the rest), and the reverb does reach its rest.
TEST(OutputChainRest, SkippedSilenceIsBitIdentical) {
    const int frames = 48000 * 12;
    auto take = [&](int block, bool* rested) {
        auto e = std::make_unique<Engine>();
        Params p;
        loadPreset(p, 7);
        p[ParamId::Space] = 0.0f; // a short room: rest within seconds
        e->params = p;
        e->setSampleRate(48000.0);
        std::vector<test::TimedAction> actions;
        for (int k = 0; k < 4; ++k) {
            actions.push_back({100 * k, [k](Engine& en) { en.noteOn(48 + 7 * k, 0.8f, k, 0); }});
            actions.push_back({12000, [k](Engine& en) { en.noteOff(48 + 7 * k, k, 0); }});
        }
        actions.push_back({48000 * 11, [rested](Engine& en) {
                               *rested = en.core->space.atRest();
                               en.noteOn(72, 0.7f, 9, 0);
                           }});
        return test::renderTake(*e, frames, block, actions);
    };
    bool restedA = false, restedB = false;
    const test::Take a = take(256, &restedA);
    const test::Take b = take(1, &restedB);
    EXPECT_TRUE(restedA);
    EXPECT_TRUE(restedB);
    ASSERT_GT(test::rms(a.left, 48000 * 11, frames), 1e-4); // the late note sounds
    EXPECT_EQ(test::maxDifference(a.left, b.left), 0.0);
    EXPECT_EQ(test::maxDifference(a.right, b.right), 0.0);
}

} // namespace
} // namespace lake
