/*
 * Checks the ringing drops at two levels. The first tests drive a bare array of slots through
 * placeDrop, tickDrops and renderDrops: a tick sets gainStep for the next 48 samples and rendering
 * walks gain along it, so tests that render nothing add gainStep * 48 by hand. The fixture tests
 * start from a voice of a real engine instead, where tickVoiceDrops writes to the shared
 * core.drops, core.dropWrite and water field, and tickDropsAndMeans smooths two voice averages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/voice/control_tick.h"
#include "engine/water/drops.h"
#include "engine/engine.h"
#include "engine/engine_core.h"

namespace lake {
namespace {

// Mid-lake at 48 kHz; the closing 0.11 is the pitch fall that the envelope test puts into its
// expected value.
DropStart start(float frequency, float decay, float amplitude) {
    return DropStart{0.5f, 0.5f, 48000.0f, frequency, decay, amplitude, 0.11f};
}

TEST(Drops, SlotsAreTakenInTurnAndTheSeventeenthReplacesTheOldest) {
    Drop drops[kDropCount];
    std::uint32_t write = 0;
    for (int i = 0; i < 16; ++i)
        placeDrop(drops, kDropCount, write, start(100.0f + i, 0.5f, 0.01f));
    EXPECT_EQ(write, 16u);
    // Slot 16 % 16 = 0 is reused next. Leftover age and gain are planted in it because a drop that
    // kept them would begin part-way through its envelope.
    drops[0].age = 0.3f;
    drops[0].gain = 0.2f;
    Drop& d = placeDrop(drops, kDropCount, write, start(999.0f, 0.4f, 0.02f));
    EXPECT_EQ(&d, &drops[0]);
    EXPECT_EQ(write, 17u);
    EXPECT_EQ(d.frequency, 999.0f);
    EXPECT_EQ(d.age, 0.0f);
    EXPECT_EQ(d.gain, 0.0f);
    EXPECT_EQ(d.re, 1.0f);
    EXPECT_EQ(d.cos, 1.0f);
    EXPECT_EQ(d.dying, 0);
    EXPECT_EQ(drops[1].frequency, 101.0f);
    // The counter wraps in unsigned arithmetic and the slot stays in range.
    write = 0xFFFFFFFFu;
    Drop& last = placeDrop(drops, kDropCount, write, start(50.0f, 0.5f, 0.01f));
    EXPECT_EQ(&last, &drops[15]);
    EXPECT_EQ(write, 0u);
}

TEST(Drops, EnvelopeRisesFallsAndFreesTheSlot) {
    Drop drops[1];
    std::uint32_t write = 0;
    placeDrop(drops, 1, write, start(880.0f, 0.5f, 0.1f));
    const float dt = 0.001f;
    tickDrops(drops, 1, true, dt, 48);
    // After 1 ms of a 5 ms rise: 0.2 of the peak, times the fall.
    EXPECT_NEAR(drops[0].gainStep * 48.0f, 0.1f * 0.2f * std::exp(-5.0f * 0.001f / 0.5f), 1e-6f);
    // The pitch starts lower by the factor 1 - fall.
    const float w = std::atan2(drops[0].sin, drops[0].cos);
    // The angle per sample at full pitch, about 0.1152. The expected ratio is 1 - 0.11 * 0.9131 +
    // 0.0002 = 0.8997.
    const float base = 2.0f * 3.14159265f * 880.0f / 48000.0f;
    EXPECT_NEAR(w / base, 1.0f - 0.11f * std::exp(-0.001f / 0.011f) + 0.006f * std::sin(0.031f), 1e-4f);
    int ticks = 1;
    while (drops[0].amplitude != 0.0f && ticks < 5000) {
        drops[0].gain += drops[0].gainStep * 48.0f;
        tickDrops(drops, 1, true, dt, 48);
        ++ticks;
    }
    // Freed once its age passes 1.6 decay times (0.8 s).
    EXPECT_EQ(ticks, 801);
}

TEST(Drops, SwitchingOffMakesDropsDieQuickly) {
    Drop drops[2];
    std::uint32_t write = 0;
    placeDrop(drops, 2, write, start(440.0f, 1.0f, 0.1f));
    placeDrop(drops, 2, write, start(660.0f, 1.0f, 0.1f));
    // Twenty ticks take both drops past the 5 ms rise to about 0.1 * exp(-0.1) = 0.09, so the
    // die-off starts from a sounding level.
    for (int i = 0; i < 20; ++i) {
        tickDrops(drops, 2, true, 0.001f, 48);
        for (Drop& d : drops)
            d.gain += d.gainStep * 48.0f;
    }
    int ticks = 0;
    while ((drops[0].amplitude != 0.0f || drops[1].amplitude != 0.0f) && ticks < 1000) {
        tickDrops(drops, 2, false, 0.001f, 48);
        for (Drop& d : drops) {
            EXPECT_EQ(d.dying, 1);
            d.gain += d.gainStep * 48.0f;
        }
        ++ticks;
    }
    // exp(-650 t) from ~0.1 to 1e-6: about 18 ms.
    EXPECT_GT(ticks, 12);
    EXPECT_LT(ticks, 25);
}

TEST(Drops, SoundIsPannedByPosition) {
    Drop drops[1];
    std::uint32_t write = 0;
    DropStart s = start(1000.0f, 0.5f, 0.1f);
    s.x = 1.0f; // p = 0.88
    placeDrop(drops, 1, write, s);
    tickDrops(drops, 1, true, 0.001f, 48);
    float left[48] = {}, right[48] = {};
    renderDrops(drops, 1, left, right, 48);
    double l = 0.0, r = 0.0;
    for (int n = 0; n < 48; ++n) {
        l += std::fabs(left[n]);
        r += std::fabs(right[n]);
    }
    EXPECT_GT(r, 0.0);
    // The left side is weighted by 1 - p = 0.12 and the right by 1 + p = 1.88, a ratio near 0.064.
    // Both sums share one waveform, which cancels in the division.
    EXPECT_NEAR(l / r, 0.12 / 1.88, 1e-4);
    EXPECT_NEAR(drops[0].gain, drops[0].gainStep * 48.0f, 1e-7f);
    // A free slot makes no sound.
    drops[0].amplitude = 0.0f;
    float quiet[48] = {};
    renderDrops(drops, 1, quiet, quiet, 48);
    for (float v : quiet)
        EXPECT_EQ(v, 0.0f);
}

class VoiceDrops : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    // Bound through engine, so engine must stay declared first: members are initialised in
    // declaration order.
    EngineCore& core = *engine->core;
    Params p{};
    TickContext c{};
    VoiceTickValues t{};

    void SetUp() override {
        p = engine->params;
        p[ParamId::Spray] = 1.0f;
        p[ParamId::Drops] = 1.0f;
        p[ParamId::Release] = 0.5f;
        c.work = &p;
        c.block = &p;
        c.sampleRate = 48000.0f;
        t.meanPan = 0.0f;
    }
    // Every call resets and returns the same voice 0, so a reference from an earlier call sees the
    // reset too. The small nextDrop makes a drop due on the first tick.
    Voice& voice(float frequency) {
        Voice& v = core.voices[0];
        v.init();
        v.active = 1;
        v.frequency = frequency;
        v.velocity = 1.0f;
        v.level = 1.0f;
        v.position = {0.5f, 0.5f};
        v.dropsLeft = 5;
        v.nextDrop = 0.002f;
        v.pullDepth = 0.0f;
        v.bass = 0.0f;
        return v;
    }
};

TEST_F(VoiceDrops, TheFirstDropSoundsAnOctaveUp) {
    Voice& v = voice(300.0f);
    tickVoiceDrops(core, v, t, c);
    EXPECT_EQ(core.dropWrite, 1u);
    const Drop& d = core.drops[0];
    EXPECT_FLOAT_EQ(d.frequency, 600.0f);
    // The numbers come to u = 12.0, s1 = -0.54 and s2 = 0.11, hence amplitude 0.0525, decay 0.604
    // s, x = 0.38 and a next drop at 0.0945 s.
    const float u = 5.0f * 2.3999629f; // phase 0
    const float s1 = std::sin(u), s2 = std::sin(2.347f * u);
    EXPECT_FLOAT_EQ(d.amplitude, 1.0f * (0.023f + 0.043f) * (0.77f + 0.23f * s2));
    EXPECT_FLOAT_EQ(d.decayTime, 0.63f * 0.5f + 0.27f + 0.17f * s2);
    EXPECT_FLOAT_EQ(d.x, std::fmin(1.0f, std::fmax(0.0f, 0.5f + 0.22f * s1)));
    EXPECT_EQ(d.sampleRate, 48000.0f);
    EXPECT_EQ(v.dropsLeft, 4);
    EXPECT_FLOAT_EQ(v.nextDrop, 0.002f + 0.087f + 0.05f * s2);
    // The splash went into the water.
    EXPECT_NE(core.water.velocity[waterCellRow(d.y)][waterCellColumn(d.x, d.y)], 0.0f);
}

TEST_F(VoiceDrops, OutOfRangePitchesMakeNoDropButUseUpTheTurn) {
    for (float f : {15.0f, 9841.0f}) { // 30 Hz is below 35 Hz; 19682 Hz above 0.41 x 48000
        core.dropWrite = 0;
        Voice& v = voice(f);
        tickVoiceDrops(core, v, t, c);
        EXPECT_EQ(core.dropWrite, 0u) << f;
        EXPECT_EQ(v.dropsLeft, 4) << f;
        // The wait added is 0.087 + 0.05 * s2, at least 0.037 s, so passing 0.03 shows that the
        // skipped drop still scheduled its successor.
        EXPECT_GT(v.nextDrop, 0.03f) << f;
    }
    Voice& v = voice(9830.0f); // 19660 Hz <= 19680 Hz
    tickVoiceDrops(core, v, t, c);
    EXPECT_EQ(core.dropWrite, 1u);
}

TEST_F(VoiceDrops, MeansFollowTheActiveVoices) {
    core.voices[0].init();
    core.voices[0].active = 1;
    core.voices[0].bass = 1.0f;
    core.voices[0].pullDepth = 0.5f;
    core.voices[1].init();
    core.voices[1].active = 1;
    core.voices[1].bass = 0.0f;
    core.voices[1].pullDepth = 0.1f;
    core.meanBass = 0.0f;
    core.meanPullDepth = 0.0f;
    tickDropsAndMeans(core, p);
    // Starting from zero, one tick moves each mean by k times its target: (1 + 0) / 2 = 0.5 and
    // (0.5 + 0.1) / 2 = 0.3, divided by the active voices alone.
    const float k = 30.0f * core.tickSeconds;
    EXPECT_FLOAT_EQ(core.meanBass, k * 0.5f);
    EXPECT_FLOAT_EQ(core.meanPullDepth, k * 0.3f);
    // Without active voices the target must be zero and not 0 / 0: a NaN mean would fail the
    // comparison below.
    for (Voice& v : core.voices)
        v.active = 0;
    for (int i = 0; i < 2000; ++i)
        tickDropsAndMeans(core, p);
    EXPECT_LT(core.meanBass, 1e-6f);
}

} // namespace
} // namespace lake
