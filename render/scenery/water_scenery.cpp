// The still background of DEEP SEA, MIST, ICE, SURF and LAGOON: a dithered sky from the
// water's table, the ICE aurora, star fields, a sun or moon, cloud banks, the water band
// and finally the water's own horizon. Like LAKE it depends on the water index alone.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/noise.h"
#include "render/renderer.h"
#include "render/scenery/water_scenery.h"

namespace lake {

namespace {
constexpr std::uint32_t G = kHashStepG;
constexpr std::uint32_t K = kHashStepK;

enum : int { kDeepSea = 1, kMist = 2, kIce = 3, kSurf = 4, kLagoon = 5 };

struct Sun {
    int row, radius;
    std::uint32_t inner;
    float glow;
};
// Indexed by water; LAKE's moon is its own painter's.
constexpr Sun kSuns[kWaterCount] = {
    {0, 0, 0, 0.0f},
    {62, 19, 0xE9F9FF, 0.28f},
    {75, 15, 0xFFF6CF, 0.48f},
    {56, 10, 0xFFFFFF, 0.28f},
    {85, 25, 0xFFF6CF, 0.28f},
    {78, 17, 0xFFF6CF, 0.28f},
};

struct CloudLayer {
    int water, count;
    std::uint32_t c0, c1;
    float alpha;
    int y0, y1;
};
constexpr CloudLayer kCloudLayers[] = {
    {kDeepSea, 19, 0x171848, 0x747BD1, 0.72f, 72, 103},
    {kMist, 63, 0xAF9FB5, 0xFFDDBE, 0.41f, 53, 102},
    {kSurf, 26, 0x381D50, 0xFA6B58, 0.89f, 35, 75},
    {kSurf, 14, 0xC44160, 0xFFAB5B, 0.78f, 68, 99},
    {kLagoon, 26, 0xB5529A, 0xFFDEBA, 0.75f, 47, 94},
};

void paintSky(Renderer& r, int water) {
    for (int y = 28; y <= 104; ++y)
        for (int x = 0; x < kCanvasWidth; ++x)
            r.frame[y][x] = waterSkyColour(water, x, y);
}

// A curtain of light whose lower edge waves between rows 46 and 67, with a bright core on
// that edge and a faint second fold.
void paintAurora(Renderer& r) {
    for (int x = 0; x < kCanvasWidth; ++x) {
        const float fx = static_cast<float>(x);
        const float n = valueNoise(0xF9C3A4FDu, 0.095f * fx);
        const float w = noise16(static_cast<std::uint32_t>(x) * G + 0x94D079F4u);
        const float S = 8.0f * std::sin(0.018f * fx + 0.5f) + 3.0f * std::sin(0.041f * fx);
        const float c = 60.0f + S - 12.0f * std::cos(0.016f * fx) - 0.018f * fx;
        const float A = (0.44f * std::sin(0.025f * fx - 2.7f) + 0.56f) * (0.18f * w + 0.54f * n + 0.28f);
        for (int y = 28; y <= 88; ++y) {
            const float d = c - static_cast<float>(y);
            std::uint32_t& p = r.frame[y][x];
            p = blendColour(p, d > 9.0f ? 0x37B9DC : 0x50FFD3,
                            clamp01(1.0f - d / 29.0f) * clamp01(1.0f + d / 5.0f) * A);
            p = blendColour(p, 0x93FFDB, clamp01(1.0f - 0.35f * std::fabs(d)) * 0.53f * A);
            p = blendColour(p, 0x71E5FC, clamp01(1.0f - 0.125f * std::fabs(d + 8.0f + S)) * 0.25f * A);
        }
    }
}

void paintStars(Renderer& r, int water) {
    if (water == kDeepSea) {
        // A band of faint specks falling from row 29 at the left to about row 93 at the right.
        for (std::uint32_t i = 0; i < 3200; ++i) {
            const std::uint32_t e = 0x53415725u + i * G;
            const int x = static_cast<int>(hash32(e + 0xA57EB041u) % 600u);
            const float fx = static_cast<float>(x);
            const float y0 = 14.0f * std::sin(0.011f * fx) + 0.1f * fx + 29.0f;
            const int y = static_cast<int>((noise16(e + 0xA6824DD8u) + noise16(e + 0x7CE1BA62u) - 1.0f) * 24.0f + y0);
            if (y >= 28 && y <= 314)
                r.frame[y][x] = blendColour(r.frame[y][x], 0x8E7CDB, 0.27f * noise16(e) + 0.13f);
        }
    }
    const std::uint32_t count = water == kDeepSea ? 436u : 182u;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t s = i * G;
        const int x = static_cast<int>(hash32(s + 0xB1F7F6F2u) % 600u);
        const int k = static_cast<int>(hash32(s + 0x46C840ADu) % 59u);
        const int y = 28 + k;
        const float b = noise16(s + 0xA57EE07Au);
        if (b > 0.972f && k <= 45) {
            const int last = std::min(x, 598) + 1;
            for (int c = std::max(x - 1, 0); c <= last; ++c)
                r.frame[y][c] = 0x94C3E6;
            for (int row = y - 1; row <= y + 1; ++row)
                r.frame[row][x] = 0x94C3E6;
        }
        r.frame[y][x] = blendColour(r.frame[y][x], 0xE0F3FF, b);
    }
}

void paintSun(Renderer& r, int water) {
    const std::int32_t* T = kWaterScenery[water];
    const Sun& sun = kSuns[water];
    const int X = T[SceneryColumn::LightX], Y = sun.row, rad = sun.radius;
    r.blendGlowEllipse(X, Y, 6 * rad, 4 * rad, static_cast<std::uint32_t>(T[SceneryColumn::LightColour]), sun.glow);
    r.blendGlowEllipse(X, Y, 2 * rad, 2 * rad, static_cast<std::uint32_t>(T[SceneryColumn::BrightColour]), 0.4f);
    r.fillCircle(X, Y, rad, static_cast<std::uint32_t>(T[SceneryColumn::BrightColour]));
    r.fillCircle(X, Y - 1, rad - 1, sun.inner);
    if (water != kDeepSea)
        return;
    // Craters on the moon, then a sheen on its upper left.
    for (std::uint32_t i = 0; i < 92; ++i) {
        const std::uint32_t s = i * G;
        const int dx = static_cast<int>(hash32(s + 0x05391DDEu) % 33u) - 16;
        const int dy = static_cast<int>(hash32(s + 0x9A096799u) % 33u) - 16;
        if (dx * dx + dy * dy <= 239 && noise16(s + 0xFEFC92A2u) > 0.33f)
            r.fillCircle(X + dx, Y + dy, 1 + static_cast<int>(hash32(s + 0x76A55F5Fu) % 3u), 0xCDE3FF);
    }
    r.blendGlowEllipse(X - 6, Y - 6, 21, 21, 0xFFFFFF, 0.8f);
}

void paintWaterBand(Renderer& r, int water) {
    const std::int32_t* T = kWaterScenery[water];
    const float lightX = static_cast<float>(T[SceneryColumn::LightX]);
    const float R = water == kLagoon ? 0.36f : 0.24f;
    // The aurora's reflection depends on the column alone: one sinf per column, not per pixel.
    float auroraColumn[kCanvasWidth];
    for (int x = 0; x < kCanvasWidth; ++x)
        auroraColumn[x] = clamp01(std::sin(0.025f * static_cast<float>(x) - 2.7f));
    for (int row = 105; row <= 314; ++row) {
        const float f = static_cast<float>(row - 105) / 210.0f;
        const std::uint32_t base =
            f < 0.28f ? mixColour(static_cast<std::uint32_t>(T[SceneryColumn::WaterHorizon]),
                                  static_cast<std::uint32_t>(T[SceneryColumn::WaterUpper]), f / 0.28f)
                      : mixColour(static_cast<std::uint32_t>(T[SceneryColumn::WaterUpper]),
                                  static_cast<std::uint32_t>(T[SceneryColumn::WaterBottom]), (f - 0.28f) / 0.72f);
        for (int x = 0; x < kCanvasWidth; ++x) {
            const float fx = static_cast<float>(x);
            // Bands of ripple colour that curve around the light column.
            std::uint32_t colour = mixColour(base, static_cast<std::uint32_t>(T[SceneryColumn::RippleColour]),
                                             (0.5f * std::cos(0.018f * (fx - lightX) + 6.0f * f) + 0.5f) * R);
            colour = mixColour(colour, 0x090F21,
                               std::min(1.0f, 0.32f * static_cast<float>(std::abs(x - 300)) / 300.0f));
            if (water == kIce && f < 0.63f) // the aurora's reflection
                colour = mixColour(colour, 0x37E9CE, auroraColumn[x] * clamp01(1.0f - f / 0.63f) * 0.16f);
            r.frame[row][x] = colour;
        }
    }
}
} // namespace

