// The per-voice control tick and the targets it sets: object influence, release times,
// the partial bank's gains, fades, tuning and pans, and the stereo stage.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/voice/control_tick.h"
#include "engine/engine.h"
#include "engine/engine_core.h"
#include "engine/voice/partial_bank.h"
#include "engine/voice/stereo_stage.h"
#include "engine/voice/voice_math.h"

namespace lake {
namespace {

class VoiceTick : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    EngineCore& core = *engine->core;
    float left[512], right[512];

    void run(int frames) {
        for (int done = 0; done < frames; done += 480)
            engine->process(left, right, frames - done < 480 ? frames - done : 480);
    }
    Voice& firstVoice() { return core.voices[0]; }
    // One control tick of voice v with the engine's current parameters.
    void tick(Voice& v) {
        Params p = engine->params;
        TickContext c;
        prepareTick(c, core, p, p);
        tickVoice(core, v, c);
    }
};

TEST_F(VoiceTick, ABassStoneOnTheVoiceSettlesItsAmounts) {
    engine->noteOn(62, 0.8f, 1, 0);
    const Voice& v = firstVoice();
    engine->params[ParamId::ObjectType] = 0.25f; // BASS
    engine->params[ParamId::ObjectX] = v.position.x;
    engine->params[ParamId::ObjectY] = v.position.y;
    engine->params[ParamId::ObjectStrength] = 1.0f;
    run(48000);
    // Influence 1.1 (and more while the water moves): bass = clamp(1.12 x 1.1) = 1. The
    // pull weight 2.15 x 4.8 = 10.32 gives a full pull towards the stone's depth.
    EXPECT_NEAR(v.bass, 1.0f, 1e-4f);
    EXPECT_NEAR(v.kindY[1], v.position.y, 1e-4f);
    EXPECT_NEAR(v.kindPan[1], 2.0f * v.position.x - 1.0f, 1e-4f);
    EXPECT_NEAR(v.pullDepth, 1.0f - v.position.y, 1e-4f);
    EXPECT_NEAR(v.glass, 0.0f, 1e-4f);
}

TEST_F(VoiceTick, ObjectTypeRoundsToTheNearestKind) {
    struct Case {
        float type;
        bool bass, glass;
    };
    const Case cases[] = {{0.37f, true, false}, {0.38f, false, true}, {0.12f, false, false}};
    for (const Case& c : cases) {
        engine->reset();
        engine->params[ParamId::ObjectType] = c.type;
        engine->noteOn(62, 0.8f, 1, 0);
        run(9600);
        EXPECT_EQ(firstVoice().bass > 0.3f, c.bass) << c.type;
        EXPECT_EQ(firstVoice().glass > 0.3f, c.glass) << c.type;
    }
}

TEST_F(VoiceTick, ReleaseTimesFollowReleaseCoreAndGlass) {
    engine->params[ParamId::Release] = 0.0f;
    engine->noteOn(62, 0.8f, 1, 0);
    run(4800);
    Voice& v = firstVoice();
    engine->noteOff(62, 1, 0);
    const float dt = core.tickSeconds;
    tick(v);
    EXPECT_NEAR(v.level, std::exp(-6.91f * dt / 0.12f), 1e-6f);

    // CORE and GLASS at 1 lengthen it by 1.75: 0.21 s.
    v.level = 1.0f;
    v.core = v.glass = 1.0f;
    tick(v);
    EXPECT_NEAR(v.level, std::exp(-6.91f * dt / 0.21f), 1e-6f);

    // Release 1: (8.8 + 0.12) s; a path voice uses 0.75 x + 0.3, or 0.14 s between steps.
    engine->params[ParamId::Release] = 1.0f;
    v.level = 1.0f;
    v.core = v.glass = 0.0f;
    tick(v);
    EXPECT_NEAR(v.level, std::exp(-6.91f * dt / 8.92f), 1e-6f);
    v.id = VoiceId::MainPathVoice;
    v.level = 1.0f;
    tick(v);
    EXPECT_NEAR(v.level, std::exp(-6.91f * dt / 0.14f), 1e-6f); // no step sounds
    core.transport.mainPath.step = 3;
    v.level = 1.0f;
    tick(v);
    EXPECT_NEAR(v.level, std::exp(-6.91f * dt / 1.05f), 1e-6f);

    // Below 8e-5 the voice returns to rest within the tick.
    v.level = 8.02e-5f; // x 0.9934 this tick
    tick(v);
    EXPECT_EQ(v.active, 0);
    EXPECT_EQ(v.note, -1);
}

TEST_F(VoiceTick, GlideTimeZeroNeverGlides) {
    engine->params[ParamId::VoiceMode] = 0.5f;
    engine->params[ParamId::GlideTime] = 0.0f;
    engine->noteOn(60, 0.8f, 1, 0);
    run(480);
    engine->noteOn(72, 0.8f, 2, 0);
    const Voice& v = firstVoice();
    const float f = v.frequency;
    const PointXY at = v.position;
    run(4800);
    EXPECT_EQ(v.frequency, f);
    EXPECT_EQ(v.position.x, at.x);
    EXPECT_EQ(v.glideElapsed, 0.0f);
}

// A LAKE voice with fixed tick values, for the partial bank's targets.
class PartialBank : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    EngineCore& core = *engine->core;
    Params params = engine->params;
    TickContext context{};
    VoiceTickValues values{};
    Voice& v = core.voices[0];

