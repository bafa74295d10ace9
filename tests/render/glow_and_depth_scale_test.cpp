// Constants a picture hides well: the glow ellipse away from its centre row (alpha =
// strength x q^2 with q = 1 - nx^2 - ny^2), the lit candle's warm glow on the water, and
// objects on the water near the viewer, sampled at two scales and cross-faded. Each is
// compared with the formulas evaluated here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "render/renderer.h"

namespace lake {
namespace {

constexpr std::uint32_t kBackdrop = 0x1C2E44;

std::unique_ptr<Renderer> canvas() {
    auto r = std::make_unique<Renderer>();
    for (auto& row : r->frame)
        for (auto& p : row)
            p = kBackdrop;
    return r;
}

// The glow's alpha at one pixel, or a negative value outside the ellipse.
float glowAlpha(int x, int y, int cx, int cy, int rx, int ry, float strength) {
    const float nx = static_cast<float>(x - cx) / static_cast<float>(rx);
    const float ny = static_cast<float>(y - cy) / static_cast<float>(ry);
    const float q = 1.0f - nx * nx - ny * ny;
    return q > 0.0f ? strength * q * q : -1.0f;
}

TEST(GlowEllipse, EveryRowFollowsTheEllipse) {
    struct Case {
        int cx, cy, rx, ry;
        float strength;
    };
    const Case cases[] = {{300, 200, 20, 10, 0.8f}, {100, 150, 7, 19, 0.46f}, {3, 5, 12, 9, 1.6f}, {590, 410, 30, 4, 0.29f}};
    for (const Case& c : cases) {
        auto r = canvas();
        r->blendGlowEllipse(c.cx, c.cy, c.rx, c.ry, 0xFFAD56, c.strength);
        int offCentre = 0;
        for (int y = 0; y < 418; ++y)
            for (int x = 0; x < 600; ++x) {
                const float a = glowAlpha(x, y, c.cx, c.cy, c.rx, c.ry, c.strength);
                const std::uint32_t want = a < 0.0f ? kBackdrop : blendColour(kBackdrop, 0xFFAD56, a);
                ASSERT_EQ(r->frame[y][x], want) << c.cx << ", " << c.cy << ": " << x << ", " << y;
                offCentre += y != c.cy && want != kBackdrop;
            }
        EXPECT_GT(offCentre, 0);
    }
    // Two rows off centre of a glow 10 rows high: q = 1 - 0.04 at the centre column.
    auto r = canvas();
    r->blendGlowEllipse(300, 200, 20, 10, 0xFFFFFF, 1.0f);
    EXPECT_EQ(r->frame[202][300], blendColour(kBackdrop, 0xFFFFFF, 0.96f * 0.96f));
    EXPECT_EQ(r->frame[198][300], r->frame[202][300]);
    EXPECT_EQ(r->frame[210][300], kBackdrop); // ny = 1: q = 0
}

TEST(CandleIcon, WarmGlowOnlyOnTheWater) {
    // On the water the lit candle stands in glow(x, y - 1, 19, 17, 0xFFAD56, 0.29); every
    // pixel the icon map leaves transparent shows exactly that glow.
    const int x = 300, y = 200;
    auto icon = canvas(), glowOnly = canvas();
    icon->paintObjectIcon(IconKind::Fx, x, y, 0.0f, false);
    glowOnly->blendGlowEllipse(x, y - 1, 19, 17, 0xFFAD56, 0.29f);
    int glowPixels = 0;
    for (int yy = y - 20; yy <= y + 18; ++yy)
        for (int xx = x - 20; xx <= x + 20; ++xx) {
            const int c = xx - x + 14, rr = yy - y + 4;
            const bool inMap = c >= 0 && c < 29 && rr >= 0 && rr < 17 && icon->icons[7][rr][c] != 0;
            if (inMap)
                continue;
            ASSERT_EQ(icon->frame[yy][xx], glowOnly->frame[yy][xx]) << xx << ", " << yy;
            glowPixels += glowOnly->frame[yy][xx] != kBackdrop;
        }
    EXPECT_GT(glowPixels, 500);
    // The glow's strength at its centre row: 0.29 (1 - (8/19)^2)^2 eight columns out.
    EXPECT_EQ(icon->frame[y - 1][x - 8], blendColour(kBackdrop, 0xFFAD56, 0.29f * std::pow(1.0f - (8.0f / 19.0f) * (8.0f / 19.0f), 2.0f)));
    // Off the water (the shelf's row 327, the icon cache's row 29) and unlit: no glow.
    for (auto [yy, unlit] : {std::pair{327, false}, std::pair{29, false}, std::pair{200, true}}) {
        auto r = canvas();
        r->paintObjectIcon(IconKind::Fx, x, yy, 0.0f, unlit);
        EXPECT_EQ(r->frame[yy - 1][x - 16], kBackdrop) << yy;
        EXPECT_EQ(r->frame[yy + 12][x], kBackdrop) << yy;
    }
}

// The object at depth v drawn from the icon cache as the design gives it: samples at the
// two neighbouring scales around g, cross-faded with weight w, a transparent sample replaced
// by the canvas.
void referenceObject(Renderer& r, int kind, int x, int y, float v) {
    auto S = [](float d) {
        const float s = clamp01(10.0f * d + 0.5f);
        return s * s * (3.0f - 2.0f * s);
    };
    const float g = 0.88f + 0.12f * (S(v - 1.0f / 3.0f) + S(v - 2.0f / 3.0f));
    const float h = g < 1.0f ? 0.88f : 1.0f, l = g < 1.0f ? 1.0f : 1.12f;
    const auto w = static_cast<std::uint32_t>(256.0f * clamp01((g - h) / 0.12f));
    auto sample = [&](int row, int col) -> std::uint32_t {
        return row >= 0 && row < 17 && col >= 0 && col < 29 ? r.icons[kind][row][col] : 0u;
    };
    for (int i = -15; i <= 2; ++i) {
        const int py = y - 1 + i;
        if (py < 0 || py > 314)
            continue;
        for (int j = -14; j <= 14; ++j) {
            const int px = x + j;
            if (px < 0 || px > 599)
                continue;
            std::uint32_t A = sample(static_cast<int>(std::round(i / h)) + 14, static_cast<int>(std::round(j / h)) + 14);
            std::uint32_t B = sample(static_cast<int>(std::round(i / l)) + 14, static_cast<int>(std::round(j / l)) + 14);
            if (A == 0 && B == 0)
                continue;
            if (A == 0)
                A = r.frame[py][px];
            if (B == 0)
                B = r.frame[py][px];
            const std::uint32_t rb = (((A & 0xFF00FF) * (256 - w) + (B & 0xFF00FF) * w) >> 8) & 0xFF00FF;
            const std::uint32_t gg = (((A & 0xFF00) * (256 - w) + (B & 0xFF00) * w) >> 8) & 0xFF00;
            r.frame[py][px] = rb | gg;
        }
    }
}

TEST(ObjectOnWater, NearObjectsGrowAroundTheirBase) {
    EXPECT_FLOAT_EQ(depthScale(1.0f), 1.12f);
    EXPECT_FLOAT_EQ(depthScale(0.72f), 1.12f);
    EXPECT_FLOAT_EQ(depthScale(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(depthScale(0.0f), 0.88f);
    for (int kind : {IconKind::Bass, IconKind::Glass, IconKind::Pulse, IconKind::Echo, IconKind::Radio}) {
        for (float v : {1.0f, 0.9f, 0.68f, 0.62f, 0.4f, 0.3f, 0.0f}) {
            const int x = 250, y = static_cast<int>(114.5f + 189.0f * v);
            auto r = canvas(), want = canvas();
            r->drawObjectOnWater(kind, x, y, v, 0.0f, false);
            referenceObject(*want, kind, x, y, v);
            ASSERT_EQ(std::memcmp(r->frame, want->frame, sizeof(r->frame)), 0) << "kind " << kind << " at v " << v;
        }
    }
    // Near the viewer the stone is wider than in the middle of the lake: 1.12 against 1.0.
    auto width = [](float v) {
        auto r = canvas();
        const int y = static_cast<int>(114.5f + 189.0f * v);
        r->drawObjectOnWater(IconKind::Bass, 300, y, v, 0.0f, false);
        int cols = 0;
        for (int x = 280; x <= 320; ++x)
            for (int yy = y - 20; yy <= y + 4; ++yy)
                if (r->frame[yy][x] != kBackdrop) {
                    ++cols;
                    break;
                }
        return cols;
    };
    EXPECT_EQ(width(0.5f), 17); // the stone's map spans 17 columns (6..22)
    EXPECT_EQ(width(0.95f), 19);
}

} // namespace
} // namespace lake