std::uint32_t waterSkyColour(int water, int x, int y) {
    const std::int32_t* T = kWaterScenery[water];
    const float d = static_cast<float>(kSkyDither[y & 1][x & 1]);
    const float t = 0.25f * d + (static_cast<float>(y - 28) / 77.0f) * 38.0f;
    const float q = std::floor(t) / 38.0f;
    const auto top = static_cast<std::uint32_t>(T[SceneryColumn::SkyTop]);
    const auto middle = static_cast<std::uint32_t>(T[SceneryColumn::SkyMiddle]);
    const auto horizon = static_cast<std::uint32_t>(T[SceneryColumn::SkyHorizon]);
    return q < 0.51f ? mixColour(top, middle, q / 0.51f) : mixColour(middle, horizon, (q - 0.51f) / 0.49f);
}

void Renderer::paintCloudBank(int water, int count, std::uint32_t c0, std::uint32_t c1, float alpha, int y0, int y1) {
    if (y1 <= y0)
        return; // no rows for the banks' bottoms
    const std::uint32_t span = static_cast<std::uint32_t>(y1) - static_cast<std::uint32_t>(y0);
    for (int ii = 0; ii < count; ++ii) {
        const std::uint32_t i = static_cast<std::uint32_t>(ii);
        const std::uint32_t s = i * G;
        const std::uint32_t m = i * K + 0x3039u;
        // Banks may start up to 65 columns left of the canvas. The water enters only this
        // seed, so bank i has the same row, length and shape in every water.
        const int x0 = static_cast<int>(hash32(s + static_cast<std::uint32_t>(water) * K + 0x10AE96BFu) % 665u) - 65;
        const int yb = y0 + static_cast<int>(hash32(s + 0x92C93EC6u) % span);
        const int n = static_cast<int>(hash32(s + 0xFDF8F50Bu) % 101u) + 24;
        const int amp = static_cast<int>(hash32(s + 0x7068D423u) & 7u) + 1;
        for (int j = 0; j < n; ++j) {
            const float S = std::min(1.0f, static_cast<float>(std::min(j, n - j)) / 12.0f);
            const float fj = static_cast<float>(j);
            const int k = static_cast<int>((0.72f * valueNoise(m, 0.072f * fj) + 0.26f * valueNoise(m, 0.35f * fj)) *
                                           static_cast<float>(amp) * S);
            const int col = x0 + j;
            if (col >= 0 && col < kCanvasWidth) {
                const float a = std::min(1.0f, alpha * S);
                for (int row = std::max(yb - k, 28); row <= std::min(yb, 314); ++row) {
                    // The body is coloured by height in the sky; the bottom row is a brighter rim.
                    const float g = row == yb ? 0.8f : 0.6f * clamp01(static_cast<float>(row - 28) / 88.0f);
                    frame[row][col] = blendColour(frame[row][col], mixColour(c0, c1, g), a);
                }
            }
            // A thin lit underline under the right half, 9 columns to the right.
            const int under = x0 + 9 + j;
            if (j > n / 2 && under >= 0 && under < kCanvasWidth)
                blendPixel(under, yb + 2, c1, std::min(1.0f, 0.57f * alpha * S));
        }
    }
}

void Renderer::paintWaterScenery(int water) {
    if (water < kDeepSea || water > kLagoon)
        return; // LAKE has its own painter; anything else is no water
    paintSky(*this, water);
    if (water == kIce)
        paintAurora(*this);
    if (water == kDeepSea || water == kIce)
        paintStars(*this, water);
    paintSun(*this, water);
    for (const CloudLayer& layer : kCloudLayers)
        if (layer.water == water)
            paintCloudBank(water, layer.count, layer.c0, layer.c1, layer.alpha, layer.y0, layer.y1);
    if (water == kSurf) // streaks of sunset light across the low sun
        for (int row : {89, 93, 97, 101})
            for (int x = 253; x <= 306; ++x)
                frame[row][x] = 0xFF9251;
    paintWaterBand(*this, water);
    switch (water) {
    case kDeepSea: paintDeepSeaHorizon(); break;
    case kMist: paintMistHorizon(); break;
    case kIce: paintIceHorizon(); break;
    case kSurf: paintSurfHorizon(); break;
    case kLagoon: paintLagoonHorizon(); break;
    }
}

} // namespace lake
