// Where drops come from: a sounding voice throws a few (the Spray control), and the drops'
// envelopes and pitches with the voices' means move on once per control tick.
#include <cmath>

#include "engine/params.h"
#include "engine/voice/control_tick.h"
#include "engine/water/drops.h"
#include "engine/engine_core.h"

namespace lake {

namespace {
constexpr float kGoldenAngle = 2.3999629f; // radians
} // namespace

// The drop spawn of one voice, when Drops is on, Spray > 0, the voice has drops left and
// its age has reached nextDrop (the caller checks). [audio thread]
void tickVoiceDrops(EngineCore& core, Voice& v, const VoiceTickValues& t, const TickContext& c) {
    const Params& p = *c.work;
    const float spray = p[ParamId::Spray];
    const float u = static_cast<float>(v.dropsLeft) * kGoldenAngle + v.phase;
    const float s1 = std::sin(u);
    const float s2 = std::sin(2.347f * u);

    // The first drop an octave up, the others two octaves up, or a fifth or two octaves and
    // a fifth above that, by the golden-angle sequence.
    float multiple = 4.0f;
    if (v.nextDrop < 0.01f)
        multiple = 2.0f;
    else if (s1 > 0.62f)
        multiple = 6.0f;
    else if (s1 < -0.6f)
        multiple = 3.0f;
    const float fd = multiple * v.frequency;
    const float a = spray * (0.023f + 0.043f * spray) * (1.0f - 0.39f * v.pullDepth) * (1.0f - 0.55f * v.bass) *
                    v.velocity * v.level * (0.77f + 0.23f * s2);

    if (!(fd < 35.0f || a < 0.0002f || fd > 0.41f * c.sampleRate)) {
        DropStart start;
        start.x = clamp01(v.position.x + 0.22f * s1 + 0.19f * t.meanPan);
        start.y = clamp01(v.position.y + 0.13f * s2);
        start.sampleRate = c.sampleRate;
        start.frequency = fd;
        start.decayTime = 0.63f * p[ParamId::Release] + 0.27f + 0.17f * s2;
        start.amplitude = a;
        start.fall = 0.11f + 0.16f * clamp01(5.0f * (0.48f - start.decayTime));
        placeDrop(core.drops, kDropCount, core.dropWrite, start);
        core.water.splash(start.x, start.y, std::fmin(9.0f * a, 0.41f));
    }
    v.dropsLeft -= 1;
    v.nextDrop += 0.087f + 0.05f * s2;
}

void tickDropsAndMeans(EngineCore& core, const Params& p) {
    const float dt = core.tickSeconds;
    const bool enabled = p[ParamId::Spray] > 0.0f && decodeToggle(p[ParamId::Drops]);
    tickDrops(core.drops, kDropCount, enabled, dt, core.controlInterval);

    float bass = 0.0f, pull = 0.0f;
    int active = 0;
    for (const Voice& v : core.voices) {
        if (!v.active)
            continue;
        bass += v.bass;
        pull += v.pullDepth;
        ++active;
    }
    if (active > 0) {
        bass /= static_cast<float>(active);
        pull /= static_cast<float>(active);
    }
    const float c = clamp01(30.0f * dt);
    core.meanBass += c * (bass - core.meanBass);
    core.meanPullDepth += c * (pull - core.meanPullDepth);
}

} // namespace lake