    void SetUp() override {
        params[ParamId::Water] = 0.0f;
        params[ParamId::Attack] = 0.2f;
        v.active = 1;
        v.id = 5;
        v.brightness = 0.4f;
        v.decay = 0.7f;
        v.age = 0.5f;
        values.a = 0.03f;
        values.amp = 0.1f;
        values.env = 0.6f;
        values.f = 220.0f;
        prepare(48000.0f, 48);
    }
    void prepare(float rate, int interval) {
        core.sampleRate = rate;
        core.controlInterval = interval;
        core.tickSeconds = static_cast<float>(interval) / rate;
        prepareTick(context, core, params, params);
    }
    // The gain partial j reaches at the next tick.
    float target(int j) const { return v.partials[j].gain + context.interval * v.partials[j].gainStep; }
    // Its frequency in Hz, from the rotation per sample.
    double hz(int j) const {
        return std::atan2(v.partials[j].sin, v.partials[j].cos) * context.sampleRate / (2.0 * 3.14159265358979);
    }
};

TEST_F(PartialBank, ALakeVoiceWithoutObjectsHasNoExtras) {
    setupPartialBank(v, values, context);
    const float amp = values.amp, env = values.env, br = v.brightness;
    EXPECT_NEAR(target(0), amp * env * (1.0f - 0.32f * br), 1e-7f);
    EXPECT_NEAR(target(12), amp * env * 0.1f * (1.0f - br), 1e-7f);
    EXPECT_NEAR(target(13), amp * env * (0.16f + 0.09f * v.driftDepth), 1e-7f);
    EXPECT_NEAR(target(14), amp * env * 0.09f * (0.2f + 0.8f * br), 1e-7f);
    EXPECT_EQ(target(15), 0.0f); // the fifth is the PULSE lily's
    // Shimmer only through Attack: amount 0.74 x 0.2.
    const float rise = 1.0f - std::exp(-(1.9f + 3.0f * params[ParamId::Spray]) * v.age);
    const float s = std::sin(0.87f * 17.0f + 0.74f * v.age + v.phase);
    EXPECT_NEAR(target(17), amp * rise * (0.78f + 0.22f * s) * 0.148f * 0.72f * 0.24f, 1e-7f);
    // Pans: the fundamental at the voice's pan, the harmonics spread around it.
    v.pan = 0.3f;
    setupPartialBank(v, values, context);
    EXPECT_FLOAT_EQ(v.partials[0].pan, 0.3f);
    EXPECT_FLOAT_EQ(v.partials[1].pan, 0.48f);
    EXPECT_FLOAT_EQ(v.partials[2].pan, 0.12f);
    EXPECT_FLOAT_EQ(v.partials[16].pan, -0.18f);
}

TEST_F(PartialBank, PartialsFadeNearNyquistAndBelowTenHertz) {
    values.f = 2000.0f;
    setupPartialBank(v, values, context);
    EXPECT_EQ(target(11), 0.0f); // 30 kHz
    EXPECT_EQ(target(10), 0.0f); // 24 kHz
    const float t9 = target(9);
    prepare(96000.0f, 96); // the same partial, far from the limit
    setupPartialBank(v, values, context);
    EXPECT_NEAR(t9 / target(9), 13.0f * (0.478f - 20000.0f / 48000.0f), 2e-3f);

    prepare(48000.0f, 48);
    values.f = 15.0f;
    setupPartialBank(v, values, context);
    EXPECT_EQ(target(12), 0.0f); // 7.5 Hz
    const float t0 = target(0);
    values.f = 30.0f;
    setupPartialBank(v, values, context);
    EXPECT_NEAR(t0 / target(0), 5.0f / 14.0f, 1e-5f);
}

TEST_F(PartialBank, TuningOfTheShimmerAndTheGlassStretch) {
    v.driftDepth = 0.0f;
    setupPartialBank(v, values, context);
    EXPECT_NEAR(hz(0) / 220.0, 1.0, 2e-6);
    EXPECT_NEAR(hz(12) / 110.0, 1.0, 2e-6);
    EXPECT_NEAR(hz(16) / (220.0 * 0.5), 1.0 - 0.0017, 2e-6);
    EXPECT_NEAR(hz(17) / (220.0 * 1.5), 1.0 + 0.0017, 2e-6);
    EXPECT_NEAR(hz(18) / (220.0 * 2.0), 1.0 - 0.0017, 2e-6);
    EXPECT_NEAR(hz(19) / (220.0 * 4.0), 1.0 + 0.0017, 2e-6);
    EXPECT_NEAR(hz(5) / (220.0 * 6.0), 1.0, 2e-6);

    v.glass = 1.0f;
    v.brightness = 1.0f;
    values.f = 100.0f;
    setupPartialBank(v, values, context);
    EXPECT_NEAR(hz(11) / (100.0 * 15.0), 1.0851, 2e-5);
    EXPECT_NEAR(hz(1) / (100.0 * 2.0), 1.0 + 0.00038 * 3.0, 2e-6);
}

