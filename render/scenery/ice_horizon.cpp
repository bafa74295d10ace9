// The ICE horizon: two hazed ranges of snowy mountains dipping under the moon, two bands of
// spruce forest, an ice shelf at both edges, two huts, snow-laden spruces, a lamp tree with
// rising sparks, ice along the horizon and in the foreground corners, and floes with cracks.
// Everything it draws into the water band is marked, so the shading leaves it solid.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/noise.h"
#include "render/renderer.h"
#include "render/scenery/horizons.h"
#include "render/scenery/pixel_runs.h"
#include "render/scenery/water_scenery.h"

namespace lake {

namespace {
constexpr std::uint32_t G = kHashStepG;
constexpr std::uint32_t K = kHashStepK;
constexpr int kIce = 3;

inline std::uint32_t u32(int v) { return static_cast<std::uint32_t>(v); }
inline float fl(int v) { return static_cast<float>(v); }

struct MountainLayer {
    float peakBase, peakScale, haze;
    std::uint32_t hazeColour;
};
// Far (0) and near (1): the far range is hazed toward the violet sky, the near one barely.
constexpr MountainLayer kLayers[2] = {{22.0f, 47.0f, 0.39f, 0x906FAF}, {14.0f, 33.0f, 0.04f, 0x28386E}};
constexpr int kPeaks = 13;

void paintMountains(Renderer& r) {
    const float moonX = static_cast<float>(kWaterScenery[kIce][SceneryColumn::LightX]);
    for (int L = 0; L < 2; ++L) {
        const MountainLayer& layer = kLayers[L];
        const std::uint32_t Bs = u32(L) * K;
        // The peaks' own noise does not depend on the column.
        float centreShift[kPeaks], peakHeight[kPeaks], slope[kPeaks];
        for (int m = 0; m < kPeaks; ++m) {
            const std::uint32_t mg = u32(m) * G;
            centreShift[m] = 32.0f * noise16(Bs + 0x3039u + mg);
            peakHeight[m] = layer.peakBase + layer.peakScale * noise16(Bs + 0xBE710D6Au + mg);
            slope[m] = 0.53f + 0.43f * noise16(mg + 0x29A0C3AFu);
        }
        for (int x = 0; x < kCanvasWidth; ++x) {
            const float fx = fl(x);
            const float fall = 0.58f * std::min(1.0f, std::fabs(fx - moonX) / 94.0f) + 0.42f;
            float H = 0.0f, uB = 0.0f;
            for (int m = 0; m < kPeaks; ++m) {
                const float u = fl(x - 58 * m) + 36.0f - centreShift[m];
                const float p = (peakHeight[m] - slope[m] * std::fabs(u)) * fall;
                if (p > H) { // the first peak that attains the largest value
                    H = p;
                    uB = u;
                }
            }
            const std::uint32_t xg = u32(x) * G;
            const int height =
                static_cast<int>(2.0f * noise16(xg + Bs + 0x3039u) + 4.0f * valueNoise(Bs + 0x3039u, fx / 6.0f) + H);
            const std::uint32_t faceSeed = u32(x / 23) * K + 0x3039u;
            for (int k = 0; k < height; ++k) {
                const int row = 105 - height + k;
                if (row < 0 || row >= kCanvasHeight)
                    continue;
                const float fk = fl(k);
                const float v = 0.4f * noise16(u32(k) * K + xg + 0x3039u) +
                                valueNoise(Bs + 0x11B23456u, 0.22f * (0.73f * fk + fx));
                const float s = 7.0f * v + 8.0f * (valueNoise(faceSeed, 0.12f * fk) - 0.5f) + 0.48f * fk + uB;
                const bool lit = s < 4.0f;
                const float snowLine = 17.0f * (v - 0.72f) + (lit ? 0.34f : 0.16f) * fl(height);
                std::uint32_t colour;
                if (v < 0.33f && k >= 3)
                    colour = lit ? 0x879BD0u : 0x364584u; // bare rock
                else if (lit)
                    colour = snowLine > fk ? 0xE9F6FCu : 0x7D93CDu;
                else
                    colour = snowLine > fk ? 0x92B5E3u : 0x3E528Du;
                r.frame[row][x] = mixColour(colour, layer.hazeColour, 0.008f * fk + layer.haze);
            }
        }
    }
}

void paintForests(Renderer& r) {
    // The near forest across the whole width.
    for (int x = 0; x < kCanvasWidth; ++x) {
        const std::uint32_t xg = u32(x) * G;
        const int h = static_cast<int>(2.0f * noise16(xg + 0x4D04CBE9u) + 10.0f * valueNoise(0x53415725u, fl(x) / 41.0f) + 3.0f);
        if (h > 0)
            setColumn(r, x, 105 - h, 104, 0x273C70);
        if (hash32(xg + 0xBE710D6Au) % 3u == 0u)
            r.paintSpruce(x - 1, 106 - h, static_cast<int>(5.0f * noise16(xg + 0x8E93EEB8u) + 3.0f), 0x293F78, false);
    }
    // The edge forest rises toward both edges; at least row 104 everywhere.
    for (int x = 0; x < kCanvasWidth; ++x) {
        const std::uint32_t xg = u32(x) * G;
        const int dx = std::min(x, 600 - x);
        const float fall = clamp01(1.0f - fl(dx) / 198.0f);
        const int h = static_cast<int>((10.0f * valueNoise(0x0B75A91Au, 0.029f * fl(x)) + 11.0f) * fall);
        setColumn(r, x, 104 - h, 104, 0x172B54);
        if ((hash32(xg + 0x10AE96BFu) & 3u) == 0u)
            r.paintSpruce(x - 3, 105 - h, static_cast<int>((24.0f * noise16(xg + 0x3039u) + 10.0f) * fall), 0x10234A,
                          false);
    }
}

void paintIceShelf(Renderer& r) {
    for (int x = 0; x < kCanvasWidth; ++x) {
        const int dx = std::min(x, 600 - x);
        if (dx > 176)
            continue;
        const int h = static_cast<int>((4.0f * valueNoise(0xA6827E11u, 0.035f * fl(x)) + 6.0f) * (1.0f - fl(dx) / 180.0f));
        setColumn(r, x, 103 - h, 104, 0x4267A1);
        setColumn(r, x, 103 - h, 104 - h, 0xC5E7FF); // its snow top
    }
}

void paintSpruces(Renderer& r) {
    // Snow-laden spruces, up to 34 rows taller near the edges.
    for (int X : kIceSpruceColumns) {
        const int dx = std::min(X, 600 - X);
        const int h = static_cast<int>(34.0f * clamp01(1.0f - fl(dx) / 72.0f) + 19.0f * noise16(u32(X) * G + 0x3039u) + 13.0f);
        r.paintSpruce(X, 103, h, 0x0A1736, true);
    }
    // The lamp tree and its lamp.
    r.paintSpruce(147, 103, 30, 0x102644, true);
    for (int c : {145, 146, 148, 149})
        r.frame[73][c] = 0xFFDB8A;
    r.frame[73][147] = 0xFFFFFF;
    for (int row : {71, 72, 74, 75})
        r.frame[row][147] = 0xFFEDB5;
    r.blendGlowEllipse(147, 73, 7, 7, 0xFFC662, 0.46f);
    // Sparks rising under it in a column that narrows as it rises.
    for (int m = 0; m <= 16; ++m) {
        const int dx = static_cast<int>((11.0f - 0.49f * fl(m)) * (noise16(0xA6827E11u + u32(m) * G) - 0.5f));
        r.putPixel(147 + dx, 101 - m - m / 2, m % 3 == 0 ? 0xFF986D : 0xFFDD77);
    }
    r.blendGlowEllipse(147, 92, 9, 16, 0xFFAD59, 0.14f);
}

} // namespace

void paintIceRuns(Renderer& r) {
    for (int x = 0; x < kCanvasWidth; ++x) {
        const float fx = fl(x);
        const int dx = std::min(x, 600 - x);
        // Ice hanging from the horizon into the water band, deepest at the edges.
        int up = 0;
        if (dx < 177) {
            const float f = clamp01(1.0f - fl(dx) / 177.0f);
            up = static_cast<int>((7.0f * valueNoise(0x3B52C7CCu, fx / 12.0f) + 23.0f * valueNoise(0x8E93EEB8u, fx / 33.0f) +
                                   11.0f) * f * f);
        }
        r.paintIceColumn(x, 105, up, false);
        // Ice rising from the bottom of the band in the corners.
        const int low = static_cast<int>((21.0f * valueNoise(0x93CCDC5Du, fx / 30.0f) + 14.0f) *
                                         clamp01(1.0f - fl(dx) / 110.0f));
        r.paintIceColumn(x, 315 - low, low, true);
    }
}

namespace {

// A flat slab: pale on its left, in shadow on its right quarter, a dark rim under it and a
// bright top edge; all marked.
void paintFloe(Renderer& r, int cx, int S, int R) {
    if (R <= 0)
        return;
    const float fR = fl(R);
    for (int k = -R; k <= R; ++k) {
        const int col = cx + k;
        if (col < 0 || col >= kCanvasWidth)
            continue;
        const float nk = fl(k) / fR;
        const int th = static_cast<int>(0.19f * fR * std::min(1.0f, 1.3f - 1.1f * std::fabs(nk)));
        const int sr = S + static_cast<int>(2.0f * nk);
        const int top = sr - th;
        setColumn(r, col, top, sr + 1, 0x4583AF | kSceneryMark);
        setColumn(r, col, top, sr, (fl(k) > 0.47f * fR ? 0x74AFCFu : 0x9ACFE6u) | kSceneryMark);
        setColumn(r, col, top, top, 0xDEFFFF | kSceneryMark);
    }
}

struct Floe {
    int offset, row, rowStep, halfWidth; // surface row = row + rowStep x side
};
constexpr Floe kFloes[6] = {{91, 124, 2, 22}, {127, 117, 0, 11}, {33, 148, 8, 16},
                            {71, 141, 0, 7},  {97, 302, 0, 17},  {130, 307, 0, 6}};

} // namespace

void paintIceFloesAndCracks(Renderer& r) {
    for (int side = 0; side < 2; ++side) {
        const int X0 = side == 0 ? 0 : 599;
        const int d = side == 0 ? 1 : -1;
        for (const Floe& f : kFloes)
            paintFloe(r, X0 + d * f.offset, f.row + f.rowStep * side, f.halfWidth);
        for (int m = 0; m <= 10; ++m) { // small floes along the horizon
            const int cx = X0 + d * (46 + 13 * m);
            const int S = 108 + static_cast<int>(hash32(u32(m) * G + 0x2ED9B154u) % 7u);
            const int R = 2 + static_cast<int>(hash32(u32(cx) * G + 0x0B75A91Au) & 7u);
            paintFloe(r, cx, S, R);
        }
        // Cracks in the foreground ice.
        r.drawLine(X0, 296, X0 + 25 * d, 306, 0x254375 | kSceneryMark);
        r.drawLine(X0 + 25 * d, 306, X0 + 43 * d, 307, 0x325687 | kSceneryMark);
        r.drawLine(X0 + 25 * d, 306, X0 + 31 * d, 314, 0x355486 | kSceneryMark);
    }
}

void Renderer::paintIceHorizon() {
    paintMountains(*this);
    paintForests(*this);
    paintIceShelf(*this);
    paintHut(492, 99, 7);
    paintHut(112, 101, 10);
    paintSpruces(*this);
    paintIceRuns(*this);
    paintIceFloesAndCracks(*this);
}

} // namespace lake
