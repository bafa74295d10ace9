// The water tick, 72 times a second of audio: the pointer's wake, the voices' trails and
// rings, the lilies' swirls and beats, the echo's bounces, one step of the field and the
// display snapshot.
#include <cmath>
#include <cstring>

#include "engine/params.h"
#include "engine/water/drops.h"
#include "engine/engine.h"
#include "engine/engine_core.h"

namespace lake {

namespace {
constexpr float kTwoPi = 6.28318530717958647692f;
inline bool sounding(const Voice& v) { return v.active && (v.gate || v.heldByHold); }
} // namespace

void EngineCore::waterTick(Params& p, Engine& engine) {
    WaterTickCounters& counters = waterCounters;

    // 1. The pointer dot stirs the water wherever it moves, played or not.
    {
        const float x = p[ParamId::WaterX], y = p[ParamId::WaterY];
        const float d = std::hypot(x - lastPointer.x, y - lastPointer.y);
        if (d > 0.001f)
            water.splash(x, y, std::fmin(6.0f * d, 0.53f));
        lastPointer = {x, y};
    }

    // 2. Trails: one point per tick, newest first; a gliding voice draws its wake.
    for (int i = 0; i < kVoiceCount; ++i) {
        TrailPoint* trail = trails[i];
        std::memmove(trail + 1, trail, sizeof(TrailPoint) * (kTrailPoints - 1));
        trail[0] = {0.0f, 0.0f, 0.0f};
        Voice& v = voices[i];
        if (!v.active || !v.moving)
            continue;
        const float dx = v.position.x - v.wakeFrom.x;
        const float dy = v.position.y - v.wakeFrom.y;
        const float d = std::hypot(dx, 0.54f * dy);
        if (d > 0.0001f) {
            int n = static_cast<int>(98.0f * d) + 1;
            n = n < 1 ? 1 : (n > 16 ? 16 : n);
            const float a = std::fmin(6.0f * d / static_cast<float>(n), 0.116f) * (0.45f * v.velocity + 0.55f);
            for (int k = 1; k <= n; ++k) {
                const float f = static_cast<float>(k) / static_cast<float>(n);
                water.splash(v.wakeFrom.x + f * dx, v.wakeFrom.y + f * dy, a);
            }
            trail[0] = {v.position.x, v.position.y, std::sqrt(std::fmin(1.0f, 130.0f * d)) * v.velocity};
        }
        v.wakeFrom = v.position;
        v.moving = v.glideElapsed < v.glideTime ? 1 : 0;
    }

    // 3. Every sounding voice keeps a ring oscillating at its pitch-dependent size.
    float loudness = 0.0f;
    const float bend = std::exp2((p[ParamId::PitchBend] - 0.5f) / 3.0f);
    for (Voice& v : voices) {
        if (!sounding(v))
            continue;
        float z = 2.0f * std::sqrt(v.frequency * bend / 110.0f);
        z = z > 0.95f ? (z < 6.6f ? z : 6.6f) : 0.95f;
        float phase = v.wakePhase + z / 72.0f;
        v.wakePhase = phase - std::floor(phase);
        water.addRing(v.position.x, v.position.y, z,
                      std::sin(kTwoPi * v.wakePhase) * z * -0.009f * std::fmin(1.0f, 7.0f * v.age) *
                          (1.0f + 0.42f * v.pressureSmoothed) * (0.42f + 0.58f * v.attack) *
                          (0.12f + 0.88f * v.velocity));
        if (v.pressureSmoothed > v.pressureFloor + 0.18f) {
            water.addRing(v.position.x, v.position.y, z, 0.17f * (v.pressureSmoothed - v.pressureFloor));
            v.pressureFloor = v.pressureSmoothed;
        } else if (v.pressureSmoothed < v.pressureFloor) {
            v.pressureFloor = v.pressureSmoothed;
        }
        loudness = std::fmax(loudness, v.velocity * v.attack);
    }

    // 4. Lilies: a swirl every tick, a splash on every beat, and now and then a drop from
    // the nearest held voice.
    const bool dropsOn = decodeToggle(p[ParamId::Drops]) && p[ParamId::Spray] > 0.0f;
    for (int k = 0; k < kObjectSlots; ++k) {
        if (objectKindOf(p, k) != ObjectKind::Pulse)
            continue;
        const float x = p[ParamId::ObjectX + 3 * k], y = p[ParamId::ObjectY + 3 * k];
        const float s = p[ParamId::ObjectStrength + k];
        const float phi = transport.pulsePhases[k];
        water.splash(x + 0.028f * std::cos(kTwoPi * phi), y + 0.045f * std::sin(kTwoPi * phi), 0.059f * s);
        if (!(counters.lilyPhase[k] > phi || counters.waterTicks == 0))
            continue;
        water.splash(x, y, 1.02f * s);
        const Voice* nearest = nullptr;
        float best = 10.0f;
        for (const Voice& v : voices) {
            if (!sounding(v))
                continue;
            const float dist = std::fabs(v.position.x - x) + std::fabs(v.position.y - y);
            if (dist < best) {
                best = dist;
                nearest = &v;
            }
        }
        if (!nearest || !dropsOn)
            continue;
        const float f = ((counters.waterTicks & 1u) == 0 ? 3.0f : 2.0f) * nearest->frequency;
        const float a = p[ParamId::Spray] * s * nearest->velocity * 0.062f;
        if (f >= 35.0f && a >= 0.0002f && f <= 0.41f * sampleRate) {
            DropStart start{clamp01(x), clamp01(y), sampleRate, f, 0.65f, a, 0.11f};
            placeDrop(drops, kDropCount, dropWrite, start);
            water.splash(x, y, std::fmin(9.0f * a, 0.41f));
        }
    }
    for (int k = 0; k < kObjectSlots; ++k)
        counters.lilyPhase[k] = transport.pulsePhases[k];

    // 5. The strider's echoes bounce on the water, left at the strider, right mirrored.
    {
        const float ex = p[ParamId::EchoX], ey = p[ParamId::EchoY];
        float* const bounce[2] = {&counters.bounce.left, &counters.bounce.right};
        const float bx[2] = {ex, 1.0f - ex};
        for (int c = 0; c < 2; ++c) {
            const float a = clamp01(9.0f * echo.bouncePeak[c]);
            if (a > *bounce[c] + 0.026f)
                water.splash(bx[c], ey, 0.78f * a);
            *bounce[c] = std::fmax(0.87f * *bounce[c], a);
            echo.bouncePeak[c] = 0.0f;
        }
    }

    // 6.
    Snapshot& snapshot = engine.snapshots[engine.snapshotWrite];
    water.step(p, loudness, voicing.startVelocityPeak, snapshot.heights);
    voicing.startVelocityPeak = 0.0f;
    counters.waterTicks += 1u; // wraps after 2^32 ticks (about 690 days)

    // 7.
    fillSnapshot(snapshot, *this, p, true);
    engine.publishSnapshot();
}

} // namespace lake
