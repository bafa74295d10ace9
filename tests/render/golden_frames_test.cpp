// Golden pictures of the renderer: the background of each of the six waters, a sheet of the
// horizon elements, and busy frames (objects, paths, selection, candle light, sparkles and
// wildlife). The element sheet is integer drawing and compared exactly; the sceneries and
// frames use sinf, cosf and powf, so they allow the toolchain's small tolerance
// (tests/support/golden_near.h). Busy frames are compared on rows 28..314 only, which the
// overlay leaves alone while no menu is open. Every picture is kept in the test output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/params.h"
#include "render/renderer.h"
#include "render/ui_state.h"
#include "tests/render/lively_snapshot.h"
#include "tests/support/golden.h"
#include "tests/support/golden_near.h"
#include "tests/support/png_codec.h"
#include "tests/support/png_writer.h"

namespace lake {
namespace {

const char* const kWaterNames[6] = {"lake", "deep_sea", "mist", "ice", "surf", "lagoon"};
constexpr test::Region kWholeCanvas{0, 0, kCanvasWidth, kCanvasHeight};
// Busy frames are cropped to the part that holds their objects, paths and animals, always
// within rows 28..314.
constexpr test::Region kBusyLake{120, 105, 300, 210};
constexpr test::Region kBusyIce{130, 28, 300, 240};
constexpr test::Region kBusyLagoon{150, 28, 300, 250};

// A copy for a person to look at, whatever the comparison says.
void keepPicture(const std::string& name, const std::uint32_t* canvas, test::Region region) {
    const test::Image img = test::cropCanvas(canvas, kCanvasWidth, kCanvasHeight, region);
    const std::string path = std::string(LAKE_TEST_OUTPUT) + "/" + name + ".png";
    if (!test::writePng(path, img.pixels.data(), img.width, img.height))
        test::writeStoredPng(path, img.pixels.data(), img.width, img.height);
}

struct Scene {
    std::unique_ptr<Params> p = std::make_unique<Params>();
    std::unique_ptr<Snapshot> s = std::make_unique<Snapshot>();
    UiState ui;
    explicit Scene(int water) {
        std::memset(p->values, 0, sizeof(p->values));
        s->clear();
        (*p)[ParamId::Water] = encodeList(water, 5);
    }
    void object(int slot, int kind, float u, float v, float strength = 0.5f) {
        (*p)[ParamId::ObjectType + 3 * slot] = encodeList(kind, 4);
        (*p)[ParamId::ObjectX + 3 * slot] = u;
        (*p)[ParamId::ObjectY + 3 * slot] = v;
        (*p)[ParamId::ObjectStrength + slot] = strength;
    }
    void circlePath(int first, float cu, float cv, float ru, float rv) {
        for (int i = 0; i < kPathPoints; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / kPathPoints;
            (*p)[first + 2 * i] = cu + ru * std::cos(a);
            (*p)[first + 2 * i + 1] = cv + rv * std::sin(a);
        }
    }
    std::unique_ptr<Renderer> paint(float t, int seed = 0) const {
        auto r = std::make_unique<Renderer>();
        r->seed = seed;
        r->renderFrame(p->values, *s, ui, t);
        return r;
    }
};

TEST(GoldenFrames, SceneryOfEveryWater) {
    for (int water = 0; water < 6; ++water) {
        const Scene sc(water);
        auto r = sc.paint(1.0f);
        const std::string name = std::string("scenery_") + kWaterNames[water];
        keepPicture("golden_" + name, &r->background[0][0], kWholeCanvas);
        EXPECT_TRUE(test::matchesGoldenNear(&r->background[0][0], name, kWholeCanvas));
    }
}

TEST(GoldenFrames, HorizonElementsExactly) {
    // Integer drawing only (no sinf, cosf or powf): spruces with and without snow, both
    // huts, ice runs of every kind of end, and hills with and without the arch.
    auto r = std::make_unique<Renderer>();
    for (auto& row : r->frame)
        for (auto& px : row)
            px = 0x26304C;
    for (int i = 0; i < 6; ++i)
        r->paintSpruce(12 + 22 * i, 100, 12 + 9 * i, 0x0A1736, i % 2 == 0);
    r->paintSpruce(150, 100, 30, 0x102644, true);
    r->paintHut(190, 100, 7);
    r->paintHut(240, 100, 10);
    for (int x = 0; x < 40; ++x) {
        r->paintIceColumn(280 + x, 60, 4 + x % 9, false);
        r->paintIceColumn(280 + x, 100 - (3 + x % 7), 3 + x % 7, true);
    }
    r->paintHill(360, 100, 36, 30, false, 0x181632, 0xCF5756);
    r->paintHill(440, 100, 40, 34, true, 0x241839, 0xF97652);
    r->paintHill(520, 112, 30, 20, false, 0x070D29, 0x4C508B); // standing in the band: marked
    keepPicture("golden_horizon_elements", &r->frame[0][0], {0, 40, 600, 76});
    EXPECT_TRUE(test::matchesGolden(*r, "horizon_elements", {0, 40, 600, 76}));
    // The marks are not in the picture: the band part of the last hill carries them.
    EXPECT_TRUE(r->frame[110][520] & kSceneryMark);
    EXPECT_FALSE(r->frame[100][520] & kSceneryMark);
}

TEST(GoldenFrames, BusyLakeWithObjectsPathsAndSelection) {
    Scene sc(0);
    sc.object(0, 1, 0.2f, 0.3f);
    sc.object(1, 2, 0.4f, 0.55f, 0.81f);
    sc.object(2, 3, 0.62f, 0.72f);
    sc.object(3, 4, 0.82f, 0.4f);
    (*sc.p)[ParamId::EchoOn] = 1.0f;
    (*sc.p)[ParamId::EchoX] = 0.7f;
    (*sc.p)[ParamId::EchoY] = 0.2f;
    (*sc.p)[ParamId::RadioOn] = 1.0f;
    (*sc.p)[ParamId::RadioPan] = 0.5f;
    (*sc.p)[ParamId::RadioProximity] = 0.9f;
    (*sc.p)[ParamId::RadioBlend] = 1.0f;
    (*sc.p)[ParamId::RadioFog] = 0.6f;
    (*sc.p)[ParamId::PathTarget] = 0.1f; // the pointer dot
    (*sc.p)[ParamId::PathOn] = 1.0f;
    (*sc.p)[ParamId::PathMode] = 0.5f; // KEYS: step marks
    sc.circlePath(ParamId::PathPoints, 0.5f, 0.5f, 0.3f, 0.3f);
    test::fillLivelySnapshot(*sc.s, 0.8f);
    sc.s->mainTarget = 1;
    sc.s->mainPathPosition = {0.8f, 0.5f};
    sc.ui.pointerX = 250;
    sc.ui.pointerY = 240;
    sc.ui.selectedObject = 2;
    sc.ui.strengthDragSlot = 1;
    auto r = sc.paint(5.5f);
    keepPicture("golden_frame_lake_busy", &r->frame[0][0], kBusyLake);
    EXPECT_TRUE(test::matchesGoldenNear(&r->frame[0][0], "frame_lake_busy", kBusyLake));
}

TEST(GoldenFrames, BusyIceWithCandleSparklesAndAFish) {
    Scene sc(3);
    sc.object(0, 2, 0.25f, 0.45f);
    sc.object(5, 4, 0.7f, 0.3f);
    (*sc.p)[ParamId::FxOn] = 1.0f;
    (*sc.p)[ParamId::FxDrive] = 0.45f;
    (*sc.p)[ParamId::FxY] = 0.62f;
    (*sc.p)[ParamId::FxMix] = 0.8f;
    (*sc.p)[ParamId::FxColor] = 0.3f;
    (*sc.p)[ParamId::FxPath] = 1.0f;
    (*sc.p)[ParamId::FxPathHasPoints] = 1.0f;
    sc.circlePath(ParamId::FxPathPoints, 0.45f, 0.62f, 0.12f, 0.15f);
    test::fillLivelySnapshot(*sc.s, 2.1f);
    sc.s->candleGlow = 0.85f;
    sc.ui.selectedObject = 9; // the candle, with its path shown for editing
    sc.ui.pathTool = 1;
    auto r = sc.paint(26.3f); // seed 0's fish has just left the water
    keepPicture("golden_frame_ice_busy", &r->frame[0][0], kBusyIce);
    EXPECT_TRUE(test::matchesGoldenNear(&r->frame[0][0], "frame_ice_busy", kBusyIce));
}

TEST(GoldenFrames, BusyLagoonWithABirdAndAStroke) {
    Scene sc(5);
    sc.object(0, 3, 0.15f, 0.6f);
    sc.object(1, 1, 0.85f, 0.8f);
    (*sc.p)[ParamId::RadioOn] = 1.0f;
    (*sc.p)[ParamId::RadioPan] = 0.6f;
    (*sc.p)[ParamId::RadioProximity] = 0.5f;
    (*sc.p)[ParamId::RadioBlend] = 0.7f;
    (*sc.p)[ParamId::RadioPath] = 1.0f;
    (*sc.p)[ParamId::RadioPathHasPoints] = 1.0f;
    sc.circlePath(ParamId::RadioPathPoints, 0.6f, 0.5f, 0.2f, 0.2f);
    test::fillLivelySnapshot(*sc.s, 3.3f);
    sc.ui.selectedObject = 10;
    sc.ui.pathTool = 1;
    sc.ui.strokeTarget = 2; // a new path for object slot 0, half drawn
    for (int i = 0; i < 20; ++i)
        sc.ui.stroke.push_back({0.1f + 0.03f * static_cast<float>(i), 0.3f + 0.2f * std::sin(0.4f * static_cast<float>(i))});
    auto r = sc.paint(31.0f, 1); // seed 1's bird is crossing the sky
    keepPicture("golden_frame_lagoon_busy", &r->frame[0][0], kBusyLagoon);
    EXPECT_TRUE(test::matchesGoldenNear(&r->frame[0][0], "frame_lagoon_busy", kBusyLagoon));
}

// ---- The comparison itself ----

TEST(GoldenCompare, PngCodecReadsWhatTheWritersWrite) {
    std::vector<std::uint32_t> px(37 * 11);
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = (hash32(static_cast<std::uint32_t>(i)) & 0xFFFFFFu) | (i % 5 == 0 ? 0x1000000u : 0u);
    const std::string stored = std::string(LAKE_TEST_OUTPUT) + "/codec_stored.png";
    ASSERT_TRUE(test::writeStoredPng(stored, px.data(), 37, 11));
    int w = 0, h = 0;
    std::vector<std::uint32_t> back;
    ASSERT_TRUE(test::readPngFile(stored, w, h, back));
    ASSERT_EQ(w, 37);
    ASSERT_EQ(h, 11);
    for (std::size_t i = 0; i < px.size(); ++i)
        ASSERT_EQ(back[i], px[i] & 0xFFFFFFu) << i;
    // A compressed reference as libpng writes it (every filter, dynamic codes).
    if (test::pngAvailable()) {
        const std::string packed = std::string(LAKE_TEST_OUTPUT) + "/codec_packed.png";
        test::Image img;
        img.width = 37;
        img.height = 11;
        for (std::uint32_t p : px)
            img.pixels.push_back(p & 0xFFFFFFu);
        ASSERT_TRUE(test::writeGoldenPng(packed, img));
        ASSERT_TRUE(test::readPngFile(packed, w, h, back));
        EXPECT_EQ(back, img.pixels);
    }
    // The stored references decode too (this is what the Windows build reads).
    ASSERT_TRUE(test::readPngFile(std::string(LAKE_SOURCE_DIR) + "/tests/golden/scenery_ice.png", w, h, back));
    EXPECT_EQ(w, 600);
    EXPECT_EQ(h, 418);
}

TEST(GoldenCompare, DamagedFilesAreRefused) {
    std::vector<std::uint32_t> px(64 * 9, 0x336699);
    const std::string path = std::string(LAKE_TEST_OUTPUT) + "/codec_damaged.png";
    ASSERT_TRUE(test::writeStoredPng(path, px.data(), 64, 9));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<std::uint8_t> bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        bytes.push_back(static_cast<std::uint8_t>(c));
    std::fclose(f);
    int w, h;
    std::vector<std::uint32_t> out;
    ASSERT_TRUE(test::decodePng(bytes, w, h, out));
    for (std::size_t cut : {std::size_t{0}, std::size_t{7}, std::size_t{20}, std::size_t{40}, bytes.size() - 30})
        EXPECT_FALSE(test::decodePng(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)), w, h, out))
            << cut;
    auto bad = bytes;
    bad[8 + 8 + 8] = 16; // a bit depth of 16
    EXPECT_FALSE(test::decodePng(bad, w, h, out));
    bad = bytes;
    bad[8 + 8] = 0x20; // a width past 4096 (0x20000040)
    EXPECT_FALSE(test::decodePng(bad, w, h, out));
}

