/*
 * Turns parameters, lake objects and water into the sound targets of each voice, once per control
 * tick. prepareTick must run first: it gathers what the voices share into a TickContext, which
 * tickVoice then reads while taking one voice from release through glide, object influence, pitch
 * and envelope to pan. Values for this tick alone go into VoiceTickValues, while the Voice carries
 * the smoothed state from tick to tick. The order of steps matters, because later ones read what
 * earlier ones have just smoothed, while release still sees the CORE and GLASS amounts of the
 * previous tick.
 */
#include "engine/params.h"
#include "engine/voice/control_tick.h"

#include <cmath>
#include <cstring>

#include "engine/engine_core.h"
#include "engine/voice/partial_bank.h"
#include "engine/voice/stereo_stage.h"
#include "engine/voice/voice_math.h"

namespace lake {

namespace {

// A NaN comes out as -1, since the first comparison fails.
inline float clampSigned(float x) { return x > -1.0f ? (x < 1.0f ? x : 1.0f) : -1.0f; }
inline float minf(float a, float b) { return b < a ? b : a; }

// exp x of the body decay, the one of the voice before when x is the same.
float decayExp(const TickContext& c, float x) {
    // Comparing bit patterns reuses a result only for exactly the same exponent, so sharing never
    // changes a voice's sound.
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    if (!c.decayKnown || c.decayExponentBits != bits) {
        c.decayValue = fastExp(x);
        c.decayExponentBits = bits;
        c.decayKnown = true;
    }
    return c.decayValue;
}

// The signed water height under a lake position.
float heightAt(const WaterField& w, float x, float y) {
    // Clamping keeps the lookup inside columns 8..215 and rows 8..135. The columns narrow with
    // depth: the full width spans 207 cells at y = 0 but only about 147 at y = 1.
    float u = clamp01(x), v = clamp01(y);
    int column = static_cast<int>((1.0f - 0.29f * v) * (u - 0.5f) * 207.0f + 112.0f);
    int row = static_cast<int>((1.4f - 0.4f * v) * 127.0f * v + 8.5f);
    return w.height[row][column];
}

// The step now sounding in the sequencer of a path voice, -1 when none.
int pathSequencerStep(const EngineCore& core, std::int32_t id) {
    if (id == VoiceId::MainPathVoice)
        return core.transport.mainPath.step;
    // Own-path voices have the ids just after the main path's, so target t reads objectPaths[t -
    // 1]; an id outside that range counts as having no step.
    int t = id - VoiceId::MainPathVoice;
    return t >= 1 && t <= kPathBlocks ? core.transport.objectPaths[t - 1].step : -1;
}

} // namespace

void prepareTick(TickContext& c, const EngineCore& core, const Params& block, const Params& work) {
    c.block = &block;
    c.work = &work;
    c.dt = core.tickSeconds;
    c.interval = core.controlInterval;
    c.sampleRate = core.sampleRate;
    c.bend = fastExp2((work[ParamId::PitchBend] - 0.5f) / 3.0f);
    c.objectCount = 0;
    for (int k = 0; k < kObjectSlots; ++k) {
        ObjectKind kind = objectKindOf(work, k);
        if (kind == ObjectKind::Empty)
            continue;
        // Occupied slots are packed together, so an index into c.objects is not a slot number; the
        // water activity and pulse phase must still be read by slot k.
        TickObject& o = c.objects[c.objectCount++];
        o.kind = static_cast<std::int32_t>(kind);
        o.x = work[ParamId::ObjectX + 3 * k];
        o.y = work[ParamId::ObjectY + 3 * k];
        o.strength = work[ParamId::ObjectStrength + k];
        o.activity = core.water.activity[k];
        o.swirlX = o.swirlY = 0.0f;
        if (kind == ObjectKind::Pulse) {
            double s, co;
            // One beat cycle is one full turn: phase 0 gives the swirl (1, 0) and phase 0.25 gives
            // (0, 1).
            sinCos(6.283185307179586 * static_cast<double>(core.transport.pulsePhases[k]), s, co);
            o.swirlX = static_cast<float>(co);
            o.swirlY = static_cast<float>(s);
        }
    }
    c.pointerHeight = heightAt(core.water, work[ParamId::WaterX], work[ParamId::WaterY]);
    c.dotMoved = core.transport.pathDotMoved != 0;
    c.dot = core.transport.pathDotPosition;
    c.panFollowsPointer = core.transport.mainTarget == static_cast<int>(PathTarget::PointerDot) ||
                          core.transport.objectPaths[0].moving != 0;
    c.water = decodeList(work[ParamId::Water], 5);
    c.radioTape = core.radio.tickTape;
    c.songPosition = core.transport.songPosition;
    // Both caches start each tick empty; their stored bits mean nothing until a voice has filled
    // them.
    c.ageTerms.valid = false;
    c.decayKnown = false;
}

void tickVoice(EngineCore& core, Voice& v, const TickContext& c) {
    const Params& p = *c.work;
    const float dt = c.dt;
    VoiceTickValues t;
    t.pathVoice = isPathVoice(v.id);

    // 1. Hold.
    if (!decodeToggle(p[ParamId::Hold]))
        v.heldByHold = 0;

    // 2. Release: 60 dB in T seconds.
    if (!v.gate && !v.heldByHold) {
        // exp(-6.91) is about 0.001, hence the 60 dB. At Release 0.5 an ordinary voice takes 2.32
        // s, and a full CORE amount stretches that to about 3.5 s. A path voice takes 0.675 s
        // while its sequencer has a step, but only 0.14 s once it has none.
        const float x = p[ParamId::Release];
        float T;
        if (t.pathVoice)
            T = pathSequencerStep(core, v.id) < 0 ? 0.14f : 0.75f * x + 0.3f;
        else
            T = (8.8f * x * x + 0.12f) * (1.0f + 0.52f * v.core + 0.23f * v.glass);
        v.level *= fastExp(-6.91f * dt / T);
        // At about -82 dB the voice goes back to rest. Returning here matters, as the steps below
        // would write fresh state into it.
        if (v.level < 8e-5f) {
            v.init();
            return;
        }
    }

    // 3. Glide.
    if (v.gliding)
        v.velocity += minf(42.0f * dt, 1.0f) * (v.velocityTarget - v.velocity);
    // A glideTime of 0 never enters, so the division below is valid.
    if (v.glideElapsed < v.glideTime) {
        const float e = minf(v.glideTime, v.glideElapsed + dt);
        v.glideElapsed = e;
        const float u = e / v.glideTime;
        const float s = u * (0.7f + 0.3f * u * (3.0f - 2.0f * u));
        // Interpolating the logarithm makes the glide even in pitch rather than in Hz. The end
        // takes the note's own frequency, so no rounding of the exponent remains in the held
        // pitch.
        v.frequency = u < 1.0f ? fastExp2(v.glideLogDelta * s + v.glideLogStart) : noteFrequency(v.note);
        v.position.x = v.glideFrom.x + s * (v.glideTo.x - v.glideFrom.x);
        v.position.y = v.glideFrom.y + s * (v.glideTo.y - v.glideFrom.y);
    }

    // 4. The held pointer voice follows the pointer itself.
    if (v.gate && v.id == VoiceId::PointerVoice) {
        // The block copy holds the pointer itself, whereas the working copy can hold a position
        // set by a path. Running after the glide, this replaces its position outright, but only
        // eases the frequency towards the new note.
        const Params& b = *c.block;
        v.position = PointXY{b[ParamId::WaterX], b[ParamId::WaterY]};
        v.note = pointerNote(b[ParamId::WaterX]);
        v.frequency += minf(68.0f * dt, 1.0f) * (noteFrequency(v.note) - v.frequency);
    }

    // 5. Influence of the objects on the lake.
    float total[5] = {}, panSum[5] = {}, ySum[5] = {}, actSum[5] = {};
    float sumPull = 0.0f, pullPan = 0.0f, pullDepthSum = 0.0f, motionSum = 0.0f;
    float swirlX = 0.0f, swirlY = 0.0f;
    for (int i = 0; i < c.objectCount; ++i) {
        const TickObject& o = c.objects[i];
        const float dx = o.x - v.position.x, dy = o.y - v.position.y;
        // Nearness is 1 at the object and falls faster sideways than in depth: 0.5 away in x
        // leaves about 0.29, 0.5 away in y about 0.44.
        const float H = 1.0f / (10.0f * dx * dx + 5.0f * dy * dy + 1.0f);
        const float F = o.activity, w = o.strength;
        const bool bass = o.kind == static_cast<int>(ObjectKind::Bass);
        const float I = bass ? w * (0.61f + 0.49f * H + 0.13f * F) : w * (0.39f + 0.64f * H + 0.16f * F);
        const float panX = 2.0f * o.x - 1.0f;
        float q = (1.6f * H + 0.55f) * w;
        // Bass stones pull far harder: at full strength right under the voice q is 10.32, against
        // 2.15 for the other kinds.
        if (bass)
            q *= 4.8f;
        sumPull += q;
        pullPan += q * panX;
        pullDepthSum += q * (1.0f - o.y);
        // Empty slots never reach this list, so index 0 stays zero and the smoothing loop below
        // can start at 1.
        total[o.kind] += I;
        panSum[o.kind] += I * panX;
        ySum[o.kind] += I * o.y;
        actSum[o.kind] += I * F;
        motionSum += (0.24f * H + 0.1f) * F * w;
        if (o.kind == static_cast<int>(ObjectKind::Pulse)) {
            swirlX += o.swirlX * w * (0.61f + 0.39f * H);
            swirlY += o.swirlY * w * (0.68f + 0.32f * H);
        }
    }

    // 6. Means and smoothing.
    t.meanPan = sumPull > 0.001f ? pullPan / sumPull : 0.0f;
    t.meanDepth = sumPull > 0.001f ? pullDepthSum / sumPull : 0.0f;
    t.pull = clamp01(1.35f * sumPull);
    // Age is still 0 only in a voice's first tick, where the larger weight brings the smoothed
    // values almost or fully to their targets instead of letting them creep up from rest. With dt
    // = 0.001 the weight is 1, then 0.032 in later ticks.
    const float a = v.age == 0.0f ? minf(1.0f, 1000.0f * dt) : minf(1.0f, 32.0f * dt);
    const float b = minf(1.0f, 43.0f * dt);
    t.a = a;
    for (int k = 0; k < 5; ++k)
        t.total[k] = total[k];
    v.swirl.x += a * (clampSigned(swirlX) - v.swirl.x);
    v.swirl.y += a * (clampSigned(swirlY) - v.swirl.y);
    v.pressureSmoothed += b * (v.pressure - v.pressureSmoothed);
    v.pullDepth += a * (0.13f * (1.0f - t.pull) + t.pull * t.meanDepth - v.pullDepth);
    for (int k = 1; k < 5; ++k) {
        float tp = t.meanPan, ty = 0.5f, ta = 0.0f;
        // A kind with next to no influence has no mean of its own, so it drifts to the common pan,
        // middle depth and no activity.
        if (total[k] > 1e-4f) {
            tp = panSum[k] / total[k];
            ty = ySum[k] / total[k];
            ta = actSum[k] / total[k];
        }
        v.kindPan[k] += a * (tp - v.kindPan[k]);
        v.kindY[k] += a * (ty - v.kindY[k]);
        v.kindActivity[k] += a * (ta - v.kindActivity[k]);
    }
    v.bass += a * (clamp01(1.12f * total[1]) - v.bass);
    v.glass += a * (clamp01(total[2]) - v.glass);
    v.core += a * (clamp01(total[3]) - v.core);
    v.pulse += a * (clamp01(1.7f * total[4]) - v.pulse);

    // 7. Drops.
    if (decodeToggle(p[ParamId::Drops]) && p[ParamId::Spray] > 0.0f) {
        if (v.dropsLeft > 0 && v.age >= v.nextDrop)
            tickVoiceDrops(core, v, t, c);
    } else {
        // Switching Drops off or Spray to 0 abandons the drops still due, so switching back on
        // does not resume them.
        v.dropsLeft = 0;
    }

    // 8. Water motion under the voice and under the pointer.
    t.hV = heightAt(core.water, v.position.x, v.position.y);
    t.hP = c.pointerHeight;
    // Heights are signed; taking their size makes crests and troughs count alike.
    v.waterMotion += a * (clamp01(0.43f * std::fabs(t.hV) + motionSum + 0.54f * std::fabs(t.hP)) - v.waterMotion);

    // 9. Brightness.
    const float bright = clamp01(p[ParamId::Light] + 0.78f * (0.5f - p[ParamId::WaterY]) +
                                   0.12f * (v.velocity - 0.6f) + 0.25f * p[ParamId::Modulation] +
                                   0.37f * v.pressureSmoothed - 0.39f * v.bass + 0.2f * v.glass +
                                   0.14f * v.waterMotion + 0.34f * v.swirl.x - 0.24f * v.pullDepth + 0.1f);

    // 10. A dot moved by a path colours the tone of the ordinary voices.
    if (c.dotMoved) {
        v.dotInfluence += a * ((t.pathVoice ? 0.0f : 1.0f) - v.dotInfluence);
        v.dotPosition.x += a * (c.dot.x - v.dotPosition.x);
        v.dotPosition.y += a * (c.dot.y - v.dotPosition.y);
    } else {
        // Only the influence fades; the last dot position stays, so the tone does not jump while
        // the effect dies away.
        v.dotInfluence += a * (0.0f - v.dotInfluence);
    }
    t.dotTone = clamp01(0.36f * (v.dotPosition.x - 0.5f) + 1.5f * (0.5f - v.dotPosition.y) + 0.5f);

    // 11. Smoothed brightness and drift depth.
    v.brightness += a * (bright + 0.78f * v.dotInfluence * (t.dotTone - bright) - v.brightness);
    v.driftDepth += a * (clamp01(0.3f * p[ParamId::Modulation] + 0.48f * v.pulse + p[ParamId::Drift] + 0.02f) -
                         v.driftDepth);

    // 12. Slow modulation and the sounding pitch.
    const float phi = v.phase;
    {
        const float x1 = (1.17f + 2.45f * v.pulse) * v.age + phi;
        const float x2 = (3.46f + 4.4f * v.pulse) * v.age + 0.4f * phi;
        double sin1, cos1, sin2, cos2;
        sinCos2(static_cast<double>(x1), static_cast<double>(x2), sin1, cos1, sin2, cos2);
        t.s1 = static_cast<float>(sin1);
        t.s2 = static_cast<float>(sin2);
    }
    // The swirl bends pitch even at zero drift depth, by up to 1.1 %, about 19 cents.
    t.f = v.frequency * c.bend *
          (1.0f + v.driftDepth * (0.0018f * t.s1 + 0.0014f * t.s2 + 0.0016f * t.hV + 0.0015f * t.hP +
                                  0.004f * v.pulse * t.s2) +
           0.011f * v.swirl.y);

    // 13. Envelopes and amplitude.
    const float x2 = p[ParamId::Attack], x3 = p[ParamId::Release];
    // At Attack 0.5 this is about 0.234 s for an ordinary voice and 0.0315 s for a path voice. The
    // constant terms keep A above 0 for the division below.
    const float A = t.pathVoice ? 0.025f * x2 + 0.019f : (1.85f * x2 * x2 * x2 + 0.0025f) * (1.0f + 0.95f * v.core);
    t.attackTime = A;
    v.age += dt;
    v.attack = minf(v.age / A, 1.0f);
    // (exp of -0 is exactly 1: no call before the decay starts)
    if (t.pathVoice) {
        float held = v.age - A;
        v.decay = held > 0.0f ? decayExp(c, -held / (0.24f * x3 + 0.19f)) : 1.0f;
    } else {
        // Ordinary voices start decaying at 56 % of the attack, path voices only when it is
        // complete.
        float held = v.age - 0.56f * A;
        v.decay = held > 0.0f ? decayExp(c, -held / (0.65f * x3 + 0.084f + 0.17f * v.core)) : 1.0f;
    }
    const float floorLevel = t.pathVoice ? (v.gliding ? 0.58f : 0.115f)
                                         : 0.11f * v.waterMotion + 0.16f * v.core + 0.36f * x2 + 0.21f;
    // The envelope falls from 1 towards the floor, not to 0: a floor of 0.21 at decay 0.5 gives
    // 0.605. It is passed on separately and is not part of amp.
    t.env = floorLevel + (1.0f - floorLevel) * v.decay;
    // Below velocity 0.25 the level drops further: at 0.125 m is 0.5 and the factor 0.77, at 0 it
    // is 0.08.
    const float m = v.velocity < 0.25f ? 1.0f - 4.0f * v.velocity : 0.0f;
    const float at = v.attack;
    float amp = at * at * (3.0f - 2.0f * at) * 0.16f * (0.84f * v.velocity + 0.16f) * (1.0f - 0.92f * m * m) *
                v.level * (1.0f - 0.57f * v.pullDepth) * (1.0f - 0.14f * v.pulse + 0.54f * v.swirl.x) *
                (1.0f + 0.25f * v.pressureSmoothed);
    if (t.pathVoice)
        amp *= 0.81f;
    t.amp = amp;

    // 14. The Paper Radio, with the pan of the previous tick.
    if (c.radioTape != nullptr || v.radio.tape != nullptr)
        tickVoiceRadio(core, v, t, c);

    // 15. Pan: the voice's place, the pull of the stones and the swirl of the lilies.
    const float waterX = p[ParamId::WaterX];
    const float pull = t.pull;
    // At full pull only 32 % of the voice's own place remains and the objects' mean takes over,
    // leaning towards the bass stones as the bass amount grows.
    float pt = (1.0f - 0.68f * pull) * (0.17f * (2.0f * waterX - 1.0f) + 0.66f * (v.position.x - 0.5f)) +
               (0.75f + 0.13f * v.bass) * pull * (t.meanPan + 0.62f * v.bass * (v.kindPan[1] - t.meanPan)) +
               0.61f * v.swirl.y;
    if (c.panFollowsPointer)
        pt = 0.45f * pt + 0.63f * (2.0f * waterX - 1.0f);
    // The limit applies to the target; since v.pan moves by a weight of at most 1, it cannot
    // overshoot it.
    pt = pt < -0.76f ? -0.76f : (pt > 0.76f ? 0.76f : pt);
    v.pan += a * (pt - v.pan);

    // 16. Targets of the sound generators.
    setupStereoStage(v, t, c);
    setupPartialBank(v, t, c);
}

} // namespace lake
