/*
 * Drives the engine core's water tick directly, without rendering audio, and checks what one tick
 * leaves behind in the water grid, voices, trails, drops and counters. The fixture works on its
 * own copy of the engine's parameters, and each test edits that copy or the core's state between
 * ticks. State carries over from one tick to the next, so the order of edits and ticks inside a
 * test matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/engine.h"
#include "engine/engine_core.h"

namespace lake {
namespace {

class WaterTick : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    EngineCore& core = *engine->core;
    Params p{};

    void SetUp() override {
        p = engine->params;
        // Object parameters repeat every three entries, so this step reaches the type of each
        // slot.
        for (int k = 0; k < kObjectSlots; ++k)
            p[ParamId::ObjectType + 3 * k] = 0.0f;
        p[ParamId::EchoOn] = 0.0f;
        p[ParamId::WaterX] = 0.5f;
        p[ParamId::WaterY] = 0.5f;
        // Matches WaterX and WaterY, so the first tick sees no pointer movement and adds no splash
        // of its own.
        core.lastPointer = {0.5f, 0.5f};
    }
    void tick() { core.waterTick(p, *engine); }
    // The column depends on y as well as x, so both coordinates are needed to find a cell.
    float velocityAt(float x, float y) { return core.water.velocity[waterCellRow(y)][waterCellColumn(x, y)]; }
    // Returns a reference into the core's voice array, so a test can change the voice between
    // ticks. With wakeFrom equal to position, the voice starts with no distance travelled.
    Voice& heldVoice(int slot, float x, float y, float frequency) {
        Voice& v = core.voices[slot];
        v.init();
        v.active = 1;
        v.gate = 1;
        v.note = 60;
        v.position = {x, y};
        v.wakeFrom = {x, y};
        v.frequency = frequency;
        v.velocity = 0.8f;
        v.attack = 1.0f;
        v.age = 1.0f;
        return v;
    }
};

TEST_F(WaterTick, ThePointerSplashesOnlyWhenItMoves) {
    tick();
    EXPECT_EQ(velocityAt(0.5f, 0.5f), 0.0f);
    p[ParamId::WaterX] = 0.5005f; // 0.0005: too small
    tick();
    // The stored pointer follows even a move too small to splash, so slow drift does not add up to
    // a splash later.
    EXPECT_EQ(core.lastPointer.x, 0.5005f);
    p[ParamId::WaterX] = 0.6f;
    core.water.clear();
    tick();
    EXPECT_NE(velocityAt(0.6f, 0.5f), 0.0f);
    EXPECT_EQ(core.lastPointer.x, 0.6f);
}

TEST_F(WaterTick, TrailsShiftAndOnlyGlidingVoicesDrawWakes) {
    Voice& still = heldVoice(0, 0.3f, 0.5f, 220.0f);
    (void)still;
    Voice& glider = heldVoice(1, 0.6f, 0.5f, 220.0f);
    glider.moving = 1;
    glider.wakeFrom = {0.5f, 0.5f};
    glider.glideTime = 1.0f;
    glider.glideElapsed = 0.2f;
    core.trails[0][0] = {0.1f, 0.2f, 0.3f};
    tick();
    EXPECT_EQ(core.trails[0][1].w, 0.3f); // shifted one place older
    EXPECT_EQ(core.trails[0][0].w, 0.0f);
    const TrailPoint& t = core.trails[1][0];
    EXPECT_EQ(t.x, 0.6f);
    EXPECT_NEAR(t.w, std::sqrt(1.0f) * 0.8f, 1e-6f); // min(1, 130 x 0.1) = 1
    EXPECT_EQ(glider.wakeFrom.x, 0.6f);
    EXPECT_EQ(glider.moving, 1); // still gliding
    // Elapsed time now equals glideTime, which ends the glide on this tick.
    glider.glideElapsed = 1.0f;
    glider.position = {0.61f, 0.5f};
    tick();
    EXPECT_EQ(glider.moving, 0);
    // The snapshot carries the trails.
    const Snapshot& s = engine->acquireSnapshot();
    // The second tick pushed the first tick's point from place 0 to place 1.
    EXPECT_EQ(s.trails[1][1].x, 0.6f);
    EXPECT_EQ(s.voices[1].note, 60);
    EXPECT_EQ(s.voices[2].note, -1);
}

TEST_F(WaterTick, SoundingVoicesKeepARingAndPressureRaisesOne) {
    Voice& v = heldVoice(0, 0.4f, 0.6f, 440.0f);
    tick();
    EXPECT_NEAR(v.wakePhase, 2.0f * std::sqrt(4.0f) / 72.0f, 1e-6f); // z = 4 at 440 Hz
    EXPECT_NE(velocityAt(0.4f, 0.6f), 0.0f);
    v.pressureSmoothed = 0.5f;
    tick();
    EXPECT_EQ(v.pressureFloor, 0.5f);
    v.pressureSmoothed = 0.3f;
    tick();
    EXPECT_EQ(v.pressureFloor, 0.3f);
}

TEST_F(WaterTick, LiliesBeatOnTheFirstTickAndThrowADrop) {
    p[ParamId::ObjectType] = 1.0f; // PULSE
    p[ParamId::ObjectX] = 0.3f;
    p[ParamId::ObjectY] = 0.4f;
    p[ParamId::ObjectStrength] = 0.5f;
    p[ParamId::Spray] = 0.5f;
    p[ParamId::Drops] = 1.0f;
    heldVoice(3, 0.35f, 0.45f, 200.0f);
    core.dropWrite = 0;
    // The counter's parity picks the drop's pitch: 0 is even, giving 3 x 200 = 600 Hz.
    ASSERT_EQ(core.waterCounters.waterTicks, 0u);
    tick();
    ASSERT_EQ(core.dropWrite, 1u);
    const Drop& d = core.drops[0];
    EXPECT_FLOAT_EQ(d.frequency, 600.0f); // even tick: 3 x f
    EXPECT_FLOAT_EQ(d.amplitude, 0.5f * 0.5f * 0.8f * 0.062f);
    EXPECT_EQ(d.decayTime, 0.65f);
    EXPECT_EQ(d.fall, 0.11f);
    EXPECT_EQ(d.x, 0.3f);
    // No new beat while the phase keeps rising.
    core.transport.pulsePhases[0] = 0.1f;
    tick();
    core.transport.pulsePhases[0] = 0.2f;
    tick();
    EXPECT_EQ(core.dropWrite, 1u);
    // The phase wrapped: a beat, on an odd tick, 2 x f.
    core.transport.pulsePhases[0] = 0.05f;
    // The phase falls from 0.2 to 0.05, which counts as a wrap. This is the fourth tick, so the
    // counter stood at 3.
    tick();
    ASSERT_EQ(core.dropWrite, 2u);
    EXPECT_FLOAT_EQ(core.drops[1].frequency, 400.0f);
}

TEST_F(WaterTick, EchoBouncesSplashAtTheStriderAndMirrored) {
    p[ParamId::EchoX] = 0.8f;
    p[ParamId::EchoY] = 0.55f;
    core.echo.bouncePeak[0] = 0.05f; // a = 0.45
    core.echo.bouncePeak[1] = 0.0f;
    tick();
    EXPECT_NE(velocityAt(0.8f, 0.55f), 0.0f);
    // The mirrored place is x = 1 - 0.8 = 0.2; it stays still because the second peak is zero.
    EXPECT_EQ(velocityAt(0.2f, 0.55f), 0.0f);
    EXPECT_EQ(core.echo.bouncePeak[0], 0.0f);
    EXPECT_FLOAT_EQ(core.waterCounters.bounce.left, 0.45f);
    // A peak that does not rise 0.026 above the decaying one does not splash.
    core.water.clear();
    // The tick zeroed the peak, so it is set again. The threshold is 0.3915 + 0.026 = 0.4175, just
    // above 0.405.
    core.echo.bouncePeak[0] = 0.045f; // 0.405 < 0.87 x 0.45 + 0.026
    tick();
    EXPECT_EQ(velocityAt(0.8f, 0.55f), 0.0f);
}

TEST_F(WaterTick, TheTickCounterWrapsAndStartVelocityIsTaken) {
    core.waterCounters.waterTicks = 0xFFFFFFFFu;
    core.voicing.startVelocityPeak = 0.7f;
    tick();
    EXPECT_EQ(core.waterCounters.waterTicks, 0u);
    EXPECT_EQ(core.voicing.startVelocityPeak, 0.0f);
}

} // namespace
} // namespace lake