TEST_F(PartialBank, PhasorsAreRenormalisedEachTick) {
    v.partials[3].re = 0.6f * 1.01f;
    v.partials[3].im = 0.8f * 1.01f;
    setupPartialBank(v, values, context);
    const float m = std::sqrt(v.partials[3].re * v.partials[3].re + v.partials[3].im * v.partials[3].im);
    EXPECT_NEAR(m, 1.0f, 2e-4f); // one Newton step from 1.01
}

TEST_F(PartialBank, StereoStagePlacesAndDarkensTheFarSide) {
    v.pan = 0.76f;
    v.pullDepth = 0.2f;
    v.haasDelay = 0.0f;
    setupStereoStage(v, values, context);
    EXPECT_NEAR(v.haasDelay + 48.0f * v.haasStep, 0.00061f * 48000.0f * 0.76f, 1e-4f); // 22.25 samples
    const float c = 19000.0f - 17500.0f * 0.2f;
    EXPECT_NEAR(v.shadowCoefLeft, 1.0f - std::exp(-2.0f * 3.14159265f * c / (1.0f + 2.35f * 0.76f) / 48000.0f), 1e-6f);
    EXPECT_NEAR(v.shadowCoefRight, 1.0f - std::exp(-2.0f * 3.14159265f * c / 48000.0f), 1e-6f);

    v.pan = 0.0f;
    setupStereoStage(v, values, context);
    EXPECT_EQ(v.shadowCoefLeft, v.shadowCoefRight);

    // CORE: the first tick puts both chorus taps at their targets without a ramp.
    v.core = 1.0f;
    values.a = 1.0f;
    setupStereoStage(v, values, context);
    EXPECT_GT(v.chorus, 0.0f);
    EXPECT_NEAR(v.chorusDelay[0], (0.0093f + 0.0023f * std::sin(2.41f * v.age + v.phase)) * 48000.0f, 1e-2f);
    EXPECT_EQ(v.chorusStep[0], 0.0f);
    EXPECT_EQ(v.chorusStep[1], 0.0f);
    v.core = 0.0f;
    v.chorus = 0.0f;
    setupStereoStage(v, values, context);
    EXPECT_EQ(v.chorus, 0.0f);
}

// The head shadow's coefficients and the chorus delays are their one-at-a-time forms to the
// bit: pans either side and centred, the lowest to the highest rate, ages far out.
TEST_F(PartialBank, StereoStageCoefficientsAreTheirScalarFormsToTheBit) {
    struct Case {
        float rate, pan, pull, age;
    };
    const Case cases[] = {{8000.0f, 0.76f, 0.0f, 0.5f},        {48000.0f, -0.76f, 0.2f, 3.7f},
                          {48000.0f, 0.0f, 1.0f, 0.0f},        {192000.0f, 0.31f, 0.6f, 900.0f},
                          {768000.0f, -0.05f, 0.9f, 86400.0f}, {44100.0f, 1e-30f, 0.5f, 1e6f}};
    const auto bits = [](float x) { return std::bit_cast<std::uint32_t>(x); };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << k.rate << " pan " << k.pan);
        prepare(k.rate, 48);
        v.pan = k.pan;
        v.pullDepth = k.pull;
        v.age = k.age;
        v.core = 1.0f;
        v.chorus = 0.5f;
        v.chorusWrite = 0;
        setupStereoStage(v, values, context);
        const float cutoff = 19000.0f - 17500.0f * k.pull;
        const float cl = cutoff / (1.0f + 2.35f * (k.pan > 0.0f ? k.pan : 0.0f));
        const float cr = cutoff / (1.0f + 2.35f * (k.pan < 0.0f ? -k.pan : 0.0f));
        EXPECT_EQ(bits(v.shadowCoefLeft), bits(1.0f - fastExp(-kTwoPi * cl / k.rate)));
        EXPECT_EQ(bits(v.shadowCoefRight), bits(1.0f - fastExp(-kTwoPi * cr / k.rate)));
        const float rate = k.rate < 192000.0f ? k.rate : 192000.0f;
        EXPECT_EQ(bits(v.chorusDelay[0]), bits((0.0093f + 0.0023f * fastSin(2.41f * k.age + v.phase)) * rate));
        EXPECT_EQ(bits(v.chorusDelay[1]), bits((0.0161f + 0.0023f * fastSin(3.37f * k.age + v.phase + kPi)) * rate));
    }
}

} // namespace
} // namespace lake
