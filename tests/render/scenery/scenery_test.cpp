// The scenery of the six waters: pixels the design pins, golden probes of the sky and the
// water band, where things may and may not be, determinism, and one PNG per water.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "render/scenery/lake_scenery.h"
#include "render/noise.h"
#include "render/renderer.h"
#include "render/scenery/water_scenery.h"
#include "tests/support/png_writer.h"

namespace lake {
namespace {

constexpr std::uint32_t kFill = 0x090F21;

// The scenery of one water, painted the way the frame painter does.
std::unique_ptr<Renderer> paintScenery(int water) {
    auto r = std::make_unique<Renderer>();
    for (auto& row : r->frame)
        for (auto& p : row)
            p = kFill;
    if (water == 0)
        r->paintLakeScenery();
    else
        r->paintWaterScenery(water);
    return r;
}

// Channels may differ by one where the C runtime's sinf and cosf enter.
::testing::AssertionResult nearColour(std::uint32_t got, std::uint32_t want) {
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
        if (std::abs(a - b) > 1)
            return ::testing::AssertionFailure() << std::hex << "0x" << got << " is not near 0x" << want;
    }
    if (got >> 24)
        return ::testing::AssertionFailure() << std::hex << "0x" << got << " carries a top byte";
    return ::testing::AssertionSuccess();
}

TEST(Noise, HelpersFollowTheHash) {
    EXPECT_EQ(hash32(0), 0u);
    EXPECT_EQ(hash32(1), 0x688990C0u) << std::hex << hash32(1);
    for (std::uint32_t n : {0u, 1u, 77u, 0xFFFFFFFFu})
        EXPECT_FLOAT_EQ(noise16(n), static_cast<float>(hash32(n) & 0xFFFF) / 65535.0f);
    // valueNoise hits the lattice values and interpolates linearly between them.
    const std::uint32_t seed = 0x3039;
    EXPECT_FLOAT_EQ(valueNoise(seed, 0.0f), noise16(seed));
    EXPECT_FLOAT_EQ(valueNoise(seed, 1.0f), noise16(seed + kHashStepG));
    EXPECT_NEAR(valueNoise(seed, 0.25f), 0.75f * noise16(seed) + 0.25f * noise16(seed + kHashStepG), 1e-6f);
    // Negative t uses the lattice point below, with wrap-around seeds.
    EXPECT_FLOAT_EQ(valueNoise(seed, -1.0f), noise16(seed - kHashStepG));
}

TEST(LakeScenery, SkyColoursOfTheSkyStep) {
    EXPECT_EQ(lakeSkyColour(0, 28), 0x101334u);
    EXPECT_EQ(lakeSkyColour(1, 28), 0x101334u);
    // The dither puts neighbours of row 66 in different bands.
    EXPECT_EQ(lakeSkyColour(0, 66), 0x4C3883u);
    EXPECT_EQ(lakeSkyColour(1, 66), 0x503B89u);
    EXPECT_EQ(lakeSkyColour(0, 104), 0xFBB48Au);
}

TEST(LakeScenery, PinnedPixels) {
    auto r = paintScenery(0);
    EXPECT_EQ(r->frame[28][0], 0x101334u);
    EXPECT_EQ(r->frame[28][1], 0x101334u);
    // Rows 0..10 and 315..417 keep the fill exactly.
    for (int y = 0; y < 418; ++y) {
        if (y > 10 && y < 315)
            continue;
        for (int x = 0; x < 600; ++x)
            ASSERT_EQ(r->frame[y][x], kFill) << x << ", " << y;
    }
    // The house's windows, the lighthouse lantern under its light, the spire.
    EXPECT_EQ(r->frame[91][96], 0xFFB567u);
    EXPECT_EQ(r->frame[93][105], 0xFFB567u);
    EXPECT_EQ(r->frame[96][94], 0x171937u);
    // Lantern column 86 = 0xFFFFBF under the glow at its centre: alpha 0.37 -> weight 94.
    EXPECT_EQ(r->frame[70][86], blendWeighted(0xFFFFBF, 0xFFAB55, 94));
}

TEST(LakeScenery, WaterBandGoldenProbes) {
    auto r = paintScenery(0);
    struct Probe { int x, y; std::uint32_t colour; };
    const Probe probes[] = {
        {0, 105, 0x3B3C6A}, {300, 105, 0x59518C}, {599, 105, 0x453A6E}, {367, 200, 0x182B54},
        {0, 314, 0x081A33}, {150, 250, 0x102B4A}, {450, 160, 0x243260},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(nearColour(r->frame[p.y][p.x], p.colour)) << p.x << ", " << p.y;
}

TEST(LakeScenery, MountainsShoreLightsAndTrees) {
    auto r = paintScenery(0);
    // Between the forests every column shows the near range on row 104: its foot colour
    // mixed 1/h toward its top for some height h of at least 2.
    for (int x = 180; x <= 420; ++x) {
        bool found = false;
        for (int h = 2; h <= 45 && !found; ++h)
            found = r->frame[104][x] == mixColour(kLakeRangeFoot[2], kLakeRangeTop[2], 1.0f / static_cast<float>(h));
        EXPECT_TRUE(found) << "column " << x;
    }
    // Shore lights stand only on row 103, within columns 149..451.
    int lights = 0;
    for (int y = 0; y < 418; ++y)
        for (int x = 0; x < 600; ++x)
            if (r->frame[y][x] == 0xFFBC8Cu) {
                EXPECT_EQ(y, 103) << x;
                EXPECT_GE(x, 149);
                EXPECT_LE(x, 451);
                ++lights;
            }
    EXPECT_GT(lights, 0);
    // Tall edge pines (0x090F25) stand within 47 columns of the edges; their widest
    // branches reach at most 14 columns further in.
    int pines = 0;
    for (int y = 0; y < 105; ++y)
        for (int x = 0; x < 600; ++x)
            if (r->frame[y][x] == 0x090F25u) {
                EXPECT_LE(std::min(x, 600 - x), 47 + 14) << x << ", " << y;
                ++pines;
            }
    EXPECT_GT(pines, 100);
    for (int x = 0; x <= 47; x += 3) // every third column near the edge has its trunk on row 104
        EXPECT_EQ(r->frame[104][x], 0x090F25u) << x;
}

TEST(LakeScenery, SameEveryTime) {
    auto a = paintScenery(0), b = paintScenery(0);
    EXPECT_EQ(std::memcmp(a->frame, b->frame, sizeof(a->frame)), 0);
}

TEST(WaterScenery, SkyGoldenProbes) {
    struct Probe { int water, x, y; std::uint32_t colour; };
    const Probe probes[] = {
        {1, 0, 28, 0x040A2A}, {1, 0, 66, 0x122562}, {1, 1, 66, 0x132765}, {1, 0, 104, 0x7375D6}, {1, 599, 90, 0x525AB0},
        {2, 0, 28, 0x434D77}, {2, 0, 66, 0xA397B2}, {2, 1, 66, 0xA89BB5}, {2, 0, 104, 0xF9D6B6}, {2, 599, 90, 0xDEC2B6},
        {3, 0, 28, 0x101647}, {3, 0, 66, 0x26447C}, {3, 1, 66, 0x27467F}, {3, 0, 104, 0xC492C4}, {3, 599, 90, 0x8F79AD},
        {4, 0, 28, 0x45235C}, {4, 0, 66, 0xDA5168}, {4, 1, 66, 0xE35368}, {4, 0, 104, 0xFDC872}, {4, 599, 90, 0xF5A06F},
        {5, 0, 28, 0x473C99}, {5, 0, 66, 0xDB75B5}, {5, 1, 66, 0xE378B7}, {5, 0, 104, 0xFDD494}, {5, 599, 90, 0xF5B5A0},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(waterSkyColour(p.water, p.x, p.y), p.colour) << p.water << ": " << p.x << ", " << p.y;
    // In the painted scenery the top-left sky pixel is the top colour where nothing covers it.
    for (int water : {2, 4, 5})
        EXPECT_EQ(paintScenery(water)->frame[28][0], static_cast<std::uint32_t>(kWaterScenery[water][6])) << water;
}

TEST(WaterScenery, WaterBandGoldenProbes) {
    struct Probe { int water, x, y; std::uint32_t colour; };
    const Probe probes[] = {
        {1, 0, 314, 0x040D25}, {1, 300, 280, 0x062147}, {1, 599, 260, 0x061A3A}, {1, 120, 250, 0x071535},
        {2, 0, 314, 0x0D1F34}, {2, 300, 280, 0x11263C}, {2, 599, 260, 0x13293D}, {2, 120, 250, 0x173145},
        {3, 200, 314, 0x091133}, {3, 300, 280, 0x0C1D43}, {3, 599, 260, 0x0C2040}, {3, 120, 250, 0x0C3052},
        {4, 0, 314, 0x0C1936}, {4, 300, 280, 0x16254A}, {4, 599, 260, 0x181938}, {4, 120, 250, 0x1A2446},
        {5, 0, 314, 0x0B3C4D}, {5, 300, 280, 0x09465D}, {5, 599, 260, 0x07314A}, {5, 120, 250, 0x0C5664},
    };
    for (const Probe& p : probes) {
        auto r = paintScenery(p.water);
        EXPECT_TRUE(nearColour(r->frame[p.y][p.x], p.colour)) << p.water << ": " << p.x << ", " << p.y;
    }
}

TEST(WaterScenery, WhatEachWaterHas) {
    for (int water = 1; water <= 5; ++water) {
        auto r = paintScenery(water);
        // Below the water band nothing is painted.
        for (int y = 315; y < 418; ++y)
            for (int x = 0; x < 600; ++x)
                ASSERT_EQ(r->frame[y][x], kFill) << water;
        // Only SURF has the four streaks of sunset light.
        for (int row : {89, 93, 97, 101}) {
            EXPECT_EQ(r->frame[row][253] == 0xFF9251u && r->frame[row][306] == 0xFF9251u, water == 4) << water;
            if (water == 4) {
                EXPECT_NE(r->frame[row][252], 0xFF9251u);
                EXPECT_NE(r->frame[row][307], 0xFF9251u);
            }
        }
    }
    // ICE has no cloud banks, so its moon's inner disc (row 55, on the light column) shows.
    EXPECT_EQ(paintScenery(3)->frame[55][381], 0xFFFFFFu);
    // MIST, SURF and LAGOON have no stars, ICE no cloud banks: the sky above the sun's glow
    // is exactly the sky step's colour there.
    for (int water : {2, 5}) {
        auto r = paintScenery(water);
        for (int x = 100; x < 140; ++x) // clear of the trees and palms of the horizons
            for (int y = 28; y < 45; ++y)
                ASSERT_EQ(r->frame[y][x], waterSkyColour(water, x, y)) << water << ": " << x << ", " << y;
    }
}

TEST(WaterScenery, SameEveryTimeWhateverCameBefore) {
    for (int water = 1; water <= 5; ++water) {
        auto a = paintScenery(water);
        auto b = paintScenery((water % 5) + 1);
        for (auto& row : b->frame)
            for (auto& p : row)
                p = kFill;
        b->paintWaterScenery(water);
        EXPECT_EQ(std::memcmp(a->frame, b->frame, sizeof(a->frame)), 0) << water;
    }
}

TEST(WaterScenery, CloudBanksNeedRowsForTheirBottoms) {
    for (auto [y0, y1] : {std::pair{80, 80}, std::pair{90, 80}, std::pair{-5, -9}}) {
        auto r = paintScenery(2), before = paintScenery(2);
        r->paintCloudBank(2, 30, 0xAF9FB5, 0xFFDDBE, 0.9f, y0, y1);
        EXPECT_EQ(std::memcmp(r->frame, before->frame, sizeof(r->frame)), 0) << y0 << ".." << y1;
    }
    // One row is enough: every bank then sits on row y0.
    auto r = paintScenery(2), before = paintScenery(2);
    r->paintCloudBank(2, 30, 0x000000, 0x000000, 1.0f, 80, 81);
    int below = 0, changed = 0;
    for (int y = 28; y < 315; ++y)
        for (int x = 0; x < 600; ++x)
            if (r->frame[y][x] != before->frame[y][x]) {
                ++changed;
                below += y > 82; // the underline lies two rows under the bottom
            }
    EXPECT_GT(changed, 100);
    EXPECT_EQ(below, 0);
}

TEST(Scenery, OnePicturePerWaterForAPerson) {
    if (!test::pngAvailable())
        GTEST_SKIP() << "no PNG writer in this build";
    static const char* const kNames[6] = {"lake", "deep_sea", "mist", "ice", "surf", "lagoon"};
    for (int water = 0; water < 6; ++water) {
        auto r = paintScenery(water);
        const std::string path = std::string(LAKE_TEST_OUTPUT) + "/scenery_" + kNames[water] + ".png";
        EXPECT_TRUE(test::writePng(path, &r->frame[0][0], kCanvasWidth, kCanvasHeight)) << path;
    }
}

} // namespace
} // namespace lake
