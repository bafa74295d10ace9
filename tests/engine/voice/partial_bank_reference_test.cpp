// The partial bank's targets for each object kind, on LAKE and on another water, against
// the formulas evaluated plainly (partial_bank_reference.h): morph and tone targets, the
// pick-up comb, the dot's resonance, the objects' extra partials and the pan pull.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/engine.h"
#include "engine/engine_core.h"
#include "engine/voice/control_tick.h"
#include "engine/voice/partial_bank.h"
#include "tests/engine/voice/partial_bank_reference.h"

namespace lake {
namespace {

// water, depth and rate set up the engine; in feeds both the voice and the reference, so the two
// start from the same numbers.
struct Case {
    const char* name;
    float water, depth, rate;
    test::PartialInputs in;
};

// A neutral voice without objects, dot or pressure. Fields not set here are 0, including lake, DS
// and sampleRate, which the test fills in after the bank has run.
test::PartialInputs plain() {
    test::PartialInputs in{};
    in.shape = 0.4; in.pull = 0.3; in.modulation = 0.2; in.waterX = 0.6; in.waterY = 0.35; in.spray = 0.3; in.attack = 0.2;
    in.f = 220.0; in.amp = 0.1; in.env = 0.6; in.s1 = 0.3; in.s2 = -0.5; in.hV = 0.1; in.hP = -0.05; in.dotTone = 0.0;
    in.br = 0.4; in.decay = 0.7; in.driftDepth = 0.2; in.waterMotion = 0.3; in.pressure = 0.0;
    in.swirlX = 0.05; in.swirlY = -0.1; in.pan = 0.1; in.phase = 1.3; in.age = 0.5; in.positionX = 0.45;
    return in;
}

std::vector<Case> cases() {
    std::vector<Case> out;
    out.push_back({"lake, no objects", 0.0f, 0.5f, 48000.0f, plain()});
    test::PartialInputs glass = plain();
    glass.Gl = 0.8; glass.kindY[2] = 0.3; glass.kindActivity[2] = 0.6; glass.total[2] = 0.4; glass.kindPan[2] = 0.5;
    out.push_back({"glass", 0.0f, 0.5f, 48000.0f, glass});
    test::PartialInputs bass = plain();
    // A total of 0.7 is high enough to saturate the pan pull, while the glass and core totals stay
    // below that limit.
    bass.B = 0.7; bass.kindY[1] = 0.6; bass.kindActivity[1] = 0.4; bass.total[1] = 0.7; bass.kindPan[1] = -0.6;
    out.push_back({"bass", 0.0f, 0.5f, 48000.0f, bass});
    test::PartialInputs core = plain();
    core.C = 0.9; core.kindY[3] = 0.2; core.kindActivity[3] = 0.8; core.total[3] = 0.3; core.kindPan[3] = 0.8;
    out.push_back({"core", 0.0f, 0.5f, 48000.0f, core});
    test::PartialInputs pulse = plain();
    pulse.P = 0.8; pulse.kindActivity[4] = 0.5; pulse.total[4] = 0.9; pulse.kindPan[4] = -0.3;
    out.push_back({"pulse", 0.0f, 0.5f, 48000.0f, pulse});
    // Every kind at once on DEEP SEA (a LAKE weight below 1 and a DEEP SEA level), a path
    // voice, a path-moved dot ringing along the harmonics, pressure and a strong swirl.
    test::PartialInputs all = plain();
    all.B = 0.5; all.Gl = 0.6; all.C = 0.4; all.P = 0.3;
    for (int k = 1; k <= 4; ++k) {
        all.kindY[k] = 0.1 * k; all.kindActivity[k] = 0.2 * k; all.total[k] = 0.15 * k; all.kindPan[k] = 0.3 - 0.2 * k;
    }
    // dotX is far from waterX at 0.6, so using the wrong one for the morph target would show.
    all.pathVoice = true; all.dotMoved = true; all.dotX = 0.2; all.dotInfluence = 0.7; all.dotPositionX = 0.8;
    // hV and hP add up to 1.7, which exercises the limit at 1.
    all.dotTone = 0.6; all.pressure = 0.5; all.swirlX = 0.3; all.swirlY = 0.4; all.hV = 0.9; all.hP = 0.8;
    all.pan = -0.5; all.driftDepth = 0.6;
    out.push_back({"every kind on deep sea", 0.2f, 0.7f, 48000.0f, all});
    test::PartialInputs high = glass;
    // The partial at ratio 12 lands above 24 kHz, past 0.48 x 44100 = 21168 Hz, so the frequency
    // cap and the upper fade both come into play.
    high.f = 2000.0; high.br = 1.0; high.Gl = 1.0;
    out.push_back({"high glass note at 44.1 kHz", 0.0f, 0.5f, 44100.0f, high});
    test::PartialInputs low = bass;
    // Puts partial 0 inside the lower fade and partial 12, at 7.5 Hz, below its silent end.
    low.f = 15.0;
    out.push_back({"very low bass note", 0.0f, 0.5f, 48000.0f, low});
    return out;
}

TEST(PartialBankReference, TargetsOfEveryPartialFollowTheFormulas) {
    for (const Case& c : cases()) {
        // A new engine for each case keeps the voice's layers at rest, which the direct jump of
        // morph and tone depends on.
        auto engine = std::make_unique<Engine>();
        EngineCore& core = *engine->core;
        Params params = engine->params;
        const test::PartialInputs& in = c.in;
        params[ParamId::Water] = c.water;
        params[ParamId::Depth] = c.depth;
        params[ParamId::Shape] = static_cast<float>(in.shape);
        params[ParamId::Pull] = static_cast<float>(in.pull);
        params[ParamId::Modulation] = static_cast<float>(in.modulation);
        params[ParamId::WaterX] = static_cast<float>(in.waterX);
        params[ParamId::WaterY] = static_cast<float>(in.waterY);
        params[ParamId::Spray] = static_cast<float>(in.spray);
        params[ParamId::Attack] = static_cast<float>(in.attack);
        core.sampleRate = c.rate;
        // The interval and tickSeconds describe the same tick and must agree; the 48 also returns
        // below, where the gain ramp is undone.
        core.controlInterval = 48;
        core.tickSeconds = 48.0f / c.rate;
        TickContext context{};
        prepareTick(context, core, params, params);
        // The dot is overridden after prepareTick, which fills the context and could otherwise
        // replace these values.
        context.dotMoved = in.dotMoved;
        context.dot = PointXY{static_cast<float>(in.dotX), 0.5f};
        // The tick values are given by hand instead of being computed, so the check covers the
        // bank and not the steps that lead up to it.
        VoiceTickValues t{};
        t.f = static_cast<float>(in.f);
        t.amp = static_cast<float>(in.amp);
        t.env = static_cast<float>(in.env);
        t.a = 0.03f;
        t.s1 = static_cast<float>(in.s1);
        t.s2 = static_cast<float>(in.s2);
        t.hV = static_cast<float>(in.hV);
        t.hP = static_cast<float>(in.hP);
        t.dotTone = static_cast<float>(in.dotTone);
        for (int k = 0; k < 5; ++k)
            t.total[k] = static_cast<float>(in.total[k]);
        t.pathVoice = in.pathVoice;
        Voice& v = core.voices[0];
        v.active = 1;
        // The id and t.pathVoice both mark a path voice, so they are set from the same flag.
        v.id = in.pathVoice ? VoiceId::MainPathVoice : 5;
        v.brightness = static_cast<float>(in.br);
        v.bass = static_cast<float>(in.B);
        v.glass = static_cast<float>(in.Gl);
        v.core = static_cast<float>(in.C);
        v.pulse = static_cast<float>(in.P);
        v.decay = static_cast<float>(in.decay);
        v.driftDepth = static_cast<float>(in.driftDepth);
        v.waterMotion = static_cast<float>(in.waterMotion);
        v.pressureSmoothed = static_cast<float>(in.pressure);
        v.swirl = PointXY{static_cast<float>(in.swirlX), static_cast<float>(in.swirlY)};
        for (int k = 0; k < 5; ++k) {
            v.kindY[k] = static_cast<float>(in.kindY[k]);
            v.kindActivity[k] = static_cast<float>(in.kindActivity[k]);
            v.kindPan[k] = static_cast<float>(in.kindPan[k]);
        }
        v.pan = static_cast<float>(in.pan);
        v.dotInfluence = static_cast<float>(in.dotInfluence);
        v.dotPosition = PointXY{static_cast<float>(in.dotPositionX), 0.5f};
        v.phase = static_cast<float>(in.phase);
        v.age = static_cast<float>(in.age);
        v.position = PointXY{static_cast<float>(in.positionX), 0.5f};
        for (Partial& p : v.partials) {
            // A start gain other than 0 makes the ramp matter: the step has to cover the distance
            // from 0.01 to the target, not the whole target.
            p.gain = 0.01f;
            p.re = 1.0f;
            p.im = 0.0f;
        }
        setupPartialBank(v, t, context);

        test::PartialInputs withLayers = in;
        // The layer weights are read back after setup because the reference takes them as inputs.
        // Their own values get just the coarse checks below: exactly 1 on LAKE, clearly blended on
        // the other water.
        withLayers.lake = v.layers.lakeGain;
        withLayers.DS = v.layers.layers[0].level;
        withLayers.sampleRate = c.rate;
        if (c.water == 0.0f) {
            EXPECT_EQ(withLayers.lake, 1.0) << c.name;
        } else {
            EXPECT_LT(withLayers.lake, 0.9) << c.name;
            EXPECT_GT(withLayers.DS, 0.1) << c.name;
        }
        const test::PartialTargets want = test::referencePartials(withLayers);
        // The first configure after rest jumps to the targets.
        EXPECT_NEAR(v.layers.morph, want.morphTarget, 2e-6) << c.name;
        EXPECT_NEAR(v.layers.tone, want.toneTarget, 2e-6) << c.name;
        for (int j = 0; j < 20; ++j) {
            const Partial& p = v.partials[j];
            // The bank stores a start gain and a step per sample, so the target is where the ramp
            // stands after the 48 samples of the tick.
            const double target = p.gain + 48.0 * static_cast<double>(p.gainStep);
            // The absolute part covers targets at or near 0, where a relative tolerance would
            // allow nothing.
            EXPECT_NEAR(target, want.target[j], 2e-7 + 1e-5 * std::fabs(want.target[j])) << c.name << " partial " << j;
            // Recovers the frequency from the rotation per sample. The cap of 0.48 of the sample
            // rate keeps that angle below half a turn, so atan2 gives it without ambiguity.
            const double hz = std::atan2(p.sin, p.cos) * c.rate / (2.0 * 3.14159265358979323846);
            EXPECT_NEAR(hz, want.hz[j], 2e-6 * want.hz[j] + 1e-3) << c.name << " partial " << j;
            EXPECT_NEAR(p.pan, want.pan[j], 2e-6) << c.name << " partial " << j;
        }
    }
}

} // namespace
} // namespace lake
