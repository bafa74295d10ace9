// Object icons: the cache, the painted kinds, the depth scaling on the water.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "render/renderer.h"

namespace lake {
namespace {

// Checks the renderer's icons at three levels: the cached pixel maps, paintObjectIcon at a fixed
// anchor, and drawObjectOnWater, which adds the depth scale and moves the picture up. The cached
// maps are first pinned by bounding box, pixel count and sample colours, and later tests then use
// them as the expected picture. Most tests paint on a frame cleared to 0, where whatever is not 0
// was drawn; those about scaling fill it with a water colour first. A test that paints repeatedly
// with one renderer must reset the frame in between, because drawings add up.
struct Box {
    // Bounds are inclusive and start reversed, with 99 lying beyond the 29 x 17 maps, so the first
    // opaque pixel sets all four. An empty icon keeps these values and an opaque count of 0.
    int c0 = 99, r0 = 99, c1 = -1, r1 = -1, opaque = 0;
};

// Zero means transparent, so a pure black pixel could not be told from the ground. Taking the
// array by reference fixes both dimensions at compile time.
Box boxOf(const std::uint32_t (&icon)[kIconHeight][kIconWidth]) {
    Box b;
    for (int r = 0; r < kIconHeight; ++r)
        for (int c = 0; c < kIconWidth; ++c)
            if (icon[r][c]) {
                b.c0 = std::min(b.c0, c), b.c1 = std::max(b.c1, c);
                b.r0 = std::min(b.r0, r), b.r1 = std::max(b.r1, r);
                ++b.opaque;
            }
    return b;
}

TEST(Icons, ConstructorState) {
    auto r = std::make_unique<Renderer>();
    EXPECT_EQ(r->waterKey, -1);
    EXPECT_EQ(r->seed, 0);
    for (const auto& row : r->frame)
        for (std::uint32_t p : row)
            ASSERT_EQ(p, 0u);
    for (const auto& row : r->background)
        for (std::uint32_t p : row)
            ASSERT_EQ(p, 0u);
}

TEST(Icons, CachedIconsHaveTheirSizeAndATransparentGround) {
    auto r = std::make_unique<Renderer>();
    // Slot: bounding box (columns, rows) and opaque pixel count from the pixel maps.
    struct Case { int slot, c0, c1, r0, r1, opaque; };
    // The order is both columns, then both rows, unlike Box, which holds a corner at a time. Slot
    // 1 fills 122 of the 17 x 9 = 153 pixels in its box.
    const Case cases[] = {
        {1, 6, 22, 6, 14, 122}, {2, 6, 22, 6, 14, 122}, {3, 6, 22, 6, 14, 122}, {4, 6, 22, 4, 14, 115},
        {5, 2, 26, 6, 15, 76},  {7, 9, 19, 2, 14, 82},  {8, 3, 25, 0, 15, 192}, {9, 9, 19, 6, 14, 67},
    };
    for (const Case& c : cases) {
        const Box b = boxOf(r->icons[c.slot]);
        EXPECT_EQ(b.c0, c.c0) << c.slot;
        EXPECT_EQ(b.c1, c.c1) << c.slot;
        EXPECT_EQ(b.r0, c.r0) << c.slot;
        EXPECT_EQ(b.r1, c.r1) << c.slot;
        EXPECT_EQ(b.opaque, c.opaque) << c.slot;
        // The ground around the picture is transparent (0), top byte never set.
        for (int row = 0; row < kIconHeight; ++row)
            for (int col = 0; col < kIconWidth; ++col)
                EXPECT_EQ(r->icons[c.slot][row][col] & 0xFF000000u, 0u);
    }
    // Kinds 0 and 6 change with the phase and are painted on each call, so their cache slots stay
    // empty.
    EXPECT_EQ(boxOf(r->icons[0]).opaque, 0);
    EXPECT_EQ(boxOf(r->icons[6]).opaque, 0);
}

TEST(Icons, CachedPixelsMatchThePaletteLetters) {
    auto r = std::make_unique<Renderer>();
    // A few pixels per icon straight from the maps.
    struct Probe { int slot, col, row; std::uint32_t colour; };
    // Probes name the column before the row, while the icon array is indexed by row first.
    const Probe probes[] = {
        {1, 11, 6, 0x8491A4}, {1, 10, 7, 0xC0C6CE}, {1, 22, 12, 0x0B1325}, {3, 11, 6, 0xF5EBDD},
        {3, 22, 12, 0x535671}, {2, 9, 7, 0xC0EAFF}, {2, 10, 14, 0x18446E}, {4, 14, 4, 0xFFE2CE},
        {4, 10, 14, 0x183A48}, {5, 7, 6, 0x819C9D}, {5, 16, 9, 0x302A3E}, {7, 15, 2, 0xFFAE51},
        {7, 14, 4, 0xFFF2C6}, {7, 17, 14, 0x6A3B47}, {9, 13, 6, 0x302438}, {9, 18, 13, 0x675263},
        {8, 22, 0, 0xEAFFFF}, {8, 17, 6, 0x64FFE1}, {8, 8, 15, 0x7D98B6}, {8, 3, 9, 0xFFF9DF},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(r->icons[p.slot][p.row][p.col], p.colour) << p.slot << " " << p.col << " " << p.row;
}

TEST(Icons, PaintedIconSitsAroundItsAnchor) {
    auto r = std::make_unique<Renderer>();
    r->paintObjectIcon(1, 100, 50, 0.0f, false);
    // The anchor is column 14, row 4 of the map, so an icon painted at (100, 50) covers columns 86
    // to 114 and rows 46 to 62. Transparent pixels compare equal too, as the new frame is 0.
    for (int row = 0; row < kIconHeight; ++row)
        for (int col = 0; col < kIconWidth; ++col)
            ASSERT_EQ(r->frame[50 - 4 + row][100 - 14 + col], r->icons[1][row][col]);
}

TEST(Icons, CandleGlowOnlyOnTheWater) {
    auto r = std::make_unique<Renderer>();
    // Counts drawn pixels around a candle at x = 200 but outside its own 29 x 17 map, so the icon
    // itself does not count as glow. The row limits keep the index inside the 418 rows of the
    // frame.
    auto glowPixels = [](const Renderer& rr, int y) {
        int n = 0;
        for (int row = std::max(0, y - 18); row <= std::min(417, y + 16); ++row)
            for (int col = 200 - 19; col <= 200 + 19; ++col) {
                const int c = col - 200 + 14, m = row - y + 4;
                const bool inMap = c >= 0 && c < 29 && m >= 0 && m < 17;
                n += rr.frame[row][col] != 0 && !inMap;
            }
        return n;
    };
    // 105 and 309 are the outermost rows where a glow is expected; the loop further down takes
    // their neighbours 104 and 310, where there must be none. A change of the limit by a single
    // row therefore fails here.
    for (int y : {105, 200, 309}) {
        std::memset(r->frame, 0, sizeof(r->frame));
        r->paintObjectIcon(7, 200, y, 0.0f, false);
        EXPECT_GT(glowPixels(*r, y), 100) << y;
        std::memset(r->frame, 0, sizeof(r->frame));
        r->paintObjectIcon(7, 200, y, 0.0f, true);
        EXPECT_EQ(glowPixels(*r, y), 0) << y;
    }
    for (int y : {29, 104, 310, 327}) {
        std::memset(r->frame, 0, sizeof(r->frame));
        r->paintObjectIcon(7, 200, y, 0.0f, false);
        EXPECT_EQ(glowPixels(*r, y), 0) << y;
    }
    // Unlit: no flame pixel (map rows 2..5 are the flame of the lit candle).
    std::memset(r->frame, 0, sizeof(r->frame));
    // With the last argument true, the candle uses the map in slot 9, whose picture starts at row
    // 6. That leaves the flame rows of slot 7 bare.
    r->paintObjectIcon(7, 200, 200, 0.0f, true);
    for (int row = 2; row <= 5; ++row)
        for (int col = 0; col < 29; ++col)
            EXPECT_EQ(r->frame[200 - 4 + row][200 - 14 + col], 0u);
}

TEST(Icons, OnlyWaveAndPathDependOnThePhase) {
    auto a = std::make_unique<Renderer>(), b = std::make_unique<Renderer>();
    // The range goes past both ends on purpose. Kind 9 paints nothing although cache slot 9 is
    // filled: that map is reached through kind 7 with the last argument true.
    for (int kind = -3; kind <= 11; ++kind) {
        std::memset(a->frame, 0, sizeof(a->frame));
        std::memset(b->frame, 0, sizeof(b->frame));
        a->paintObjectIcon(kind, 300, 200, 0.0f, false);
        b->paintObjectIcon(kind, 300, 200, 1.1f, false);
        const bool same = std::memcmp(a->frame, b->frame, sizeof(a->frame)) == 0;
        // Kinds that paint nothing also count as the same, since both frames stay cleared.
        EXPECT_EQ(same, kind != 0 && kind != 6) << kind;
        int ink = 0;
        for (const auto& row : a->frame)
            for (std::uint32_t p : row)
                ink += p != 0;
        EXPECT_EQ(ink == 0, kind < 0 || kind > 8) << kind; // 9 and above, and below 0, paint nothing
    }
}

TEST(Icons, WaveAndPathShapes) {
    auto r = std::make_unique<Renderer>();
    r->paintObjectIcon(0, 100, 100, 0.0f, false);
    // Stroke 0 at i = 0: y + 1 + roundf(1.25 sin(0)) = 101.
    EXPECT_EQ(r->frame[101][100], 0x64FFE1u);
    EXPECT_EQ(r->frame[105][100], 0x3FC9DAu); // stroke 1: 1 + 4 + roundf(1.25 sin 0.4) = 0 -> 105
    std::memset(r->frame, 0, sizeof(r->frame));
    r->paintObjectIcon(6, 100, 100, 0.0f, false);
    EXPECT_EQ(r->frame[104][90], 0x92CABFu);
    EXPECT_EQ(r->frame[106][108], 0x92CABFu);
    // Phase 0: the diamond centre is (100, 104), rows 102..106 with half-widths 0,1,2,1,0.
    EXPECT_EQ(r->frame[102][100], 0x64FFE1u);
    EXPECT_EQ(r->frame[104][98], 0x64FFE1u);
    EXPECT_EQ(r->frame[104][102], 0x64FFE1u);
    // The tip row has half-width 0, so the pixel beside it stays bare.
    EXPECT_EQ(r->frame[102][101], 0u);
}

// The scale has three flat stretches, 0.88 up to 0.28, 1 from 0.39 to 0.61 and 1.12 from 0.72,
// with a change between them. The checks sit on the edges of the stretches, and 0.34 lies inside
// the first change.
TEST(Icons, DepthScale) {
    EXPECT_FLOAT_EQ(depthScale(0.0f), 0.88f);
    EXPECT_FLOAT_EQ(depthScale(0.28f), 0.88f);
    EXPECT_FLOAT_EQ(depthScale(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(depthScale(0.39f), 1.0f);
    EXPECT_FLOAT_EQ(depthScale(0.61f), 1.0f);
    EXPECT_FLOAT_EQ(depthScale(0.72f), 1.12f);
    EXPECT_FLOAT_EQ(depthScale(1.0f), 1.12f);
    EXPECT_GT(depthScale(0.34f), 0.88f);
    EXPECT_LT(depthScale(0.34f), 1.0f);
}

TEST(Icons, ObjectOnWaterAtMidDepthIsTheCachedIconElevenRowsUp) {
    auto r = std::make_unique<Renderer>();
    // Kinds 0 and 6 are left out because their cached maps are empty and would not match what is
    // painted live.
    for (int kind : {1, 2, 3, 4, 5, 7, 8}) {
        std::memset(r->frame, 0, sizeof(r->frame));
        // Depth 0.5 has scale 1, so the map must appear pixel for pixel. The box starts at row 220
        // - 11 - 4 = 205: 11 rows up for standing on the water and 4 for the anchor.
        r->drawObjectOnWater(kind, 300, 220, 0.5f, 0.0f, false);
        for (int row = 0; row < kIconHeight; ++row)
            for (int col = 0; col < kIconWidth; ++col)
                ASSERT_EQ(r->frame[220 - 15 + row][300 - 14 + col], r->icons[kind][row][col])
                    << kind << " " << col << " " << row;
    }
    // A candle with alt set shows the unlit icon.
    std::memset(r->frame, 0, sizeof(r->frame));
    r->drawObjectOnWater(7, 300, 220, 0.5f, 0.0f, true);
    for (int row = 0; row < kIconHeight; ++row)
        for (int col = 0; col < kIconWidth; ++col)
            ASSERT_EQ(r->frame[220 - 15 + row][300 - 14 + col], r->icons[9][row][col]);
}

TEST(Icons, ObjectOnWaterNeverDarkensTheWater) {
    auto r = std::make_unique<Renderer>();
    // 0.3, 0.35 and 0.69 fall between the flat stretches of depthScale, where two sizes are mixed;
    // the other values show a single size.
    for (float v : {0.0f, 0.3f, 0.35f, 0.5f, 0.69f, 1.0f}) {
        for (auto& row : r->frame)
            for (auto& p : row)
                p = 0x336699;
        // The coloured ground matters: on a cleared frame, a transparent sample written as 0 would
        // go unnoticed.
        r->drawObjectOnWater(8, 300, 200, v, 0.0f, false);
        // Every changed pixel lies where the icon has an opaque pixel at one of the two scales,
        // and corner pixels of the window (transparent at every scale) keep the water.
        EXPECT_EQ(r->frame[200 - 15][300 - 14], 0x336699u) << v;
        EXPECT_EQ(r->frame[200 + 2][300 + 14], 0x336699u) << v;
        // Nothing is ever drawn black by a transparent sample.
        for (int y = 180; y <= 205; ++y)
            for (int x = 280; x <= 320; ++x)
                ASSERT_NE(r->frame[y][x], 0u) << v;
    }
}

TEST(Icons, ObjectOnWaterScalesAtTheEnds) {
    auto r = std::make_unique<Renderer>();
    // v = 0 (0.88) and v = 1 (1.12) show one scale, no cross-fade: every pixel is either the
    // water or an exact icon colour.
    for (float v : {0.0f, 1.0f}) {
        for (auto& row : r->frame)
            for (auto& p : row)
                p = 0x336699;
        r->drawObjectOnWater(1, 300, 200, v, 0.0f, false);
        int ink = 0;
        for (int y = 170; y <= 210; ++y)
            for (int x = 270; x <= 330; ++x) {
                const std::uint32_t p = r->frame[y][x];
                if (p == 0x336699u)
                    continue;
                ++ink;
                bool found = false;
                // A mix of two sizes would tend to give colours that are not in the map, so each
                // changed pixel is looked up there.
                for (const auto& row : r->icons[1])
                    for (std::uint32_t c : row)
                        found |= c == p;
                EXPECT_TRUE(found) << std::hex << p;
            }
        // 122 is the opaque count of slot 1 at scale 1. By area, 0.88 gives about 94 pixels and
        // 1.12 about 153, so the two ends fall clearly on either side.
        if (v == 0.0f) {
            EXPECT_LT(ink, 122);
        } else {
            EXPECT_GT(ink, 122);
        }
    }
    // Nothing below row 314.
    for (auto& row : r->frame)
        for (auto& p : row)
            p = 0x336699;
    // Even at scale 1 the icon's box would reach from row 299 to 315, one row past the limit, and
    // this depth enlarges it.
    r->drawObjectOnWater(1, 300, 314, 1.0f, 0.0f, false);
    for (int y = 315; y < 418; ++y)
        for (int x = 0; x < 600; ++x)
            ASSERT_EQ(r->frame[y][x], 0x336699u);
    // Kinds painted live are drawn 11 rows up with the time as phase.
    auto live = std::make_unique<Renderer>(), direct = std::make_unique<Renderer>();
    live->drawObjectOnWater(0, 300, 200, 0.5f, 0.8f, false);
    // 189 is 200 - 11, and 0.8 is passed as the time above but as the phase here. Depth 0.5 is
    // used, and the whole frames are compared, so a stray pixel anywhere fails.
    direct->paintObjectIcon(0, 300, 189, 0.8f, false);
    EXPECT_EQ(std::memcmp(live->frame, direct->frame, sizeof(live->frame)), 0);
}

} // namespace
} // namespace lake
