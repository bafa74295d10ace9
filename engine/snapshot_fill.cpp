/*
 * Copies the core's state after a water tick into the record the user interface reads. The large
 * planes go over as blocks and most of the rest field by field, while loudness, mean shape, drop
 * level and the on flags are worked out here.
 */
#include <cstring>

#include "engine/engine_core.h"
#include "engine/snapshot.h"

namespace lake {

void fillSnapshot(Snapshot& s, EngineCore& core, const Params& p, bool heightsCopied) {
    // The memcpy calls rely on equal sizes; a matching size does not prove matching element order,
    // so change both layouts together.
    static_assert(sizeof(s.heights) == sizeof(core.water.height));
    static_assert(sizeof(s.trails) == sizeof(core.trails));
    if (!heightsCopied)
        std::memcpy(s.heights, core.water.height, sizeof(s.heights));
    s.candleGlow = core.candle.updateGlow(p);
    std::memcpy(s.trails, core.trails, sizeof(s.trails));

    float loudSum = 0.0f, shapeSum = 0.0f;
    for (int i = 0; i < kVoiceCount; ++i) {
        const Voice& v = core.voices[i];
        VoiceView& out = s.voices[i];
        out.x = v.position.x;
        out.y = v.position.y;
        out.loudness = v.velocity * v.attack * v.level;
        out.age = v.age;
        out.note = v.active ? v.note : -1;
        if (v.active) {
            loudSum += out.loudness;
            shapeSum += out.loudness * v.layers.morph;
        }
    }

    for (int k = 0; k < kObjectSlots; ++k)
        s.objectActivity[k] = core.water.activity[k];
    // Mean morph weighted by loudness: voices of 0.6 at morph 0.2 and 0.2 at morph 1.0 give 0.32 /
    // 0.8 = 0.4. Near silence the divisor approaches 0, so the Shape parameter stands in.
    s.meanShape = loudSum > 0.001f ? shapeSum / loudSum : p[ParamId::Shape];

    const Transport& t = core.transport;
    s.bpm = t.bpm;
    s.hostTempo = t.hostTempo > 0.0 ? 1 : 0;
    s.hostPlaying = t.transportRunning;
    for (int target = 1; target <= kPathBlocks; ++target) {
        const PathSequencer& q = t.objectPaths[target - 1];
        TargetPathState& out = s.targetPaths[target];
        out.x = q.x;
        out.y = q.y;
        out.moving = q.moving;
        out.step = q.step;
        out.note = q.note;
    }
    s.mainPathPhase = t.mainPhase;
    s.mainPathPosition = {t.mainPath.x, t.mainPath.y};
    s.mainTarget = t.mainTarget;
    // updateTransport zeroes this length on ticks when the radio path does not run, so it doubles
    // as the on flag.
    s.radioPathOn = core.radio.pathLength != 0.0f ? 1 : 0;
    s.radioPathPosition = t.radioPathPosition;
    s.fxPathOn = t.fxPath.length != 0 ? 1 : 0;
    s.fxPathPosition = t.fxPath.position;
    s.loopPreview = t.loopPreview;
    s.mainPathStep = t.mainPath.step;
    s.mainPathNote = t.mainPath.note;
    for (int k = 0; k < kObjectSlots; ++k)
        s.pulsePhases[k] = t.pulsePhases[k];
    s.echoActivity = {core.echo.activity(0), core.echo.activity(1)};
    for (int i = 0; i < kDropCount; ++i) {
        const Drop& d = core.drops[i];
        DropView& out = s.drops[i];
        out.x = d.x;
        out.y = d.y;
        float level = 21.0f * d.gain;
        // Clamped to 0..1: gain 0.02 gives 0.42, gain 0.05 gives 1.05 and so 1. A NaN fails the
        // first comparison and becomes 0.
        out.level = d.amplitude == 0.0f ? 0.0f : (level > 0.0f ? (level < 1.0f ? level : 1.0f) : 0.0f);
        out.age = d.age;
        out.tag = -1;
    }
    s.outputPeak = {core.meterLeft, core.meterRight};
}

} // namespace lake
