// Water shading: the row-vectorised builds reproduce a literal transcription exactly, marked
// pixels stay solid, the reflection reads only the sky, and the glints are streaks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/params.h"
#include "render/renderer.h"
#include "render/ui_state.h"
#include "render/scenery/water_surface.h"
#include "tests/render/lively_snapshot.h"
#include "tests/render/scenery/water_surface_reference.h"

namespace lake {
namespace {

// A renderer holding the scenery of `water` in both canvases, as at the start of a frame.
std::unique_ptr<Renderer> withScenery(int water) {
    auto r = std::make_unique<Renderer>();
    auto p = std::make_unique<Params>();
    std::memset(p->values, 0, sizeof(p->values));
    (*p)[ParamId::Water] = encodeList(water, 5);
    auto s = std::make_unique<Snapshot>();
    s->clear();
    const UiState ui;
    r->renderFrame(p->values, *s, ui, 0.0f); // paints and caches the scenery
    // Whatever renderFrame drew over the scenery is replaced by the cached copy, so that the
    // shading under test starts from unshaded water.
    std::memcpy(r->frame, r->background, sizeof(r->frame));
    return r;
}

// Marks 30 rows, seven apart, with 26 or 27 pixels in each: row 105 starts at 1365 % 11 = 1 and
// goes on in steps of 23. The odd step puts marks at changing positions inside any power-of-two
// group of pixels that a vectorised loop takes at once.
void markSome(Renderer& r) {
    // A few scattered marked pixels, as ice and foam would leave them.
    for (int y = 105; y <= 314; y += 7)
        for (int x = (y * 13) % 11; x < 600; x += 23) {
            r.frame[y][x] |= kSceneryMark;
            r.background[y][x] = r.frame[y][x];
        }
}

// Each of the six waters gets its own time, light and wave phase. The last times are large, so the
// builds also have to agree on how big sine arguments are rounded.
TEST(WaterSurface, BuildsReproduceTheReferenceExactly) {
    auto snap = std::make_unique<Snapshot>();
    struct Case { int water; float t, light, phase; };
    const Case cases[] = {{0, 0.0f, 0.5f, 0.0f}, {1, 3.7f, 0.0f, 1.0f}, {2, 11.2f, 1.0f, 2.0f},
                          {3, 47.0f, 0.3f, 0.5f}, {4, 1234.5f, 0.8f, 3.0f}, {5, 86399.9f, 0.6f, 4.0f}};
    for (const Case& c : cases) {
        test::fillLivelySnapshot(*snap, c.phase);
        auto ref = withScenery(c.water);
        markSome(*ref);
        auto best = std::make_unique<Renderer>();
        // The copy has to come before the reference shades ref in place, and it carries waterKey
        // and background along with the frame. Being a raw copy, it requires that Renderer own no
        // memory: an owning member would be released twice.
        std::memcpy(static_cast<void*>(best.get()), ref.get(), sizeof(Renderer));
        auto portable = std::make_unique<Renderer>();
        std::memcpy(static_cast<void*>(portable.get()), ref.get(), sizeof(Renderer));
        test::referenceWaterSurface(*ref, *snap, c.t, c.light);
        best->drawWaterSurface(*snap, c.t, c.light);
        drawWaterSurfaceUsing(*portable, *snap, c.t, c.light, ShadingBuild::Portable);
        // Counting over the whole canvas gives one message per build and also catches writes
        // outside the water band, which the reference leaves alone.
        int bestDiff = 0, portableDiff = 0;
        for (int y = 0; y < kCanvasHeight; ++y)
            for (int x = 0; x < kCanvasWidth; ++x) {
                bestDiff += best->frame[y][x] != ref->frame[y][x];
                portableDiff += portable->frame[y][x] != ref->frame[y][x];
            }
        EXPECT_EQ(bestDiff, 0) << "water " << c.water;
        EXPECT_EQ(portableDiff, 0) << "water " << c.water;
    }
}

// Surviving marks are counted, not asserted one by one, since glints may cross a few: markSome
// sets at least 780 and more than 700 must remain. The shaded minimum is 100,000 of the band's
// 126,000 pixels.
TEST(WaterSurface, MarkedPixelsStaySolid) {
    auto snap = std::make_unique<Snapshot>();
    test::fillLivelySnapshot(*snap, 1.5f);
    auto r = withScenery(3);
    markSome(*r);
    auto before = std::make_unique<Renderer>();
    std::memcpy(before->frame, r->frame, sizeof(r->frame));
    r->drawWaterSurface(*snap, 2.0f, 1.0f);
    int marked = 0, shaded = 0;
    for (int y = 105; y <= 314; ++y)
        for (int x = 0; x < 600; ++x) {
            const std::uint32_t was = before->frame[y][x];
            ASSERT_EQ(r->frame[y][x] >> 24, 0u) << "the mark must never reach the screen";
            if (was & kSceneryMark) {
                // Unchanged but for the mark, unless a glint streak lies over it.
                marked += r->frame[y][x] == (was & 0xFFFFFFu);
            } else {
                shaded += r->frame[y][x] != was;
            }
        }
    EXPECT_GT(marked, 700);
    EXPECT_GT(shaded, 100000);
}

TEST(WaterSurface, ReflectionReadsOnlyTheSky) {
    auto snap = std::make_unique<Snapshot>();
    test::fillLivelySnapshot(*snap, 0.7f);
    auto a = withScenery(0);
    auto b = std::make_unique<Renderer>();
    std::memcpy(static_cast<void*>(b.get()), a.get(), sizeof(Renderer));
    // Anything in the background outside rows 28..104 is never read.
    for (int y = 0; y < 418; ++y)
        if (y < 28 || y > 104)
            for (int x = 0; x < 600; ++x)
                b->background[y][x] = 0xFF00FF;
    // a and b differ in nothing but those background rows, so equal frames show that no pixel took
    // a colour from them. a serves again below as the picture under the normal sky.
    a->drawWaterSurface(*snap, 5.0f, 0.5f);
    b->drawWaterSurface(*snap, 5.0f, 0.5f);
    EXPECT_EQ(std::memcmp(a->frame, b->frame, sizeof(a->frame)), 0);

    // A different sky changes the rows above 189 (d2 < 0.4) and none below.
    auto c = withScenery(0);
    // The frame of c still starts out like that of a, so a difference can come from the reflection
    // alone.
    for (int y = 28; y <= 104; ++y)
        for (int x = 0; x < 600; ++x)
            c->background[y][x] = 0x00FF00;
    c->drawWaterSurface(*snap, 5.0f, 0.5f);
    int above = 0;
    for (int y = 105; y <= 314; ++y)
        for (int x = 0; x < 600; ++x) {
            if (y >= 189)
                ASSERT_EQ(c->frame[y][x], a->frame[y][x]) << x << ", " << y;
            else
                above += c->frame[y][x] != a->frame[y][x];
        }
    EXPECT_GT(above, 20000);
}

TEST(WaterSurface, LightBrightensTheWater) {
    auto snap = std::make_unique<Snapshot>();
    test::fillLivelySnapshot(*snap, 0.2f);
    // Each sum starts from fresh scenery, because shading overwrites the frame. The factor 1.03
    // asks for a gain well above rounding.
    auto sum = [&](float light) {
        auto r = withScenery(2);
        r->drawWaterSurface(*snap, 3.0f, light);
        long long total = 0;
        for (int y = 105; y <= 314; ++y)
            for (int x = 0; x < 600; ++x) {
                const std::uint32_t p = r->frame[y][x];
                total += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
            }
        return total;
    };
    EXPECT_GT(sum(1.0f), sum(0.0f) * 1.03);
}

// The added 6.2831853 is a full turn that keeps t positive: (1.5708 - 4.68 + 6.2832) / 0.57 is
// about 5.57, against about -5.45 without it.
TEST(WaterSurface, GlintsAreStreaksOfOneColour) {
    // Glint 6 is 7 pixels long; 0.78 x 6 + 0.57 t = pi / 2 puts it at its brightest.
    const float t = (1.5707964f - 0.78f * 6.0f + 6.2831853f) / 0.57f;
    auto snap = std::make_unique<Snapshot>();
    snap->clear();
    auto r = withScenery(1);
    r->drawWaterSurface(*snap, t, 0.5f);
    const int row = 105 + static_cast<int>(hash32(6u * 0x9E3779B9u + 0xF38719C1u) % 210u);
    const int col = static_cast<int>(hash32(6u * 0x9E3779B9u + 0xA6827E11u) % 600u);
    // Streaks stop at the right edge; with col = 599 the loop below has nothing left to compare.
    const int end = std::min(col + 7, 600);
    for (int x = col + 1; x < end; ++x)
        EXPECT_EQ(r->frame[row][x], r->frame[row][col]) << x;
}

// waterKey is an index into the scenery table, so the shading has to return before it uses -1. The
// whole canvas must keep its fill, glint pass included.
TEST(WaterSurface, NothingToShadeBeforeAnyScenery) {
    auto r = std::make_unique<Renderer>();
    auto snap = std::make_unique<Snapshot>();
    test::fillLivelySnapshot(*snap);
    for (auto& row : r->frame)
        for (auto& p : row)
            p = 0x123456;
    r->drawWaterSurface(*snap, 1.0f, 0.5f); // waterKey is still -1
    for (const auto& row : r->frame)
        for (std::uint32_t p : row)
            ASSERT_EQ(p, 0x123456u);
}

} // namespace
} // namespace lake
