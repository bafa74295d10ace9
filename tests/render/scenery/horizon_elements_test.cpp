// The horizon element painters on a clean canvas: spruce tiers and snow, the ends of an ice
// run, hills with and without an arch and their marks, huts that clip, and palms whose
// fronds depend only on their base row. Expected pixels come from the painters' formulas
// evaluated here, term by term.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

#include "render/noise.h"
#include "render/renderer.h"

namespace lake {
namespace {

constexpr std::uint32_t G = kHashStepG;
constexpr std::uint32_t K = kHashStepK;
constexpr std::uint32_t kClear = 0x000000;

std::unique_ptr<Renderer> clearCanvas(std::uint32_t fill = kClear) {
    auto r = std::make_unique<Renderer>();
    for (auto& row : r->frame)
        for (auto& p : row)
            p = fill;
    return r;
}

int changedPixels(const Renderer& r, std::uint32_t fill = kClear) {
    int n = 0;
    for (const auto& row : r.frame)
        for (std::uint32_t p : row)
            n += p != fill;
    return n;
}

std::uint32_t u32(int v) { return static_cast<std::uint32_t>(v); }

// Half-width of spruce branch k of a tree of height n at column x.
int spruceHalfWidth(int x, int n, int k) {
    int hw = static_cast<int>(static_cast<float>(k) * (0.123f * noise16(u32(k) * K + u32(x) * G + 0x3039u) + 0.145f) + 0.45f);
    return (n - k) % 5 == 0 ? hw / 2 : hw;
}

TEST(Spruce, ShortTreesAreTrunksOnly) {
    for (int n : {-3, 0}) {
        auto r = clearCanvas();
        r->paintSpruce(300, 200, n, 0xFFFFFF, true);
        EXPECT_EQ(changedPixels(*r), 0) << n;
    }
    for (int n : {1, 2}) {
        auto r = clearCanvas();
        r->paintSpruce(300, 200, n, 0xFFFFFF, true);
        EXPECT_EQ(changedPixels(*r), n) << n;
        for (int y = 200 - n; y < 200; ++y)
            EXPECT_EQ(r->frame[y][300], 0xFFFFFFu) << n << " row " << y;
    }
}

TEST(Spruce, TiersFollowTheirHalfWidths) {
    const int x = 300, base = 250, n = 23;
    auto r = clearCanvas();
    r->paintSpruce(x, base, n, 0xABCDEF, false);
    int breaks = 0;
    for (int k = 2; k <= n - 1; ++k) {
        const int t = base - n + k, hw = spruceHalfWidth(x, n, k);
        for (int c = x - hw; c <= x + hw; ++c)
            ASSERT_EQ(r->frame[t][c], 0xABCDEFu) << "k " << k << " column " << c;
        EXPECT_EQ(r->frame[t][x - hw - 1], kClear) << "k " << k;
        EXPECT_EQ(r->frame[t][x + hw + 1], kClear) << "k " << k;
        breaks += (n - k) % 5 == 0;
    }
    EXPECT_EQ(breaks, 4); // rows 5, 10, 15 and 20 up from the foot are short tier breaks
    // The trunk reaches from the top row to the row above base; the rows 0 and 1 from the
    // top are trunk only.
    EXPECT_EQ(r->frame[base - n][x], 0xABCDEFu);
    EXPECT_EQ(r->frame[base - n][x - 1], kClear);
    EXPECT_EQ(r->frame[base - n + 1][x + 1], kClear);
    EXPECT_EQ(r->frame[base - 1][x], 0xABCDEFu);
    EXPECT_EQ(r->frame[base][x], kClear);
}

// The snow pixels of one branch, as (column, row, colour), left half then right half.
struct SnowPixel {
    int x, y;
    std::uint32_t colour;
};
std::vector<SnowPixel> branchSnow(int x, int base, int n, int k) {
    std::vector<SnowPixel> out;
    const int t = base - n + k, hw = spruceHalfWidth(x, n, k);
    for (int side = 0; side < 2; ++side)
        for (int c = 0; c <= hw; ++c) {
            const float A = noise16(u32(k) * u32(x) * G + 0x3039u + u32(c) * K);
            const int s = t - 2 + static_cast<int>(static_cast<float>(3 * c) / static_cast<float>(hw)) +
                          static_cast<int>(1.6f * A);
            const float B = noise16(0x3C6F23ABu + u32(k - 2) * G + u32(c) * K);
            const float C = noise16(u32(x) * G + 0x3C6F23ABu + u32(k - 2) * G + u32(c) * K);
            const int col = side == 0 ? x - c : x + c;
            out.push_back({col, s, side == 0 ? 0x9AB8E0u : 0x5774A1u});
            if (B > 0.41f)
                out.push_back({col, s + 1, 0x405E91});
            if (C > 0.7f)
                out.push_back({col, s - 1, 0xD4EAFD});
        }
    return out;
}

TEST(Spruce, SnowOfABranchAboveTheCanvasStillFalls) {
    // Height 8 at base 0: the last branch, k = 7, lies on row -1 and is skipped, the trunk
    // lies wholly above the canvas, but the snow of that branch reaches rows 0..2.
    const int x = 300;
    auto plain = clearCanvas();
    plain->paintSpruce(x, 0, 8, 0x0A1736, false);
    EXPECT_EQ(changedPixels(*plain), 0);

    auto r = clearCanvas();
    r->paintSpruce(x, 0, 8, 0x0A1736, true);
    auto want = clearCanvas();
    for (const SnowPixel& p : branchSnow(x, 0, 8, 7))
        want->putPixel(p.x, p.y, p.colour);
    EXPECT_GT(changedPixels(*want), 0);
    EXPECT_EQ(std::memcmp(r->frame, want->frame, sizeof(r->frame)), 0);
}

TEST(Spruce, SnowLiesOnEveryFifthBranchAndTheCentreEndsShaded) {
    // Only the branches k = 2, 7, 12, 17 carry snow; each is drawn before the next branch.
    // Trees whose column lies off the canvas still seed their noise (in unsigned arithmetic)
    // and show the branches and snow that reach into it.
    for (int x : {200, -2, 598, 603}) {
        const int base = 300, n = 19;
        auto r = clearCanvas();
        r->paintSpruce(x, base, n, 0x0A1736, true);
        auto want = clearCanvas();
        want->fillRect(x, base - n, 1, n, 0x0A1736); // the trunk
        for (int k = 2; k <= n - 1; ++k) {
            const int t = base - n + k, hw = spruceHalfWidth(x, n, k);
            want->fillRect(x - hw, t, 2 * hw + 1, 1, 0x0A1736);
            if (k % 5 == 2 && hw > 0)
                for (const SnowPixel& p : branchSnow(x, base, n, k))
                    want->putPixel(p.x, p.y, p.colour);
        }
        EXPECT_EQ(std::memcmp(r->frame, want->frame, sizeof(r->frame)), 0) << x;
        EXPECT_GT(changedPixels(*r), 0) << x;
    }
}

TEST(IceColumn, EndsAndBody) {
    struct Case {
        int count;
        bool lower;
        std::vector<std::uint32_t> ends; // from the top; 0 = a body colour
    };
    const Case cases[] = {
        {4, false, {0xE0F3FF, 0xC1F3FF, 0x4389B4, 0x1A4777}},
        {2, false, {0x4389B4, 0x1A4777}},
        {1, false, {0x1A4777}},
        {5, false, {0xE0F3FF, 0xE0F3FF, 0xC1F3FF, 0x4389B4, 0x1A4777}},
        {7, false, {0xE0F3FF, 0xE0F3FF, 0xE0F3FF, 0, 0xC1F3FF, 0x4389B4, 0x1A4777}},
        {2, true, {0xBCE1F6, 0xBCE1F6}},
        {5, true, {0xBCE1F6, 0xBCE1F6, 0xBCE1F6, 0, 0}},
    };
    const int x = 37, start = 200;
    for (const Case& c : cases) {
        auto r = clearCanvas();
        r->paintIceColumn(x, start, c.count, c.lower);
        EXPECT_EQ(changedPixels(*r), c.count);
        for (int i = 0; i < c.count; ++i) {
            std::uint32_t want = c.ends[i];
            if (want == 0) {
                const float e = 0.034f * x + 0.14f * static_cast<float>(i);
                const float v = valueNoise(u32(i / 5) * K + 0x3039u, e) + 0.17f * noise16(u32(x) * G + 0x3039u + u32(i) * K);
                want = v < 0.38f ? 0x436A9B : (v < 0.74f ? 0x689DCC : 0x8CBADC);
            }
            EXPECT_EQ(r->frame[start + i][x], want | kSceneryMark) << c.count << (c.lower ? " lower" : "") << " i " << i;
        }
    }
    for (int count : {0, -2}) {
        auto r = clearCanvas();
        r->paintIceColumn(x, start, count, false);
        EXPECT_EQ(changedPixels(*r), 0);
    }
    // A long run shows all three body tints between its ends.
    auto r = clearCanvas();
    r->paintIceColumn(300, 105, 200, false);
    std::set<std::uint32_t> tints;
    for (int y = 108; y < 302; ++y)
        tints.insert(r->frame[y][300]);
    EXPECT_EQ(tints, (std::set<std::uint32_t>{0x436A9B | kSceneryMark, 0x689DCC | kSceneryMark, 0x8CBADC | kSceneryMark}));
    // Clipped like every other primitive.
    auto edge = clearCanvas();
    edge->paintIceColumn(-1, 100, 10, false);
    edge->paintIceColumn(600, 100, 10, false);
    edge->paintIceColumn(5, 410, 20, true);
    EXPECT_EQ(changedPixels(*edge), 8);
}

// The foot of a hill column: the top of the arch's opening, 0 without arch.
int hillFoot(int i, int W, int H, bool arch) {
    if (!arch)
        return 0;
    const float q = (static_cast<float>(i) / static_cast<float>(W) + 0.12f) * 2.65f;
    return static_cast<int>(std::sqrt(clamp01(1.0f - q * q)) * 0.51f * static_cast<float>(H));
}
int hillTop(int cx, int i, int W, int H) {
    const float fi = static_cast<float>(i), fW = static_cast<float>(W), fH = static_cast<float>(H);
    const float u = 0.38f * valueNoise(0x6A2C48E7u, static_cast<float>(cx + i) / 27.0f) + 0.59f;
    const float A = 0.18f * valueNoise(0xA57EE07Au, fi / 9.0f);
    return static_cast<int>(2.0f * noise16(u32(i) * G + 0x3039u) + clamp01(4.0f * (1.0f - std::fabs(fi / fW))) * fH * (A + u));
}

TEST(Hill, ColumnsRiseFromTheirFootWithACrestAndMarksInTheBand) {
    const std::uint32_t dark = 0x241839, light = 0xF97652;
    const std::uint32_t rim = blendWeighted(dark, light, 156), mid = blendWeighted(dark, light, 43);
    EXPECT_EQ(rim, ((0x24 * 100 + 0xF9 * 156) >> 8) << 16 | ((0x18 * 100 + 0x76 * 156) >> 8) << 8 |
                       ((0x39 * 100 + 0x52 * 156) >> 8));
    for (bool arch : {false, true}) {
        const int cx = 300, base = 112, W = 75, H = 49;
        auto r = clearCanvas();
        r->paintHill(cx, base, W, H, arch, dark, light);
        int emptyColumns = 0;
        for (int i = -W; i <= W; ++i) {
            const int col = cx + i;
            const int g0 = hillFoot(i, W, H, arch);
            const int top = hillTop(cx, i, W, H);
            for (int y = 0; y < 418; ++y) {
                const std::uint32_t p = r->frame[y][col];
                const int j = base - y;
                if (top <= g0 || j < g0 || j >= top) {
                    ASSERT_EQ(p, kClear) << (arch ? "arch " : "") << col << ", " << y;
                    continue;
                }
                const std::uint32_t c = p & 0xFFFFFFu;
                if (j == top - 1)
                    ASSERT_EQ(c, rim) << col << ", " << y;
                else
                    ASSERT_TRUE(c == rim || c == mid || c == dark) << col << ", " << y;
                // Marked exactly on rows 105 and below.
                ASSERT_EQ((p & kSceneryMark) != 0, y >= 105) << col << ", " << y;
            }
            emptyColumns += top >= 1 && top <= g0;
        }
        if (arch) {
            // Under the hill's centre the opening leaves the foot rows free.
            EXPECT_EQ(r->frame[base][cx], kClear);
            EXPECT_EQ(r->frame[base - 10][cx - 9], kClear);
        } else {
            EXPECT_EQ(emptyColumns, 0);
        }
    }
}

TEST(Hill, NoWidthNoHill) {
    for (int W : {0, -5}) {
        auto r = clearCanvas();
        r->paintHill(300, 105, W, 30, true, 0x101010, 0xF0F0F0);
        r->paintHill(300, 105, W, 30, false, 0x101010, 0xF0F0F0);
        EXPECT_EQ(changedPixels(*r), 0) << W;
    }
    // Clipped at the canvas edges and above row 0.
    auto r = clearCanvas();
    r->paintHill(1, 105, 150, 71, false, 0x181632, 0xCF5756);
    r->paintHill(598, 30, 90, 60, false, 0x181632, 0xCF5756);
    EXPECT_GT(changedPixels(*r), 0);
}

TEST(Hut, PinnedPixelsAndClipping) {
    auto r = clearCanvas(0x101010);
    const int x = 300, base = 200, a = 10;
    r->paintHut(x, base, a);
    // The glow over the windows: colour 0xFF7C35 at 0.29 q^2 around (x + 1, base - 3).
    auto glowed = [&](int px, int py, std::uint32_t c) {
        const float nx = static_cast<float>(px - (x + 1)) / 24.0f, ny = static_cast<float>(py - (base - 3)) / 11.0f;
        const float q = 1.0f - nx * nx - ny * ny;
        return q > 0.0f ? blendColour(c, 0xFF7C35, 0.29f * q * q) : c;
    };
    EXPECT_EQ(r->frame[base - 1][x - a], glowed(x - a, base - 1, 0x241E3D));       // wall
    EXPECT_EQ(r->frame[base - 1][x + 2 * a - 1], glowed(x + 2 * a - 1, base - 1, 0x523247)); // lit face
    EXPECT_EQ(r->frame[base - 1][x + 2 * a], glowed(x + 2 * a, base - 1, 0x101010));
    EXPECT_EQ(r->frame[base - 2 * a][x + 12], 0xD9F4FFu); // the chimney's snow cap beside the roof
    EXPECT_EQ(r->frame[base - 2][x + 2], glowed(x + 2, base - 2, 0xFF8138));       // a window's sill
    EXPECT_EQ(r->frame[base - 5][x + 10], glowed(x + 10, base - 5, 0xFFEF95));     // a window's light
    EXPECT_EQ(r->frame[base - 4][x + 15], glowed(x + 15, base - 4, 0xFFEF95));     // the fourth window (a >= 9)
    EXPECT_EQ(r->frame[base - a - 2][x], glowed(x, base - a - 2, 0xFFE493));       // lamp
    // The roof's rows: the last roof row ends in the lit snow rim.
    EXPECT_EQ(r->frame[base - 2 * a + a + 1][x + a + 1 + a], glowed(x + 2 * a + 1, base - a + 1, 0xC5E9FB));
    // A small hut has no fourth window; its chimney shows beside the roof's first rows.
    auto small = clearCanvas(0x101010);
    small->paintHut(x, base, 7);
    EXPECT_EQ(small->frame[base - 4][x + 15], glowed(x + 15, base - 4, 0x101010));
    EXPECT_EQ(small->frame[base - 13][x + 10], glowed(x + 10, base - 13, 0x322438));
    // Huts that reach past every edge clip like every other primitive.
    auto edges = clearCanvas();
    edges->paintHut(-12, 5, 10);
    edges->paintHut(596, 416, 10);
    edges->paintHut(5, 430, 9);
    EXPECT_GT(changedPixels(*edges), 0);
}

TEST(Palm, FrondsDependOnlyOnTheBaseRow) {
    // The same palm 200 columns apart is the same picture shifted.
    auto a = clearCanvas(), b = clearCanvas();
    a->paintPalm(150, 200, 50, -1, 0xFFFFFF);
    b->paintPalm(350, 200, 50, -1, 0xFFFFFF);
    for (int y = 0; y < 418; ++y)
        for (int x = 0; x < 400; ++x)
            ASSERT_EQ(a->frame[y][x], b->frame[y][x + 200]) << x << ", " << y;
    // Another base row gives other fronds.
    auto c = clearCanvas();
    c->paintPalm(150, 201, 50, -1, 0xFFFFFF);
    int same = 0;
    for (int y = 0; y < 417; ++y)
        for (int x = 0; x < 600; ++x)
            same += a->frame[y][x] != kClear && a->frame[y][x] == c->frame[y + 1][x];
    EXPECT_LT(same, changedPixels(*a));
}

TEST(Palm, TrunkCurvesFromItsFootToItsTop) {
    for (int dir : {+1, -1}) {
        const int x = 300, base = 250, n = 60;
        auto r = clearCanvas();
        r->paintPalm(x, base, n, dir, 0xFFFFFF);
        const int topX = x + (dir * n) / 3;
        EXPECT_EQ(topX, dir > 0 ? 320 : 280);
        EXPECT_EQ(r->frame[base - n][topX], 0xFFFFFFu) << dir; // j = 0: one pixel at the top
        // The foot row: x0 = topX - dir (int)(powf(59 / 60, 1.8) x 20), 59 div 15 + 1 = 4 wide.
        const int footX = topX - dir * static_cast<int>(std::pow(59.0f / 60.0f, 1.8f) * 20.0f);
        for (int c = footX; c < footX + 4; ++c)
            EXPECT_EQ(r->frame[base - 1][c], 0xFFFFFFu) << dir << " column " << c;
        EXPECT_EQ(r->frame[base - 1][footX - 1], kClear) << dir;
        EXPECT_EQ(r->frame[base - 1][footX + 4], kClear) << dir;
        EXPECT_EQ(r->frame[base][footX], kClear) << dir;
    }
    auto none = clearCanvas();
    none->paintPalm(300, 200, 0, 1, 0xFFFFFF);
    none->paintPalm(300, 200, -4, 1, 0xFFFFFF);
    EXPECT_EQ(changedPixels(*none), 0);
}

} // namespace
} // namespace lake
