// The snapshot fill against the core's state, field by field, in states where each field
// holds something: voices sounding and free, drops ringing and free, the echo and the
// candle busy or off. The glow follower is evaluated from its definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/engine.h"
#include "engine/engine_core.h"
#include "engine/snapshot.h"

namespace lake {
namespace {

// One row of the test table: what is played and switched on before the fill, and the candle values
// forced just ahead of it. With the default of 40 blocks the run lasts 400 ms.
struct State {
    const char* name;
    int notes;          // notes started (and held) before the fill
    bool release;       // released a tenth of a second before the fill
    bool echo, candle, bypass;
    float mix;          // FX Mix
    float meter, glow;  // the candle's meter and glow follower just before the fill
    int blocks = 40;    // blocks of 10 ms before the fill; few: voices still in their attack
};

float expectedGlow(const State& s) {
    // The clamp comes before the root, so a meter of 0.4 (9 * 0.4 = 3.6) aims at exactly 1.
    const double g = std::sqrt(std::min(1.0, std::max(0.0, 9.0 * s.meter)));
    // Rising and falling use different rates: from 0.6 towards 0.095 the glow loses only 5.2 % of
    // the gap and lands near 0.574.
    double f = s.glow + (g - s.glow) * (g > s.glow ? 0.29 : 0.052);
    // Tested after the step, so a glow of 0.00001 with a silent meter decays to 0.0000095 and
    // becomes a true zero. The negated comparison also sends a NaN mix to zero.
    if (f < 0.00001 || !s.candle || s.bypass || !(s.mix > 0.0f))
        f = 0.0;
    return static_cast<float>(f);
}

// For each state a new engine renders, the candle's inputs are forced, one fill runs, and the
// result is compared with the core as it stands after the fill.
TEST(SnapshotFill, EveryFieldComesFromTheCoreAsDefined) {
    const State states[] = {
        {"quiet", 0, false, false, false, false, 0.5f, 0.0f, 0.0f},
        {"three notes, echo on, glow rising", 3, false, true, true, false, 0.8f, 0.05f, 0.2f},
        {"notes released, glow falling", 4, true, true, true, false, 0.8f, 0.001f, 0.6f},
        {"candle bypassed", 2, false, false, true, true, 0.8f, 0.1f, 0.5f},
        {"candle without mix", 2, false, false, true, false, 0.0f, 0.1f, 0.5f},
        {"glow below its floor", 1, false, false, true, false, 0.5f, 0.0f, 0.00001f},
        {"meter past full", 1, false, false, true, false, 0.5f, 0.4f, 0.1f},
        {"slow attacks under way", 3, false, false, false, false, 0.5f, 0.0f, 0.0f, 3},
    };
    float left[480], right[480];
    for (const State& s : states) {
        auto engine = std::make_unique<Engine>();
        Params& p = engine->params;
        p[ParamId::EchoOn] = s.echo ? 1.0f : 0.0f;
        p[ParamId::EchoLevel] = 0.7f;
        p[ParamId::EchoY] = 1.0f; // the shortest time: echoes within the run
        p[ParamId::Feedback] = 0.5f;
        p[ParamId::FxOn] = s.candle ? 1.0f : 0.0f;
        p[ParamId::FxBypass] = s.bypass ? 1.0f : 0.0f;
        p[ParamId::FxMix] = s.mix;
        p[ParamId::Spray] = 1.0f; // drops while notes sound
        p[ParamId::Drops] = 1.0f;
        for (int n = 0; n < s.notes; ++n)
            engine->noteOn(48 + 7 * n, 0.5f + 0.1f * n, 10 + n, 0);
        // A full Attack is set only for the short run: after 30 ms its voices must still be
        // rising. The other states keep the engine's own value.
        p[ParamId::Attack] = s.blocks < 40 ? 1.0f : p[ParamId::Attack];
        for (int b = 0; b < s.blocks; ++b) {
            // Ten blocks remain from here, which makes the tenth of a second between release and
            // fill.
            if (s.release && b == 30)
                for (int n = 0; n < s.notes; ++n)
                    engine->noteOff(48 + 7 * n, 10 + n, 0);
            engine->process(left, right, 480);
        }
        EngineCore& core = *engine->core;
        // Forced after the last block, because rendering could otherwise change the two values
        // that expectedGlow starts from.
        core.candle.meter = s.meter;
        core.candle.glow = s.glow;

        auto snap = std::make_unique<Snapshot>();
        snap->clear();
        // Everything but target record 0 is overwritten: fill the rest with a marker.
        const TargetPathState record0 = snap->targetPaths[0];
        // Without the marker, a field the fill skipped could still match by holding its cleared
        // value. Record 0 is put back because its cleared content is checked below.
        std::memset(static_cast<void*>(snap.get()), 0x5A, sizeof(Snapshot));
        snap->targetPaths[0] = record0;
        fillSnapshot(*snap, core, p);
        const auto where = ::testing::Message() << s.name;

        EXPECT_NEAR(snap->candleGlow, expectedGlow(s), 1e-6) << where;
        // The tolerance above would accept a tiny remainder, but a candle that is off must give
        // exactly zero.
        if (expectedGlow(s) == 0.0f) {
            EXPECT_EQ(snap->candleGlow, 0.0f) << where;
        }
        // The fill also advances the core: the new glow is stored back as the start of the next
        // step, and the meter is emptied to collect afresh.
        EXPECT_EQ(core.candle.glow, snap->candleGlow) << where;
        EXPECT_EQ(core.candle.meter, 0.0f) << where;
        EXPECT_EQ(std::memcmp(snap->heights, core.water.height, sizeof(snap->heights)), 0) << where;
        EXPECT_EQ(std::memcmp(snap->trails, core.trails, sizeof(snap->trails)), 0) << where;

        double loud = 0.0, shape = 0.0;
        int sounding = 0;
        for (int i = 0; i < kVoiceCount; ++i) {
            const Voice& v = core.voices[i];
            const VoiceView& out = snap->voices[i];
            EXPECT_EQ(out.x, v.position.x) << where << " voice " << i;
            EXPECT_EQ(out.y, v.position.y) << where << " voice " << i;
            EXPECT_NEAR(out.loudness, double(v.velocity) * v.attack * v.level, 1e-7) << where << " voice " << i;
            EXPECT_EQ(out.age, v.age) << where << " voice " << i;
            // A free voice is marked by note -1 alone; its position, loudness and age are still
            // copied and compared.
            EXPECT_EQ(out.note, v.active ? v.note : -1) << where << " voice " << i;
            if (v.active) {
                ++sounding;
                const double l = double(v.velocity) * v.attack * v.level;
                loud += l;
                shape += l * v.layers.morph;
            }
        }
        // Released voices may already be free after 100 ms, so the count is required only while
        // the notes are held.
        if (s.notes > 0 && !s.release) {
            EXPECT_GE(sounding, s.notes) << where;
        }
        if (s.blocks < 40) {
            for (int i = 0; i < s.notes; ++i)
                EXPECT_LT(core.voices[i].attack, 0.9f) << where; // the attack is part of the loudness
        }
        // The mean is weighted by loudness: 0.6 at morph 0.5 and 0.2 at morph 0.1 give 0.32 / 0.8
        // = 0.4. Near silence the Shape parameter stands in, which avoids dividing by zero.
        if (loud > 0.001) {
            EXPECT_NEAR(snap->meanShape, shape / loud, 1e-5) << where;
        } else {
            EXPECT_EQ(snap->meanShape, p[ParamId::Shape]) << where;
        }
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(snap->objectActivity[k], core.water.activity[k]) << where;
            EXPECT_EQ(snap->pulsePhases[k], core.transport.pulsePhases[k]) << where;
        }
        // Meter 0.05 shows as 0.55, and anything from 1/11 up shows as 1.
        EXPECT_EQ(snap->echoActivity.left, std::min(1.0f, 11.0f * core.echo.meters[0])) << where;
        EXPECT_EQ(snap->echoActivity.right, std::min(1.0f, 11.0f * core.echo.meters[1])) << where;
        if (s.echo && s.blocks >= 40) {
            EXPECT_GT(snap->echoActivity.left + snap->echoActivity.right, 0.0f) << where;
        }
        EXPECT_EQ(snap->outputPeak.left, core.meterLeft) << where;
        EXPECT_EQ(snap->outputPeak.right, core.meterRight) << where;
        EXPECT_EQ(snap->bpm, core.transport.bpm) << where;
        EXPECT_EQ(snap->hostPlaying, 1) << where; // no host: the transport always runs
        EXPECT_EQ(snap->hostTempo, 0) << where;
        int ringing = 0;
        for (int i = 0; i < kDropCount; ++i) {
            const Drop& d = core.drops[i];
            const DropView& out = snap->drops[i];
            // A drop with zero amplitude is free and shows 0 whatever its gain; a ringing one with
            // gain 0.02 shows 0.42.
            const float level = d.amplitude == 0.0f ? 0.0f : std::min(1.0f, std::max(0.0f, 21.0f * d.gain));
            EXPECT_EQ(out.level, level) << where << " drop " << i;
            EXPECT_EQ(out.x, d.x) << where << " drop " << i;
            EXPECT_EQ(out.y, d.y) << where << " drop " << i;
            EXPECT_EQ(out.age, d.age) << where << " drop " << i;
            EXPECT_EQ(out.tag, -1) << where << " drop " << i;
            ringing += d.amplitude != 0.0f;
        }
        // Record t belongs to objectPaths[t - 1], so target 10 reads entry 9 and record 0 has no
        // source.
        for (int t = 1; t <= 10; ++t) {
            EXPECT_EQ(snap->targetPaths[t].step, core.transport.objectPaths[t - 1].step) << where;
            EXPECT_EQ(snap->targetPaths[t].note, core.transport.objectPaths[t - 1].note) << where;
            EXPECT_EQ(snap->targetPaths[t].x, core.transport.objectPaths[t - 1].x) << where;
        }
        EXPECT_EQ(snap->targetPaths[0].step, -1) << where;
        EXPECT_EQ(snap->targetPaths[0].note, -1) << where;
        EXPECT_EQ(snap->mainPathStep, core.transport.mainPath.step) << where;
        EXPECT_EQ(snap->mainPathNote, core.transport.mainPath.note) << where;
        EXPECT_EQ(snap->mainTarget, core.transport.mainTarget) << where;
        EXPECT_EQ(snap->mainPathPhase, core.transport.mainPhase) << where;
        EXPECT_EQ(snap->loopPreview, core.transport.loopPreview) << where;
        EXPECT_EQ(snap->radioPathOn, core.radio.pathLength != 0.0f ? 1 : 0) << where;
        EXPECT_EQ(snap->fxPathOn, core.transport.fxPath.length != 0 ? 1 : 0) << where;
        if (s.notes > 0 && s.blocks >= 40) {
            EXPECT_GT(ringing, 0) << where; // the notes' drops are in the comparison
        }
    }
}

} // namespace
} // namespace lake
