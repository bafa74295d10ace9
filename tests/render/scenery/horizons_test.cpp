// The horizons of the five waters: where ice, floes, cracks, foam, glints and the beach
// reflection lie (from their formulas evaluated here), that every marked pixel survives the
// water shading, and the geometry the design pins (ICE edge forest and ranges, the MIST lift
// band, SURF foam and spray, LAGOON glints and beach, DEEP SEA shore bands).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

#include "render/noise.h"
#include "render/renderer.h"
#include "render/scenery/horizons.h"
#include "tests/render/lively_snapshot.h"

namespace lake {
namespace {

constexpr std::uint32_t G = kHashStepG;
constexpr std::uint32_t K = kHashStepK;
constexpr std::uint32_t kFill = 0x090F21;
enum : int { kDeepSea = 1, kMist = 2, kIce = 3, kSurf = 4, kLagoon = 5 };

std::uint32_t u32(int v) { return static_cast<std::uint32_t>(v); }
float fl(int v) { return static_cast<float>(v); }

std::unique_ptr<Renderer> canvas(std::uint32_t fill = kFill) {
    auto r = std::make_unique<Renderer>();
    for (auto& row : r->frame)
        for (auto& p : row)
            p = fill;
    return r;
}

std::unique_ptr<Renderer> scenery(int water) {
    auto r = canvas();
    r->paintWaterScenery(water);
    std::memcpy(r->background, r->frame, sizeof(r->frame));
    return r;
}

using PixelSet = std::set<std::pair<int, int>>; // (x, y)

PixelSet markedPixels(const std::uint32_t (&f)[kCanvasHeight][kCanvasWidth]) {
    PixelSet s;
    for (int y = 0; y < kCanvasHeight; ++y)
        for (int x = 0; x < kCanvasWidth; ++x)
            if (f[y][x] & kSceneryMark)
                s.insert({x, y});
    return s;
}

void addRun(PixelSet& s, int y, int x0, int x1) { // columns x0..x1, clipped
    for (int x = std::max(x0, 0); x <= std::min(x1, 599); ++x)
        s.insert({x, y});
}

// ---- ICE: the ice runs, floes and cracks, from their formulas ----

PixelSet iceRunPixels() {
    PixelSet s;
    for (int x = 0; x < 600; ++x) {
        const int dx = std::min(x, 600 - x);
        int up = 0;
        if (dx < 177) {
            const float f = clamp01(1.0f - fl(dx) / 177.0f);
            up = static_cast<int>((7.0f * valueNoise(0x3B52C7CCu, fl(x) / 12.0f) + 23.0f * valueNoise(0x8E93EEB8u, fl(x) / 33.0f) + 11.0f) * f * f);
        }
        for (int i = 0; i < up; ++i)
            s.insert({x, 105 + i});
        const int low = static_cast<int>((21.0f * valueNoise(0x93CCDC5Du, fl(x) / 30.0f) + 14.0f) * clamp01(1.0f - fl(dx) / 110.0f));
        for (int i = 0; i < low; ++i)
            s.insert({x, 315 - low + i});
    }
    return s;
}

PixelSet floeAndCrackPixels() {
    PixelSet s;
    auto floe = [&s](int cx, int S, int R) {
        for (int k = -R; k <= R; ++k) {
            if (cx + k < 0 || cx + k > 599)
                continue;
            const float nk = fl(k) / fl(R);
            const int th = static_cast<int>(0.19f * fl(R) * std::min(1.0f, 1.3f - 1.1f * std::fabs(nk)));
            const int sr = S + static_cast<int>(2.0f * nk);
            for (int y = sr - th; y <= sr + 1; ++y)
                s.insert({cx + k, y});
        }
    };
    auto line = [&s](int x0, int y0, int x1, int y1) {
        const int dx = x1 - x0, dy = y1 - y0;
        const int n = std::max(std::max(std::abs(dx), std::abs(dy)), 1);
        for (int i = 0; i <= n; ++i)
            s.insert({x0 + dx * i / n, y0 + dy * i / n});
    };
    const int table[6][3] = {{91, 124, 22}, {127, 117, 11}, {33, 148, 16}, {71, 141, 7}, {97, 302, 17}, {130, 307, 6}};
    for (int side = 0; side < 2; ++side) {
        const int X0 = side ? 599 : 0, d = side ? -1 : 1;
        for (int f = 0; f < 6; ++f)
            floe(X0 + d * table[f][0], table[f][1] + (f == 0 ? 2 * side : f == 2 ? 8 * side : 0), table[f][2]);
        for (int m = 0; m <= 10; ++m) {
            const int cx = X0 + d * (46 + 13 * m);
            floe(cx, 108 + static_cast<int>(hash32(u32(m) * G + 0x2ED9B154u) % 7u),
                 2 + static_cast<int>(hash32(u32(cx) * G + 0x0B75A91Au) & 7u));
        }
        line(X0, 296, X0 + 25 * d, 306);
        line(X0 + 25 * d, 306, X0 + 43 * d, 307);
        line(X0 + 25 * d, 306, X0 + 31 * d, 314);
    }
    return s;
}

TEST(IceHorizon, MarksAreExactlyTheIceRunsFloesAndCracks) {
    PixelSet want = iceRunPixels();
    const PixelSet floes = floeAndCrackPixels();
    want.insert(floes.begin(), floes.end());
    auto r = scenery(kIce);
    EXPECT_EQ(markedPixels(r->frame), want);
    // Columns 177..423 have no upper run, columns 110..490 no lower run.
    for (int x = 177; x <= 423; ++x)
        EXPECT_FALSE(r->frame[105][x] & kSceneryMark) << x;
    for (int x = 110; x <= 490; ++x)
        EXPECT_FALSE(r->frame[314][x] & kSceneryMark) << x;

    // The steps alone: floes pale on the left, shaded on the right quarter, with a bright top.
    auto f = canvas();
    paintIceFloesAndCracks(*f);
    EXPECT_EQ(markedPixels(f->frame), floes);
    const int cx = 91, S = 124, R = 22; // the first floe of the left side
    EXPECT_EQ(f->frame[S][cx - 10], 0x9ACFE6u | kSceneryMark);
    EXPECT_EQ(f->frame[S][cx + 12], 0x74AFCFu | kSceneryMark);
    EXPECT_EQ(f->frame[S + 1][cx], 0x4583AFu | kSceneryMark);
    EXPECT_EQ(f->frame[S - static_cast<int>(0.19f * R)][cx], 0xDEFFFFu | kSceneryMark);
    EXPECT_EQ(f->frame[296][0], 0x254375u | kSceneryMark);
    EXPECT_EQ(f->frame[296][599], 0x254375u | kSceneryMark);
    auto runs = canvas();
    paintIceRuns(*runs);
    EXPECT_EQ(markedPixels(runs->frame), iceRunPixels());
}

TEST(IceHorizon, EdgeForestShelfHutsAndLampTree) {
    auto r = scenery(kIce);
    // The edge forest sets at least row 104 everywhere; in columns 198..402 only that row.
    for (int x = 198; x <= 402; ++x) {
        EXPECT_EQ(r->frame[104][x], 0x172B54u) << x;
        EXPECT_NE(r->frame[103][x], 0x172B54u) << x;
    }
    // The shelf's snow top where nothing stands on it: h = (int)((4 valueNoise + 6)(1 - dx / 180)).
    for (int x : {138, 176, 424, 445}) {
        const int dx = std::min(x, 600 - x);
        const int h = static_cast<int>((4.0f * valueNoise(0xA6827E11u, 0.035f * fl(x)) + 6.0f) * (1.0f - fl(dx) / 180.0f));
        EXPECT_EQ(r->frame[103 - h][x], 0xC5E7FFu) << x;
        EXPECT_EQ(r->frame[104 - h][x], 0xC5E7FFu) << x;
        for (int y = 105 - h; y <= 104; ++y)
            EXPECT_EQ(r->frame[y][x], 0x4267A1u) << x << ", " << y;
    }
    // The lamp on the lamp tree, under its glow (at its centre q = 1).
    EXPECT_EQ(r->frame[73][147], blendColour(0xFFFFFF, 0xFFC662, 0.46f));
    // Sparks under the lamp tree, under the glow (147, 92, 9, 16, 0xFFAD59, 0.14).
    for (int m = 0; m <= 16; ++m) {
        const int dx = static_cast<int>((11.0f - 0.49f * fl(m)) * (noise16(0xA6827E11u + u32(m) * G) - 0.5f));
        const int x = 147 + dx, y = 101 - m - m / 2;
        std::uint32_t c = m % 3 == 0 ? 0xFF986D : 0xFFDD77;
        const float nx = fl(x - 147) / 9.0f, ny = fl(y - 92) / 16.0f, q = 1.0f - nx * nx - ny * ny;
        if (q > 0.0f)
            c = blendColour(c, 0xFFAD59, 0.14f * q * q);
        EXPECT_EQ(r->frame[y][x], c) << "spark " << m;
    }
    // The huts' lamps stand at (492, 90) and (112, 89), under their windows' glow.
    for (auto [x, base, a] : {std::tuple{492, 99, 7}, std::tuple{112, 101, 10}}) {
        const int y = base - a - 2;
        const float nx = fl(x - (x + 1)) / 24.0f, ny = fl(y - (base - 3)) / 11.0f, q = 1.0f - nx * nx - ny * ny;
        EXPECT_EQ(r->frame[y][x], q > 0.0f ? blendColour(0xFFE493, 0xFF7C35, 0.29f * q * q) : 0xFFE493u) << x;
    }
}

// Height of ICE mountain layer L in column x, and whether nothing positive peaked.
int mountainHeight(int L, int x) {
    const float A = L ? 14.0f : 22.0f, Bh = L ? 33.0f : 47.0f;
    const std::uint32_t Bs = u32(L) * K;
    const float fall = 0.58f * std::min(1.0f, std::fabs(fl(x) - 381.0f) / 94.0f) + 0.42f;
    float H = 0.0f;
    for (int m = 0; m < 13; ++m) {
        const float u = fl(x - 58 * m) + 36.0f - 32.0f * noise16(Bs + 0x3039u + u32(m) * G);
        const float p = (A + Bh * noise16(Bs + 0xBE710D6Au + u32(m) * G) -
                         (0.53f + 0.43f * noise16(u32(m) * G + 0x29A0C3AFu)) * std::fabs(u)) * fall;
        H = std::max(H, p);
    }
    return static_cast<int>(2.0f * noise16(u32(x) * G + Bs + 0x3039u) + 4.0f * valueNoise(Bs + 0x3039u, fl(x) / 6.0f) + H);
}

TEST(IceHorizon, RangesAreHazedTowardTheirOwnColours) {
    auto r = scenery(kIce);
    const std::uint32_t faces[4] = {0xE9F6FC, 0x7D93CD, 0x92B5E3, 0x3E528D};
    const std::uint32_t rock[2] = {0x879BD0, 0x364584};
    auto hazedAs = [&](std::uint32_t p, std::uint32_t haze, float a, bool rockToo) {
        for (std::uint32_t c : faces)
            if (p == mixColour(c, haze, a))
                return true;
        if (rockToo)
            for (std::uint32_t c : rock)
                if (p == mixColour(c, haze, a))
                    return true;
        return false;
    };
    int far = 0, near = 0;
    for (int x = 200; x <= 440; ++x) { // clear of the huts, the tall spruces and the shelf
        const int h0 = mountainHeight(0, x), h1 = mountainHeight(1, x);
        if (h0 > h1 + 1 && h0 >= 28) { // the far crest shows above the near range
            EXPECT_TRUE(hazedAs(r->frame[105 - h0][x], 0x906FAF, 0.39f, false)) << "far crest " << x;
            EXPECT_TRUE(hazedAs(r->frame[105 - h0 + 1][x], 0x906FAF, 0.008f + 0.39f, false)) << "far " << x;
            ++far;
        }
        if (h1 >= 28) {
            EXPECT_TRUE(hazedAs(r->frame[105 - h1][x], 0x28386E, 0.04f, false)) << "near crest " << x;
            EXPECT_TRUE(hazedAs(r->frame[105 - h1 + 5][x], 0x28386E, 0.04f + 0.008f * 5.0f, true)) << "near " << x;
            ++near;
        }
        // Under the moon (column 381) the ranges are lowered to 0.42 of their height.
        EXPECT_LE(h0, static_cast<int>(2.0f + 4.0f + 69.0f * (0.58f * std::min(1.0f, std::fabs(fl(x) - 381.0f) / 94.0f) + 0.42f)));
    }
    EXPECT_GT(far, 10);
    EXPECT_GT(near, 10);
}

// ---- Marks survive the water shading in every water ----

TEST(Horizons, MarkedPixelsAreLeftUnshaded) {
    auto snapshot = std::make_unique<Snapshot>();
    test::fillLivelySnapshot(*snapshot, 0.4f);
    for (int water = 1; water <= 5; ++water) {
        auto r = scenery(water);
        r->waterKey = water;
        const PixelSet marks = markedPixels(r->background);
        if (water != kMist) { // MIST's horizon stays above the water band
            EXPECT_GT(marks.size(), 100u) << water;
        }
        std::memcpy(r->frame, r->background, sizeof(r->frame));
        const float t = 3.7f;
        r->drawWaterSurface(*snapshot, t, 1.0f);
        // The shading's twinkling glints are laid over everything after the rows.
        PixelSet glints;
        for (std::uint32_t i = 0; i < 165; ++i)
            if (std::sin(0.78f * fl(static_cast<int>(i)) + 0.57f * t) > 0.84f) {
                const int row = 105 + static_cast<int>(hash32(i * G + 0xF38719C1u) % 210u);
                const int col = static_cast<int>(hash32(i * G + 0xA6827E11u) % 600u);
                addRun(glints, row, col, col + static_cast<int>(i % 7u));
            }
        int shaded = 0;
        for (int y = 105; y <= 314; ++y)
            for (int x = 0; x < 600; ++x) {
                const std::uint32_t b = r->background[y][x];
                if (glints.count({x, y}))
                    continue;
                if (b & kSceneryMark)
                    ASSERT_EQ(r->frame[y][x], b & 0xFFFFFFu) << water << ": " << x << ", " << y;
                else
                    shaded += r->frame[y][x] != b;
            }
        EXPECT_GT(shaded, 50000) << water; // the rest of the band is water
        // Marks only ever lie in the water band.
        for (const auto& [x, y] : marks)
            ASSERT_TRUE(y >= 105 && y <= 314) << water << ": " << x << ", " << y;
    }
}

// ---- DEEP SEA ----

int hillTop(int cx, int i, int W, int H) {
    const float fi = fl(i), fW = fl(W), fH = fl(H);
    const float u = 0.38f * valueNoise(0x6A2C48E7u, fl(cx + i) / 27.0f) + 0.59f;
    const float A = 0.18f * valueNoise(0xA57EE07Au, fi / 9.0f);
    return static_cast<int>(2.0f * noise16(u32(i) * G + 0x3039u) + clamp01(4.0f * (1.0f - std::fabs(fi / fW))) * fH * (A + u));
}

TEST(DeepSeaHorizon, ShoreBandsOverHillFeetAndMarkedFootRow) {
    auto r = scenery(kDeepSea);
    const std::uint32_t bands[4] = {0x19265D, 0x1E2A61, 0x232E65, 0x283269};
    for (int i = 0; i < 4; ++i)
        for (int x = 0; x < 600; ++x)
            ASSERT_EQ(r->frame[101 + i][x], bands[i]) << x;
    // Row 105 is marked exactly under the hills' columns, the band's own colour elsewhere.
    std::set<int> hillColumns;
    for (const HillSpec& h : kDeepSeaHills)
        for (int i = -h.halfWidth; i <= h.halfWidth; ++i)
            if (hillTop(h.cx, i, h.halfWidth, h.height) >= 1 && h.cx + i >= 0 && h.cx + i < 600)
                hillColumns.insert(h.cx + i);
    for (int x = 0; x < 600; ++x)
        EXPECT_EQ((r->frame[105][x] & kSceneryMark) != 0, hillColumns.count(x) == 1) << x;
    EXPECT_EQ(markedPixels(r->frame).size(), hillColumns.size()); // the hills reach only row 105
}

// ---- MIST ----

TEST(MistHorizon, LiftBandsWhereTheRidgesHaveNoHeight) {
    struct Case {
        int L, x0, x1, rows; // columns where the ridge's height is 0, and its lift rows
    };
    const Case cases[] = {{0, 535, 599, 12}, {1, 0, 171, 6}, {2, 323, 599, 0}};
    for (const Case& c : cases) {
        auto r = canvas();
        paintMistRidge(*r, c.L);
        for (int x = c.x0; x <= c.x1; ++x) {
            for (int y = 0; y < 418; ++y) {
                const bool band = y >= 105 - c.rows && y <= 104;
                ASSERT_EQ(r->frame[y][x], band ? kMistRidgeColours[c.L] : kFill) << c.L << ": " << x << ", " << y;
            }
        }
    }
    // Where it rises, the ridge stands on its lift band: ridge 0 at column 0 has fall 1.
    auto r = canvas();
    paintMistRidge(*r, 0);
    const int h = static_cast<int>(21.0f * valueNoise(0x513A1BF7u, 0.0f) + 18.0f);
    EXPECT_EQ(r->frame[105 - 12 - h][0], kMistRidgeColours[0]);
    // The fog thickens downward: none above row 81 - 9 for ridge 0, full weight at row 104.
    auto fog = canvas(0x000000);
    paintMistFog(*fog, 0);
    for (int x = 0; x < 600; x += 37) {
        const float n = 9.0f * valueNoise(0x9905CA02u, fl(x) / 72.0f);
        for (int y = 64; y <= 104; ++y)
            ASSERT_EQ(fog->frame[y][x], blendColour(0, 0xF0CED0, 0.84f * clamp01(0.072f * (n + fl(y - 81)))))
                << x << ", " << y;
        EXPECT_EQ(fog->frame[63][x], 0u);
        EXPECT_EQ(fog->frame[105][x], 0u);
    }
}

TEST(MistHorizon, PierLanternAndCattails) {
    auto r = scenery(kMist);
    EXPECT_EQ(r->frame[102][0], 0x1A2539u);  // deck
    EXPECT_EQ(r->frame[100][20], 0xC0A49Au); // its lit edge
    EXPECT_EQ(r->frame[97][92], 0x172539u);  // a post
    // The lantern light under its glow (148, 89, 16, 16, 0xFFC97E, 0.51).
    for (auto [x, y] : {std::pair{147, 87}, std::pair{148, 89}, std::pair{149, 90}}) {
        const float nx = fl(x - 148) / 16.0f, ny = fl(y - 89) / 16.0f, q = 1.0f - nx * nx - ny * ny;
        EXPECT_EQ(r->frame[y][x], blendColour(0xFFEDB5, 0xFFC97E, 0.51f * q * q)) << x << ", " << y;
    }
    // Cattail stems start on row 105 in columns 560..599 (the water shading then covers it).
    for (int x = 560; x < 600; ++x)
        EXPECT_EQ(r->frame[105][x], 0x102537u) << x;
    EXPECT_NE(r->frame[105][559], 0x102537u);
}

// ---- SURF ----

TEST(SurfHorizon, FoamRunsAndSprayOnlyAtTheEdges) {
    auto r = canvas();
    paintSurfFoam(*r);
    PixelSet foam;
    for (int m = 0; m <= 137; ++m) {
        const std::uint32_t s = u32(m) * G;
        const int x = static_cast<int>(hash32(s + 0x8E93EEB8u) % 600u);
        if (x >= 151 && x <= 350)
            continue;
        const int y = 105 + static_cast<int>(hash32(s + 0x23643873u) % 7u);
        const int len = static_cast<int>(hash32(s + 0x5EB6D006u) % 14u);
        addRun(foam, y, x, x + len - 1);
    }
    EXPECT_EQ(markedPixels(r->frame), foam);
    int spray = 0;
    for (int y = 0; y < 418; ++y)
        for (int x = 0; x < 600; ++x) {
            const std::uint32_t p = r->frame[y][x];
            if (p & kSceneryMark) {
                const std::uint32_t c = p & 0xFFFFFFu;
                // Foam colours, or foam under a drop of spray at the edges.
                EXPECT_TRUE(c == 0x9B90AF || c == 0xFFBE94 || x <= 102 || x >= 531) << x << ", " << y;
                EXPECT_FALSE(x >= 164 && x <= 350) << x; // no run starts under the sun
                continue;
            }
            if (p == kFill)
                continue;
            ++spray;
            EXPECT_TRUE(x <= 102 || x >= 531) << x << ", " << y;
            EXPECT_TRUE(y >= 28 && y <= 314) << x << ", " << y;
        }
    EXPECT_GT(spray, 20);
}

TEST(SurfHorizon, TheHillInTheWaterIsMarkedDownToItsFoot) {
    auto r = scenery(kSurf);
    // The last hill stands on row 112: its middle column reaches from row 112 up past 105.
    const HillSpec& h = kSurfHills[5];
    for (int y = 105; y <= h.base; ++y)
        EXPECT_TRUE(r->frame[y][h.cx] & kSceneryMark) << y;
    EXPECT_FALSE(r->frame[h.base + 1][h.cx] & kSceneryMark);
    // Under the sea arch the water shows through: its centre column is unmarked at row 105.
    EXPECT_FALSE(r->frame[105][455 - 9] & kSceneryMark);
}

// ---- LAGOON ----

TEST(LagoonHorizon, BeachReflectionWhereTheBeachIs) {
    auto r = canvas();
    paintLagoonShore(*r);
    int beaches = 0;
    for (int x = 0; x < 600; ++x) {
        const float fx = fl(x);
        const float fall = clamp01(1.0f - fl(std::min(x, 600 - x)) / 202.0f);
        const int lv = static_cast<int>(5.0f * fall + 2.0f * valueNoise(0xE70E0349u, fx / 17.0f));
        const int rr = static_cast<int>(6.0f * fall * valueNoise(0xE60A65B2u, fx / 42.0f));
        for (int y = 100; y < 418; ++y) {
            const std::uint32_t p = r->frame[y][x];
            if (lv > 0 && y >= 105 - lv && y <= 104)
                ASSERT_EQ(p, 0xFFBC8Cu) << x << ", " << y;
            else if (lv > 0 && y >= 105 && y <= 105 + rr)
                ASSERT_EQ(p, 0xE79C89u | kSceneryMark) << x << ", " << y;
            else if (y >= 105) {
                ASSERT_EQ(p, kFill) << x << ", " << y;
            }
        }
        beaches += lv > 0;
    }
    EXPECT_GT(beaches, 100);
    EXPECT_LT(beaches, 600);
}

TEST(LagoonHorizon, GlintsStayOffTheMiddle) {
    auto r = canvas();
    paintLagoonGlints(*r);
    PixelSet glints;
    for (int i = 0; i <= 48; ++i) {
        const std::uint32_t s = u32(i) * G;
        const int x = static_cast<int>(hash32(s + 0x523DB98Eu) % 600u);
        if (x >= 191 && x <= 409)
            continue;
        const int y = 105 + static_cast<int>(hash32(s + 0xA6827E11u) % 6u);
        addRun(glints, y, x, x + static_cast<int>(hash32(s + 0x8E93EEB8u) % 13u) + 1);
    }
    EXPECT_EQ(markedPixels(r->frame), glints);
    for (const auto& [x, y] : glints) {
        EXPECT_EQ(r->frame[y][x], 0xFFDBACu | kSceneryMark);
        EXPECT_FALSE(x >= 204 && x <= 409) << x;
    }
    // The palms stand on the treeline and in front at the edges: their colours lie above row
    // 105 and within 150 columns of an edge.
    auto l = scenery(kLagoon);
    int palm = 0;
    for (int y = 0; y < 418; ++y)
        for (int x = 0; x < 600; ++x)
            if (l->frame[y][x] == 0x15213E || l->frame[y][x] == 0x081630 || l->frame[y][x] == 0x0B1632) {
                EXPECT_LT(y, 105);
                EXPECT_TRUE(x < 170 || x > 430) << x << ", " << y;
                ++palm;
            }
    EXPECT_GT(palm, 300);
}

} // namespace
} // namespace lake