TEST(GoldenCompare, ToleranceCountsPixelsBeyondTheChannelStep) {
    if (const char* u = std::getenv("LAKE_UPDATE_GOLDEN"); u && std::string(u) == "1")
        GTEST_SKIP() << "references are being rewritten";
    test::Image ref;
    ref.width = 10;
    ref.height = 10;
    ref.pixels.assign(100, 0x808080);
    const std::string path = std::string(LAKE_TEST_OUTPUT) + "/codec_tolerance.png";
    ASSERT_TRUE(test::writeStoredPng(path, ref.pixels.data(), 10, 10));
    test::Image got = ref;
    got.pixels[3] = 0x818080;  // one step
    got.pixels[50] = 0x808083; // three steps
    got.pixels[51] = 0x807F80;
    EXPECT_TRUE(test::compareGoldenNear(got, path, LAKE_TEST_OUTPUT, "tolerance_ok", {3, 0}));
    EXPECT_TRUE(test::compareGoldenNear(got, path, LAKE_TEST_OUTPUT, "tolerance_ok", {1, 1}));
    EXPECT_FALSE(test::compareGoldenNear(got, path, LAKE_TEST_OUTPUT, "tolerance_mismatch", {0, 2}));
    EXPECT_FALSE(test::compareGoldenNear(got, path, LAKE_TEST_OUTPUT, "tolerance_mismatch", {2, 0}));
    got.width = 5;
    got.height = 20;
    EXPECT_FALSE(test::compareGoldenNear(got, path, LAKE_TEST_OUTPUT, "tolerance_size", {255, 100}));
}

} // namespace
} // namespace lake
