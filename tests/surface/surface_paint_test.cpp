// A paint of the surface: the tape name refreshed from the engine, the renderer seeded
// from the start tick, the animation time wrapping once a day, and a frame that shows the
// lake.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>

#include "engine/engine.h"
#include "engine/radio/tape.h"
#include "render/layout.h"
#include "surface/surface_logic.h"
#include "tests/support/png_writer.h"

namespace {

std::uint64_t fakeNow = 0;
std::uint64_t fakeClock() { return fakeNow; }

TEST(SurfacePaint, SeedAndAnimationTimeComeFromTheStartTick) {
    fakeNow = 86400000ull * 3 + 123456789ull;
    lake::SurfaceLogic surface(fakeClock);
    lake::Engine engine;
    surface.attach(&engine, nullptr);
    EXPECT_EQ(surface.startTick, fakeNow);
    EXPECT_EQ(surface.renderer->seed, static_cast<std::int32_t>(fakeNow % 1000000u));
    EXPECT_EQ(surface.animationSeconds(), 0.0f);
    fakeNow += 1500;
    EXPECT_FLOAT_EQ(surface.animationSeconds(), 1.5f);
    // A day later the time starts again, so float seconds keep millisecond resolution.
    fakeNow += 86400000ull;
    EXPECT_FLOAT_EQ(surface.animationSeconds(), 1.5f);
}

TEST(SurfacePaint, TapeNameFollowsTheEngine) {
    lake::Engine engine;
    lake::SurfaceLogic surface;
    surface.attach(&engine, nullptr);
    surface.ui.tapeName = "STALE";
    surface.renderCanvas();
    EXPECT_EQ(surface.ui.tapeName, "");

    auto tape = std::make_shared<lake::Tape>();
    tape->custom = true;
    tape->kind = 1;
    tape->name = "MY SAMPLE";
    engine.setTape(tape);
    surface.renderCanvas();
    EXPECT_EQ(surface.ui.tapeName, "MY SAMPLE");

    engine.setTape(nullptr);
    surface.renderCanvas();
    EXPECT_EQ(surface.ui.tapeName, "");
}

TEST(SurfacePaint, AFrameShowsTheLake) {
    lake::Engine engine;
    lake::SurfaceLogic surface;
    surface.attach(&engine, nullptr);
    surface.renderCanvas();
    const auto& frame = surface.renderer->frame;
    lake::test::writePng(std::string(LAKE_TEST_OUTPUT) + "/surface_first_frame.png", &frame[0][0], lake::kCanvasWidth,
                         lake::kCanvasHeight);
    // The water band is shaded, not a flat fill, and differs from the sky above it.
    std::set<std::uint32_t> water;
    for (int y = lake::kWaterTop; y <= lake::kWaterBottom; y += 3)
        for (int x = 0; x < lake::kCanvasWidth; x += 3)
            water.insert(frame[y][x] & 0xFFFFFFu);
    EXPECT_GT(water.size(), 20u);
    EXPECT_NE(frame[60][300] & 0xFFFFFFu, frame[200][300] & 0xFFFFFFu);
}

} // namespace
