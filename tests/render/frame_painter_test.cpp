// The frame painter: a pure function of its inputs, the scenery cache, and the pixels it
// pins for stars, wakes, voices, drops, the echo, objects, paths, labels and previews.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/params.h"
#include "render/layout.h"
#include "render/note_name.h"
#include "render/renderer.h"
#include "render/ui_state.h"
#include "tests/render/lively_snapshot.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/canvas_text.h"
#include "tests/support/png_writer.h"

namespace lake {
namespace {

using test::Ink;

struct Scene {
    std::unique_ptr<Params> p = std::make_unique<Params>();
    std::unique_ptr<Snapshot> s = std::make_unique<Snapshot>();
    UiState ui;
    Scene() {
        std::memset(p->values, 0, sizeof(p->values));
        s->clear();
    }
    void water(int w) { (*p)[ParamId::Water] = encodeList(w, 5); }
    void object(int slot, int kind, float u, float v) {
        (*p)[ParamId::ObjectType + 3 * slot] = encodeList(kind, 4);
        (*p)[ParamId::ObjectX + 3 * slot] = u;
        (*p)[ParamId::ObjectY + 3 * slot] = v;
    }
};

std::unique_ptr<Renderer> paint(const Scene& sc, float t = 2.0f) {
    auto r = std::make_unique<Renderer>();
    r->renderFrame(sc.p->values, *sc.s, sc.ui, t);
    return r;
}

// A busy scene: objects of every kind, echo, candle, radio, a running main path, wakes.
Scene busyScene(int water) {
    Scene sc;
    sc.water(water);
    sc.object(0, 1, 0.2f, 0.3f);
    sc.object(1, 2, 0.4f, 0.5f);
    sc.object(2, 3, 0.6f, 0.7f);
    sc.object(3, 4, 0.8f, 0.4f);
    (*sc.p)[ParamId::EchoOn] = 1.0f;
    (*sc.p)[ParamId::EchoX] = 0.7f;
    (*sc.p)[ParamId::EchoY] = 0.2f;
    (*sc.p)[ParamId::FxOn] = 1.0f;
    (*sc.p)[ParamId::FxDrive] = 0.3f;
    (*sc.p)[ParamId::FxY] = 0.8f;
    (*sc.p)[ParamId::FxMix] = 0.8f;
    (*sc.p)[ParamId::RadioOn] = 1.0f;
    (*sc.p)[ParamId::RadioPan] = 0.5f;
    (*sc.p)[ParamId::RadioProximity] = 0.9f;
    (*sc.p)[ParamId::RadioBlend] = 1.0f;
    (*sc.p)[ParamId::PathTarget] = 0.1f; // the pointer dot
    (*sc.p)[ParamId::PathOn] = 1.0f;
    (*sc.p)[ParamId::PathMode] = 0.5f; // KEYS: step marks
    for (int i = 0; i < kPathPoints; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kPathPoints;
        (*sc.p)[ParamId::PathPoints + 2 * i] = 0.5f + 0.3f * std::cos(a);
        (*sc.p)[ParamId::PathPoints + 2 * i + 1] = 0.5f + 0.3f * std::sin(a);
    }
    test::fillLivelySnapshot(*sc.s, 0.8f);
    sc.s->mainTarget = 1;
    sc.s->mainPathPosition = {0.8f, 0.5f};
    sc.ui.pointerX = 250;
    sc.ui.pointerY = 240;
    sc.ui.selectedObject = 2;
    sc.ui.strengthDragSlot = 1;
    (*sc.p)[ParamId::ObjectStrength + 1] = 0.81f;
    return sc;
}

TEST(FramePainter, AFrameIsAPureFunctionOfItsInputs) {
    for (int water = 0; water < 6; ++water) {
        const Scene sc = busyScene(water);
        auto fresh = paint(sc, 7.25f);
        // The same renderer after other waters, times and garbage in its frame.
        auto used = std::make_unique<Renderer>();
        const Scene other = busyScene((water + 2) % 6);
        used->renderFrame(other.p->values, *other.s, other.ui, 99.0f);
        for (auto& row : used->frame)
            for (auto& px : row)
                px = 0xDEADBE;
        used->renderFrame(sc.p->values, *sc.s, sc.ui, 7.25f);
        EXPECT_EQ(std::memcmp(fresh->frame, used->frame, sizeof(fresh->frame)), 0) << "water " << water;
        // And the same call twice.
        used->renderFrame(sc.p->values, *sc.s, sc.ui, 7.25f);
        EXPECT_EQ(std::memcmp(fresh->frame, used->frame, sizeof(fresh->frame)), 0) << "water " << water;
    }
}

TEST(FramePainter, AFrameAllocatesOnlyItsShortTexts) {
    Scene sc = busyScene(3);
    sc.ui.strengthDragSlot = -1;
    sc.ui.pointerX = -1; // no note name
    sc.ui.pointerY = -1;
    auto r = std::make_unique<Renderer>();
    r->renderFrame(sc.p->values, *sc.s, sc.ui, 1.0f); // the scenery and first-use tables
    test::AllocationScope scope;
    r->renderFrame(sc.p->values, *sc.s, sc.ui, 2.0f);
    sc.water(5);
    r->renderFrame(sc.p->values, *sc.s, sc.ui, 3.0f); // a repaint of the scenery, too
    EXPECT_EQ(scope.count(), 0u);
}

TEST(FramePainter, SceneryIsRepaintedOnlyWhenTheWaterChanges) {
    Scene sc;
    auto r = std::make_unique<Renderer>();
    EXPECT_EQ(r->waterKey, -1);
    sc.water(2);
    r->renderFrame(sc.p->values, *sc.s, sc.ui, 1.0f);
    EXPECT_EQ(r->waterKey, 2);
    // A mark left in the cache survives the next frame of the same water...
    r->background[90][10] = 0x123456;
    r->renderFrame(sc.p->values, *sc.s, sc.ui, 1.5f);
    EXPECT_EQ(r->frame[90][10], 0x123456u);
    // ...and a change of water repaints the cache.
    sc.water(4);
    r->renderFrame(sc.p->values, *sc.s, sc.ui, 1.5f);
    EXPECT_EQ(r->waterKey, 4);
    EXPECT_NE(r->background[90][10], 0x123456u);
    EXPECT_EQ(r->frame[90][10], r->background[90][10]);
}

TEST(FramePainter, StarsTwinkleOnlyOverLakeAndDeepSea) {
    for (int water = 0; water < 6; ++water) {
        Scene sc;
        sc.water(water);
        auto r = paint(sc, 3.0f);
        int changed = 0;
        for (int y = 28; y <= 67; ++y)
            for (int x = 0; x < 600; ++x)
                changed += r->frame[y][x] != r->background[y][x];
        if (water == 0 || water == 1) {
            EXPECT_GT(changed, 10) << water;
        } else if (water != 3) { // ICE has its falling sparkles instead
            EXPECT_EQ(changed, 0) << water;
        }
    }
    // The lighthouse glow pulses over LAKE only: 0.26 + 0.21 sin(2t) at t = 0 is 0.26.
    Scene sc;
    auto r = paint(sc, 0.0f);
    EXPECT_NE(r->frame[70][86], r->background[70][86]);
}

TEST(FramePainter, EmptyLakeShowsNoPathsAndNoObjects) {
    Scene sc;
    sc.water(1);
    auto r = paint(sc, 4.0f);
    // With a still field only the shading touches the band; the sky between the star rows
    // and the band is the background untouched.
    for (int y = 68; y < 105; ++y)
        for (int x = 0; x < 600; ++x)
            ASSERT_EQ(r->frame[y][x], r->background[y][x]);
    auto withPathPoints = [&] {
        Scene s2;
        s2.water(1);
        for (int i = 0; i < 2 * kPathPoints; ++i)
            (*s2.p)[ParamId::PathPoints + i] = 0.5f; // points, but no target and no own path
        return s2;
    }();
    auto r2 = paint(withPathPoints, 4.0f);
    EXPECT_EQ(std::memcmp(r->frame, r2->frame, sizeof(r->frame)), 0);
}

TEST(FramePainter, VoicesWakesAndDrops) {
    Scene sc;
    sc.water(2);
    auto base = paint(sc);
    sc.s->voices[3] = {0.5f, 0.5f, 0.2f, 1.0f, 60};
    sc.s->voices[4] = {0.2f, 0.5f, 0.013f, 1.0f, 62}; // too quiet
    sc.s->voices[5] = {0.8f, 0.5f, 0.9f, 1.0f, -1};   // free
    sc.s->drops[0] = {0.5f, 0.25f, 0.03f, 0.1f, -1};
    sc.s->drops[1] = {0.25f, 0.25f, 0.028f, 0.1f, -1}; // too faint
    sc.s->trails[0][0] = {0.1f, 0.9f, 0.0f};            // a tick without motion
    sc.s->trails[1][12] = {0.9f, 0.9f, 1.0f};
    auto r = paint(sc);
    const int x = lakePixelX(0.5f), y = lakePixelY(0.5f);
    EXPECT_EQ(r->frame[y - 1][x], 0xE0F3FFu);
    for (int dx = -2; dx <= 2; ++dx)
        EXPECT_EQ(r->frame[y][x + dx], 0x97C7DBu);
    EXPECT_EQ(r->frame[lakePixelY(0.5f) - 1][lakePixelX(0.2f)], base->frame[lakePixelY(0.5f) - 1][lakePixelX(0.2f)]);
    EXPECT_EQ(r->frame[y - 1][lakePixelX(0.8f)], base->frame[y - 1][lakePixelX(0.8f)]);
    EXPECT_EQ(r->frame[lakePixelY(0.25f)][x], 0xD3EEFAu);
    EXPECT_EQ(r->frame[lakePixelY(0.25f)][lakePixelX(0.25f)], base->frame[lakePixelY(0.25f)][lakePixelX(0.25f)]);
    const int tx = lakePixelX(0.1f), ty = lakePixelY(0.9f);
    EXPECT_EQ(r->frame[ty][tx], base->frame[ty][tx]);
    // Trail point 12 marks (x, y - 1 - 2) and (x, y + 1 + 2) with the wake colour.
    const int wx = lakePixelX(0.9f), wy = lakePixelY(0.9f);
    EXPECT_NE(r->frame[wy - 3][wx], base->frame[wy - 3][wx]);
    EXPECT_NE(r->frame[wy + 3][wx], base->frame[wy + 3][wx]);
}

TEST(FramePainter, EchoGlowsAtItsPlaceAndMirrored) {
    Scene sc;
    sc.water(5);
    (*sc.p)[ParamId::EchoOn] = 1.0f;
    (*sc.p)[ParamId::EchoX] = 0.2f;
    (*sc.p)[ParamId::EchoY] = 0.4f;
    sc.s->echoActivity = {1.0f, 1.0f};
    auto lit = paint(sc);
    sc.s->echoActivity = {0.0f, 0.0f};
    auto dark = paint(sc);
    const int y = lakePixelY(0.4f);
    const int mirrored = lakePixelX(0.8f);
    // The strider itself stands at the left spot; the mirrored spot shows only the glow.
    EXPECT_NE(lit->frame[y + 8][mirrored], dark->frame[y + 8][mirrored]);
    EXPECT_NE(lit->frame[y][lakePixelX(0.2f) + 24], dark->frame[y][lakePixelX(0.2f) + 24]);
}

TEST(FramePainter, ObjectsAreDrawnFarFirstAndInSlotOrder) {
    Scene sc;
    sc.water(0);
    // Two stones at the same place: the later slot is drawn over the earlier.
    sc.object(0, 1, 0.5f, 0.5f);
    sc.object(1, 3, 0.5f, 0.5f);
    auto r = paint(sc);
    const int x = lakePixelX(0.5f), y = lakePixelY(0.5f);
    // Map (11, 6) of the stone is palette a: BASS 0x8491A4, CORE 0xF5EBDD; at mid depth
    // map row r lands on row y - 15 + r.
    EXPECT_EQ(r->frame[y - 15 + 6][x - 14 + 11], 0xF5EBDDu);
    // Moving the BASS nearer (larger v) puts it on top.
    sc.object(0, 1, 0.5f, 0.5001f);
    auto r2 = paint(sc);
    EXPECT_EQ(r2->frame[y - 15 + 6][x - 14 + 11], 0x8491A4u);
}

TEST(FramePainter, OnlyTheBassStoneIgnoresTheWaves) {
    for (int kind : {1, 2}) {
        Scene flat, crest;
        flat.water(0);
        crest.water(0);
        flat.object(0, kind, 0.5f, 0.5f);
        crest.object(0, kind, 0.5f, 0.5f);
        for (auto& row : crest.s->heights)
            for (float& h : row)
                h = 3.0f; // a crest everywhere: objects float up by 2 pixels
        auto a = paint(flat), b = paint(crest);
        const int x = lakePixelX(0.5f), y = lakePixelY(0.5f);
        const std::uint32_t top = a->frame[y - 15 + 6][x - 14 + 11];
        EXPECT_EQ(b->frame[y - 15 + 6 - (kind == 1 ? 0 : 2)][x - 14 + 11], top) << kind;
    }
}

TEST(FramePainter, StrengthLabelSaysTheStrength) {
    Scene sc;
    sc.water(2);
    sc.object(2, 2, 0.5f, 0.8f); // y = 265: the label sits above
    (*sc.p)[ParamId::ObjectStrength + 2] = 0.914f;
    sc.ui.strengthDragSlot = 2;
    auto r = paint(sc);
    const int cx = lakePixelX(0.5f), by = lakePixelY(0.8f) - 33;
    EXPECT_EQ(test::textAt(*r, cx - 3 * 12, by, Ink::of(0x64FFE1), 12), "STRENGTH 91%");
    // Near the far shore it moves below, and the box stays on the canvas at the left edge.
    sc.object(2, 2, 0.0f, 0.1f);
    r = paint(sc);
    EXPECT_TRUE(test::hasTextAt(*r, 47 - 36, lakePixelY(0.1f) + 18, "STRENGTH 91%", Ink::of(0x64FFE1)));
}

TEST(FramePainter, SelectionBracketsAndHover) {
    Scene sc;
    sc.water(3);
    sc.object(4, 4, 0.5f, 0.5f);
    auto none = paint(sc);
    const int x = lakePixelX(0.5f), y = lakePixelY(0.5f), d = 14;
    EXPECT_NE(none->frame[y - 8][x - d], 0xE0F3FFu);
    sc.ui.selectedObject = 4;
    auto selected = paint(sc);
    EXPECT_EQ(selected->frame[y - 8][x - d], 0xE0F3FFu);
    EXPECT_EQ(selected->frame[y - 3][x + d], 0xE0F3FFu);
    EXPECT_EQ(selected->frame[y - 8][x + d - 2], 0xE0F3FFu);
    sc.ui.selectedObject = -1;
    sc.ui.pointerX = x;
    sc.ui.pointerY = y - 4;
    auto hovered = paint(sc);
    EXPECT_EQ(hovered->frame[y - 8][x - d], 0xE0F3FFu);
    sc.ui.helpOverlay = 1;
    auto covered = paint(sc);
    EXPECT_NE(covered->frame[y - 8][x - d], 0xE0F3FFu);
}

TEST(FramePainter, PitchPreviewNamesTheNote) {
    struct Case { int x, y; const char* name; };
    const Case cases[] = {{11, 200, "D2"}, {0, 200, "D2"}, {599, 300, "D6"}, {561, 150, "D6"}, {300, 105, "D4"}};
    for (const Case& c : cases) {
        Scene sc;
        sc.water(0);
        sc.ui.pointerX = c.x;
        sc.ui.pointerY = c.y;
        auto r = paint(sc);
        const std::string name = c.name;
        const int cx = std::clamp(c.x, 14, 586);
        EXPECT_TRUE(test::hasTextAt(*r, cx - 3 * static_cast<int>(name.size()), std::max(c.y, 116) - 16, name,
                                    Ink::of(0xE0F3FF)))
            << c.x << ", " << c.y << ": " << test::textAt(*r, cx - 9, std::max(c.y, 116) - 16, Ink::of(0xE0F3FF), 3);
    }
    // No preview outside the band or while a menu covers the lake. The lower panels answer
    // the pointer on the shelf, so only the rows above them are compared there.
    Scene sc;
    sc.ui.pointerX = 300;
    sc.ui.pointerY = 320;
    auto r = paint(sc);
    Scene plain;
    auto p = paint(plain);
    EXPECT_EQ(std::memcmp(r->frame, p->frame, sizeof(r->frame[0]) * kShelfTop), 0);
    // Column 300 lies between the menu's two columns, so no cell is hovered either.
    sc.ui.pointerY = 200;
    sc.ui.presetListOpen = 1;
    r = paint(sc);
    plain.ui.presetListOpen = 1;
    p = paint(plain);
    EXPECT_EQ(std::memcmp(r->frame, p->frame, sizeof(r->frame)), 0);
}

TEST(FramePainter, ArmedToolsPreviewTheirObject) {
    Scene sc;
    sc.water(0);
    sc.ui.pointerX = 300;
    sc.ui.pointerY = 209;
    sc.ui.tool = 3;
    auto r = paint(sc);
    // v = 95 / 189 gives scale 1: the cached CORE icon, 11 rows up.
    EXPECT_EQ(r->frame[209 - 15 + 6][300 - 14 + 11], r->icons[3][6][11]);
    // The candle's preview is clamped to the lake and carries a ring.
    sc.ui.tool = 7;
    sc.ui.pointerX = 2;
    sc.ui.pointerY = 310;
    r = paint(sc);
    EXPECT_EQ(r->frame[303 - 15 + 13][11 - 14 + 12], r->icons[7][13][12]);
}

TEST(FramePainter, PathsAreDottedAndStrokesHideTheirPath) {
    Scene sc;
    sc.water(2);
    (*sc.p)[ParamId::PathTarget] = 0.1f; // the pointer dot
    // A horizontal path: 48 points 8 pixels apart from column 100 on row 209.
    for (int i = 0; i < kPathPoints; ++i) {
        (*sc.p)[ParamId::PathPoints + 2 * i] = (100.0f + 8.0f * static_cast<float>(i) - 11.5f + 0.25f) / 577.0f;
        (*sc.p)[ParamId::PathPoints + 2 * i + 1] = 0.5f;
    }
    auto r = paint(sc);
    const int y = lakePixelY(0.5f);
    int dots = 0;
    for (int x = 100; x < 100 + 8 * 47; ++x)
        if (r->frame[y][x] == 0x476686u) {
            EXPECT_EQ((x - 100) % 4, 0) << x;
            ++dots;
        }
    EXPECT_EQ(dots, 2 * 47);
    // While a stroke for the pointer dot is drawn, its stored path is hidden.
    sc.ui.strokeTarget = 1;
    sc.ui.stroke = {{0.1f, 0.9f}, {0.2f, 0.9f}};
    r = paint(sc);
    for (int x = 100; x < 100 + 8 * 47; ++x)
        ASSERT_NE(r->frame[y][x], 0x476686u) << x;
    EXPECT_EQ(r->frame[lakePixelY(0.9f)][lakePixelX(0.1f)], 0xC6F5FFu);
}

TEST(FramePainter, OnePicturePerWaterForAPerson) {
    if (!test::pngAvailable())
        GTEST_SKIP() << "no PNG writer in this build";
    static const char* const kNames[6] = {"lake", "deep_sea", "mist", "ice", "surf", "lagoon"};
    for (int water = 0; water < 6; ++water) {
        const Scene sc = busyScene(water);
        auto r = paint(sc, 12.5f);
        const std::string path = std::string(LAKE_TEST_OUTPUT) + "/frame_" + kNames[water] + ".png";
        EXPECT_TRUE(test::writePng(path, &r->frame[0][0], kCanvasWidth, kCanvasHeight)) << path;
    }
}

TEST(NoteName, NamesAndOctaves) {
    struct Case { int note; const char* name; };
    const Case cases[] = {{60, "C4"}, {38, "D2"}, {61, "C#4"}, {86, "D6"}, {0, "C-1"}, {11, "B-1"},
                          {127, "G9"}, {-1, "B-2"}, {-12, "C-2"}, {-13, "B-3"}};
    for (const Case& c : cases)
        EXPECT_EQ(noteName(c.note), c.name) << c.note;
}

} // namespace
} // namespace lake
