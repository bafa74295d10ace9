// Voice tick steps 8 to 15 (water motion, brightness, the path-moved dot, drift, pitch and
// slow modulation, envelopes and amplitude, pan) against their formulas evaluated plainly
// from the voice's state before the tick. The tick values that are not stored (pitch,
// amplitude, envelope, modulation sines, dot tone) are checked through the partial targets
// they produce, with the partial bank evaluated by partial_bank_reference.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/engine.h"
#include "engine/engine_core.h"
#include "engine/voice/control_tick.h"
#include "tests/engine/voice/partial_bank_reference.h"

namespace lake {
namespace {

// One row of the table: the voice's state before the tick, the parameters it runs with, and the
// dot. Rows are filled by position, so a field added or moved here must be added or moved in every
// row.
struct Setting {
    const char* name;
    bool pathVoice, first, gliding, dotMoved, panFollowsPointer;
    // velocity and velocityTarget differ only in the gliding row, the one case where the reference
    // eases velocity.
    float velocity, velocityTarget, level, age, pressure;
    float light, waterX, waterY, modulation, drift, bendParam, attackParam, releaseParam;
    float x, y; // voice position
    float dotX, dotY;
};

double clamp01(double x) { return std::min(1.0, std::max(0.0, x)); }

// The field's height under a lake position, by the row and column of the water motion step.
float heightUnder(const WaterField& w, double x, double y) {
    // Clamping bounds the indices: rows run from 8 (y = 0) to 135 (y = 1), columns from 8 to 215
    // at y = 0, narrowing to 38 to 185 at y = 1. All are positive, so the cast rounds down. The
    // centre (0.5, 0.5) gives column 112 and row 84 (from 84.7).
    const double u = clamp01(x), v = clamp01(y);
    const int column = static_cast<int>((1.0 - 0.29 * v) * (u - 0.5) * 207.0 + 112.0);
    const int row = static_cast<int>((1.4 - 0.4 * v) * 127.0 * v + 8.5);
    return w.height[row][column];
}

TEST(VoiceTickReference, StepsEightToFifteenFollowTheFormulas) {
    // The rows choose the branches: velocity 0.15 is the only one under 0.25, where the soft-note
    // cut applies, and bends 0 and 1 reach both ends of the pitch range.
    const Setting settings[] = {
        {"ordinary voice", false, false, false, false, false, 0.7f, 0.7f, 1.0f, 0.8f, 0.3f,
         0.45f, 0.3f, 0.4f, 0.35f, 0.2f, 0.5f, 0.3f, 0.4f, 0.62f, 0.55f, 0.0f, 0.0f},
        {"first tick, in the attack", false, true, false, false, false, 0.9f, 0.9f, 1.0f, 0.0f, 0.0f,
         0.6f, 0.7f, 0.2f, 0.1f, 0.05f, 0.8f, 0.5f, 0.2f, 0.3f, 0.25f, 0.0f, 0.0f},
        {"quiet voice, pitch bent down, pan follows the pointer", false, false, false, false, true, 0.15f, 0.15f,
         0.6f, 2.5f, 0.8f, 0.2f, 0.85f, 0.75f, 0.6f, 0.4f, 0.0f, 0.7f, 0.9f, 0.8f, 0.7f, 0.0f, 0.0f},
        {"path voice gliding under a moving dot", true, false, true, true, false, 0.5f, 0.9f, 1.0f, 0.4f, 0.0f,
         0.5f, 0.5f, 0.5f, 0.2f, 0.1f, 1.0f, 0.4f, 0.3f, 0.45f, 0.35f, 0.8f, 0.2f},
        {"ordinary voice beside a moving dot", false, false, false, true, false, 0.6f, 0.6f, 0.9f, 1.2f, 0.1f,
         0.3f, 0.4f, 0.6f, 0.0f, 0.6f, 0.5f, 0.1f, 0.6f, 0.5f, 0.5f, 0.1f, 0.9f},
    };
    for (const Setting& s : settings) {
        // A fresh engine for each setting, so nothing smoothed in one row reaches the next.
        auto engine = std::make_unique<Engine>();
        EngineCore& core = *engine->core;
        Params params = engine->params;
        // The type parameters of the eight objects lie three ids apart.
        for (int k = 0; k < 8; ++k)
            params[ParamId::ObjectType + 3 * k] = 0.0f; // no objects: steps 5 and 6 only smooth
        // At Water 0 no wavetable layer is active and the lake gain stays 1.
        params[ParamId::Water] = 0.0f;
        params[ParamId::Hold] = 0.0f;
        params[ParamId::Drops] = 0.0f;
        params[ParamId::RadioOn] = 0.0f;
        params[ParamId::Light] = s.light;
        params[ParamId::WaterX] = s.waterX;
        params[ParamId::WaterY] = s.waterY;
        params[ParamId::Modulation] = s.modulation;
        params[ParamId::Drift] = s.drift;
        params[ParamId::PitchBend] = s.bendParam;
        params[ParamId::Attack] = s.attackParam;
        params[ParamId::Release] = s.releaseParam;
        // A water surface with a slope in both directions, so every cell has its own height.
        for (int r = 0; r < kFieldHeight; ++r)
            for (int c = 0; c < kFieldWidth; ++c)
                core.water.height[r][c] = 0.004f * static_cast<float>(r) - 0.003f * static_cast<float>(c) + 0.05f;
        core.transport.pathDotMoved = s.dotMoved ? 1 : 0;
        core.transport.pathDotPosition = PointXY{s.dotX, s.dotY};
        // This alone selects the second pan formula of step 15.
        core.transport.mainTarget = s.panFollowsPointer ? static_cast<int>(PathTarget::PointerDot) : 0;

        Voice& v = core.voices[0];
        v.active = 1;
        // With the gate on no release runs, so the level enters the amplitude unchanged.
        v.gate = 1;
        v.id = s.pathVoice ? VoiceId::MainPathVoice : 7;
        v.note = 57;
        v.frequency = 220.0f;
        v.velocity = s.velocity;
        v.velocityTarget = s.velocityTarget;
        // A glide time of 0 keeps pitch at 220 Hz and position at (x, y), while the gliding flag
        // still eases the velocity and raises a path voice's envelope floor.
        v.gliding = s.gliding ? 1 : 0;
        v.glideTime = 0.0f;
        v.glideElapsed = 0.0f;
        v.level = s.level;
        v.age = s.age;
        v.pressure = s.pressure;
        v.position = PointXY{s.x, s.y};
        v.phase = 2.1f;
        // Smoothed values from earlier ticks.
        v.pressureSmoothed = 0.2f;
        // These start away from their targets so that the easing shows: a bass of 0 easing towards
        // 0 would pass with any coefficient.
        v.swirl = PointXY{0.3f, -0.2f};
        v.pullDepth = 0.4f;
        v.bass = 0.3f;
        v.glass = 0.4f;
        v.core = 0.2f;
        v.pulse = 0.25f;
        v.waterMotion = 0.1f;
        v.brightness = 0.5f;
        v.driftDepth = 0.3f;
        v.dotInfluence = 0.4f;
        v.dotPosition = PointXY{0.3f, 0.6f};
        v.pan = 0.2f;
        // Copied now because tickVoice overwrites these fields, and the reference must start from
        // the values before the tick.
        const double preBass = v.bass, preGlass = v.glass, preCore = v.core, prePulse = v.pulse;
        const double preSwirlX = v.swirl.x, preSwirlY = v.swirl.y, prePS = v.pressureSmoothed;
        const double prePull = v.pullDepth, preWM = v.waterMotion, preBr = v.brightness, preDD = v.driftDepth;
        const double preDI = v.dotInfluence, preDX = v.dotPosition.x, preDY = v.dotPosition.y, prePan = v.pan;

        TickContext c{};
        // prepareTick fills the context that tickVoice reads, so it has to come first.
        prepareTick(c, core, params, params);
        tickVoice(core, v, c);

        // The reference, from the state before the tick.
        const double dt = core.tickSeconds;
        // A voice of age 0 eases at 1000 per second, others at 32. With a 1 ms tick that is a = 1,
        // landing on the target at once, against a = 0.032.
        const double a = s.age == 0.0f ? std::min(1.0, 1000.0 * dt) : std::min(1.0, 32.0 * dt);
        const double b = std::min(1.0, 43.0 * dt);
        double velocity = s.velocity;
        // In the gliding row with a 1 ms tick, 0.5 moves to 0.5 + 0.042 x 0.4 = 0.5168.
        if (s.gliding)
            velocity += std::min(42.0 * dt, 1.0) * (s.velocityTarget - velocity);
        // Steps 5 and 6 with no object: everything eases towards its empty-lake value.
        const double swirlX = preSwirlX * (1.0 - a), swirlY = preSwirlY * (1.0 - a);
        const double ps = prePS + b * (s.pressure - prePS);
        const double pullDepth = prePull + a * (0.13 - prePull);
        const double bass = preBass * (1 - a), glass = preGlass * (1 - a), coreAmt = preCore * (1 - a);
        const double pulse = prePulse * (1 - a);
        // 8.
        const double hV = heightUnder(core.water, s.x, s.y), hP = heightUnder(core.water, s.waterX, s.waterY);
        // Absolute heights, so a trough moves the voice as much as a crest. At the lake's centre
        // the sloped surface is 0.004 x 84 - 0.003 x 112 + 0.05 = 0.05.
        const double wm = preWM + a * (clamp01(0.43 * std::fabs(hV) + 0.54 * std::fabs(hP)) - preWM);
        // 9.
        const double bright = clamp01(s.light + 0.78 * (0.5 - s.waterY) + 0.12 * (velocity - 0.6) +
                                      0.25 * s.modulation + 0.37 * ps - 0.39 * bass + 0.2 * glass + 0.14 * wm +
                                      0.34 * swirlX - 0.24 * pullDepth + 0.1);
        // 10.
        double di = preDI, dx = preDX, dy = preDY;
        // While the dot moves, its eased position follows it for every voice, but a path voice's
        // influence still fades to 0. When it is still, the influence fades and the position stays
        // where it was.
        if (s.dotMoved) {
            di += a * ((s.pathVoice ? 0.0 : 1.0) - di);
            dx += a * (s.dotX - dx);
            dy += a * (s.dotY - dy);
        } else {
            di += a * (0.0 - di);
        }
        const double dotTone = clamp01(0.36 * (dx - 0.5) + 1.5 * (0.5 - dy) + 0.5);
        // 11.
        const double br = preBr + a * (bright + 0.78 * di * (dotTone - bright) - preBr);
        const double dd = preDD + a * (clamp01(0.3 * s.modulation + 0.48 * pulse + s.drift + 0.02) - preDD);
        // 12.
        const double phi = 2.1f;
        // The sines take the age before the tick; the envelopes in step 13 take the age after it.
        const double s1 = std::sin((1.17 + 2.45 * pulse) * s.age + phi);
        const double s2 = std::sin((3.46 + 4.4 * pulse) * s.age + 0.4 * phi);
        // The bend spans a third of an octave: 1 gives 2^(1/6), 220 to 246.9 Hz, and 0 the same
        // two semitones down. The swirl term lies outside the drift depth, so it bends the pitch
        // even without drift.
        const double f = 220.0 * std::pow(2.0, (s.bendParam - 0.5) / 3.0) *
                         (1.0 + dd * (0.0018 * s1 + 0.0014 * s2 + 0.0016 * hV + 0.0015 * hP + 0.004 * pulse * s2) +
                          0.011 * swirlY);
        // 13.
        const double x2 = s.attackParam, x3 = s.releaseParam;
        // A path voice attacks in 19 to 44 ms. Others follow a cube, from 2.5 ms to about 1.85 s,
        // lengthened by up to 1.95 times: Attack 0.5 gives 0.234 s when coreAmt is 0.
        const double A = s.pathVoice ? 0.025 * x2 + 0.019 : (1.85 * x2 * x2 * x2 + 0.0025) * (1.0 + 0.95 * coreAmt);
        const double age = s.age + dt;
        const double attack = std::min(age / A, 1.0);
        // Decay is held at 1 until the attack ends for a path voice, but only until 56 % of it for
        // others, so their decay overlaps the rise.
        const double decay = s.pathVoice ? std::exp(-std::max(0.0, age - A) / (0.24 * x3 + 0.19))
                                         : std::exp(-std::max(0.0, age - 0.56 * A) / (0.65 * x3 + 0.084 + 0.17 * coreAmt));
        // The envelope falls to this floor, not to silence, while the note is held.
        const double floorLevel = s.pathVoice ? (s.gliding ? 0.58 : 0.115) : 0.11 * wm + 0.16 * coreAmt + 0.36 * x2 + 0.21;
        const double env = floorLevel + (1.0 - floorLevel) * decay;
        // Extra cut for soft notes, gone from velocity 0.25 up: at 0.15, m = 0.4 and the factor is
        // 1 - 0.92 x 0.16 = 0.853.
        const double m = std::max(0.0, 1.0 - 4.0 * velocity);
        double amp = attack * attack * (3.0 - 2.0 * attack) * 0.16 * (0.84 * velocity + 0.16) * (1.0 - 0.92 * m * m) *
                     s.level * (1.0 - 0.57 * pullDepth) * (1.0 - 0.14 * pulse + 0.54 * swirlX) * (1.0 + 0.25 * ps);
        if (s.pathVoice)
            amp *= 0.81;
        // 15. (No pull: p = 0.)
        double pt = 0.17 * (2.0 * s.waterX - 1.0) + 0.66 * (s.x - 0.5) + 0.61 * swirlY;
        if (s.panFollowsPointer)
            pt = 0.45 * pt + 0.63 * (2.0 * s.waterX - 1.0);
        // The target is clamped before easing, so a pan that starts within 0.76 of the centre
        // stays there.
        const double pan = prePan + a * (std::min(0.76, std::max(-0.76, pt)) - prePan);

        const auto where = ::testing::Message() << s.name;
        EXPECT_NEAR(v.velocity, velocity, 1e-6) << where;
        EXPECT_NEAR(v.waterMotion, wm, 1e-6) << where;
        EXPECT_NEAR(v.dotInfluence, di, 1e-6) << where;
        EXPECT_NEAR(v.dotPosition.x, dx, 1e-6) << where;
        EXPECT_NEAR(v.dotPosition.y, dy, 1e-6) << where;
        EXPECT_NEAR(v.brightness, br, 1e-6) << where;
        EXPECT_NEAR(v.driftDepth, dd, 1e-6) << where;
        EXPECT_NEAR(v.age, age, 1e-6) << where;
        EXPECT_NEAR(v.attack, attack, 1e-5) << where;
        EXPECT_NEAR(v.decay, decay, 2e-6) << where;
        EXPECT_NEAR(v.pan, pan, 1e-6) << where;

        // The unstored tick values, through the partial targets.
        test::PartialInputs in{};
        in.shape = params[ParamId::Shape]; in.pull = params[ParamId::Pull]; in.modulation = s.modulation;
        in.waterX = s.waterX; in.waterY = s.waterY; in.spray = params[ParamId::Spray]; in.attack = x2;
        in.dotMoved = s.dotMoved; in.dotX = s.dotX;
        // These come from the reference, since the voice does not store them. The stored values
        // below are the voice's own, checked above where step 8 to 15 sets them, so a mismatch in
        // the partials points to the unstored ones or to the bank.
        in.f = f; in.amp = amp; in.env = env; in.s1 = s1; in.s2 = s2; in.hV = hV; in.hP = hP; in.dotTone = dotTone;
        in.pathVoice = s.pathVoice;
        in.br = v.brightness; in.B = v.bass; in.Gl = v.glass; in.C = v.core; in.P = v.pulse; in.decay = v.decay;
        in.driftDepth = v.driftDepth; in.waterMotion = v.waterMotion; in.pressure = v.pressureSmoothed;
        in.swirlX = v.swirl.x; in.swirlY = v.swirl.y;
        for (int k = 0; k < 5; ++k) {
            in.kindY[k] = v.kindY[k];
            in.kindActivity[k] = v.kindActivity[k];
            in.kindPan[k] = v.kindPan[k];
        }
        in.pan = v.pan; in.dotInfluence = v.dotInfluence; in.dotPositionX = v.dotPosition.x; in.phase = v.phase;
        in.age = v.age; in.positionX = v.position.x;
        in.lake = v.layers.lakeGain; in.DS = v.layers.layers[0].level; in.sampleRate = core.sampleRate;
        EXPECT_NEAR(v.bass, bass, 1e-6) << where;
        const test::PartialTargets want = test::referencePartials(in);
        for (int j = 0; j < 20; ++j) {
            const Partial& q = v.partials[j];
            // The gain ramps by gainStep each sample, so its target is where it stands after one
            // control interval.
            const double target = q.gain + core.controlInterval * static_cast<double>(q.gainStep);
            // The absolute part leaves room for a partial whose target is 0, where a relative
            // tolerance would allow nothing.
            EXPECT_NEAR(target, want.target[j], 1e-8 + 2e-5 * std::fabs(want.target[j])) << where << " partial " << j;
            // sin and cos hold the rotation per sample. Its angle times the sample rate over 2 pi
            // is the frequency: at 48 kHz, 0.0288 radians is 220 Hz.
            const double hz = std::atan2(q.sin, q.cos) * core.sampleRate / (2.0 * 3.14159265358979323846);
            EXPECT_NEAR(hz, want.hz[j], 3e-6 * want.hz[j]) << where << " partial " << j;
        }
    }
}

} // namespace
} // namespace lake
