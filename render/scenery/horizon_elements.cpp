// The repeated elements of the horizons: spruces (with snow on every fifth branch), huts,
// runs of ice, shaded hills that may carry an arch, and leaning palms. They draw straight
// into the frame while a water's scenery is painted, and every one clips to the canvas.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/noise.h"
#include "render/renderer.h"
#include "render/scenery/pixel_runs.h"

namespace lake {

namespace {
constexpr std::uint32_t G = kHashStepG;
constexpr std::uint32_t K = kHashStepK;
constexpr float kPi = 3.14159274f;

// Columns and rows enter the seeds as unsigned 32-bit values: a column left of the
// canvas wraps around instead of overflowing.
inline std::uint32_t u32(int v) { return static_cast<std::uint32_t>(v); }

inline float fl(int v) { return static_cast<float>(v); }
} // namespace

void Renderer::paintSpruce(int x, int base, int n, std::uint32_t colour, bool snow) {
    if (n <= 0)
        return;
    if (x >= 0 && x < kCanvasWidth)
        setColumn(*this, x, std::max(base - n, 0), std::min(base, kCanvasHeight) - 1, colour);
    if (n < 3)
        return;
    const std::uint32_t xg = u32(x) * G;
    for (int k = 2; k <= n - 1; ++k) {
        const int t = base - n + k;
        int hw = static_cast<int>(fl(k) * (0.123f * noise16(u32(k) * K + xg + 0x3039u) + 0.145f) + 0.45f);
        if ((n - k) % 5 == 0) // every fifth row up from the foot is a short tier break
            hw /= 2;
        if (t >= 0 && t < kCanvasHeight)
            setRow(*this, t, std::max(x - hw, 0), std::min(x + hw + 1, kCanvasWidth) - 1, colour);
        if (!snow || k % 5 != 2 || hw <= 0)
            continue;
        // Snow lies along the branch, rising toward its tips; the left half is lit, the
        // right half (drawn second, so the centre column ends shaded) in shadow.
        for (int side = 0; side < 2; ++side) {
            const std::uint32_t face = side == 0 ? 0x9AB8E0u : 0x5774A1u;
            const int dir = side == 0 ? -1 : 1;
            for (int c = 0; c <= hw; ++c) {
                const std::uint32_t cK = u32(c) * K;
                const float A = noise16(u32(k) * u32(x) * G + 0x3039u + cK);
                const int s = t - 2 + static_cast<int>(fl(3 * c) / fl(hw)) + static_cast<int>(1.6f * A);
                const float B = noise16(0x3C6F23ABu + u32(k - 2) * G + cK);
                const float C = noise16(xg + 0x3C6F23ABu + u32(k - 2) * G + cK);
                const int col = x + dir * c;
                putPixel(col, s, face);
                if (B > 0.41f)
                    putPixel(col, s + 1, 0x405E91);
                if (C > 0.7f)
                    putPixel(col, s - 1, 0xD4EAFD);
            }
        }
    }
}

void Renderer::paintHut(int x, int base, int a) {
    // Columns c0..c1 of rows r0..r1, both ends included.
    auto block = [this](int c0, int c1, int r0, int r1, std::uint32_t colour) {
        fillRect(c0, r0, c1 - c0 + 1, r1 - r0 + 1, colour);
    };
    block(x - a, x + 2 * a - 1, base - a, base - 1, 0x241E3D);     // wall
    block(x + 1, x + 2 * a - 1, base - a, base - 1, 0x523247);     // its lit face
    block(x + 9, x + 11, base - 2 * a, base - a - 1, 0x322438);    // chimney
    block(x + 8, x + 12, base - 2 * a, base - 2 * a, 0xD9F4FF);    // its snow cap
    for (int k = 0; k <= a + 1; ++k) {
        const int row = base - 2 * a + k;
        block(x - k, x + a + k, row, row, 0x101933);
        block(x + k, x + k + a, row, row, 0x7595C5);
        block(x - k - 1, x - k + 1, row, row, 0xF0FBFF); // the snowy gable edge
        block(x + k, x + k + 1, row, row, 0xC5E9FB);
        if (k < 2 || k == a + 1)
            block(x + k, x + k + a, row, row, 0xC5E9FB);
    }
    const int windows[4] = {x - 4, x + 2, x + 10, x + 15};
    for (int i = 0; i < (a >= 9 ? 4 : 3); ++i) {
        const int c = windows[i];
        block(c, c + 2, base - 5, base - 2, 0xFF8138);
        block(c, c + 1, base - 5, base - 3, 0xFFEF95);
    }
    putPixel(x, base - a - 2, 0xFFE493); // lamp
    blendGlowEllipse(x + 1, base - 3, 24, 11, 0xFF7C35, 0.29f);
}

void Renderer::paintIceColumn(int x, int start, int count, bool lower) {
    for (int i = 0; i < count; ++i) {
        const float e = 0.034f * fl(x) + 0.14f * fl(i);
        const float v = valueNoise(u32(i / 5) * K + 0x3039u, e) + 0.17f * noise16(u32(x) * G + 0x3039u + u32(i) * K);
        std::uint32_t colour = v < 0.38f ? 0x436A9Bu : (v < 0.74f ? 0x689DCCu : 0x8CBADCu);
        if (lower) {
            if (i < 3)
                colour = 0xBCE1F6;
        } else if (i == count - 3) {
            colour = 0xC1F3FF;
        } else if (i == count - 2) {
            colour = 0x4389B4;
        } else if (i == count - 1) {
            colour = 0x1A4777;
        } else if (i < 3) {
            colour = 0xE0F3FF;
        }
        putPixel(x, start + i, colour | kSceneryMark);
    }
}

void Renderer::paintHill(int cx, int base, int W, int H, bool arch, std::uint32_t dark, std::uint32_t light) {
    if (W <= 0)
        return;
    const std::uint32_t rim = blendWeighted(dark, light, 156);
    const std::uint32_t mid = blendWeighted(dark, light, 43);
    const float fW = fl(W), fH = fl(H);
    for (int i = -W; i <= W; ++i) {
        const int col = cx + i;
        const float fi = fl(i);
        const float u = 0.38f * valueNoise(0x6A2C48E7u, fl(col) / 27.0f) + 0.59f;
        const float A = 0.18f * valueNoise(0xA57EE07Au, fi / 9.0f);
        int g0 = 0;
        if (arch) { // an opening under the hill, slightly left of its centre
            const float q = (fi / fW + 0.12f) * 2.65f;
            g0 = static_cast<int>(std::sqrt(clamp01(1.0f - q * q)) * 0.51f * fH);
        }
        const int top = static_cast<int>(2.0f * noise16(u32(i) * G + 0x3039u) +
                                         clamp01(4.0f * (1.0f - std::fabs(fi / fW))) * fH * (A + u));
        if (top <= g0 || col < 0 || col >= kCanvasWidth)
            continue;
        for (int j = g0; j < top; ++j) {
            const int row = base - j;
            if (row < 0 || row >= kCanvasHeight)
                continue;
            std::uint32_t colour;
            if (j == top - 1) {
                colour = rim; // the crest
            } else {
                // Noise along lines slanting 0.18 column per row: sloping strata.
                const float M = 0.24f * noise16(u32(j) * K + u32(i) * G + 0x3039u) +
                                valueNoise(0x3A4F2A35u, 0.16f * (fl(col) - 0.18f * fl(j)));
                colour = (M > 1.08f && top - j <= 8) ? rim : (M > 0.92f ? mid : dark);
            }
            frame[row][col] = row >= 105 ? colour | kSceneryMark : colour;
        }
    }
}

void Renderer::paintPalm(int x, int base, int n, int dir, std::uint32_t colour) {
    const int topX = x + (dir * n) / 3;
    const int top = base - n;
    const float fn = fl(n);
    // The trunk curves from x at its foot to topX at its top and thickens by one pixel
    // every 15 rows downward.
    for (int j = 0; j < n; ++j) {
        const int row = top + j;
        if (row < 0 || row >= kCanvasHeight)
            continue;
        const int x0 = topX - dir * static_cast<int>(std::pow(fl(j) / fn, 1.8f) * (fn / 3.0f));
        setRow(*this, row, std::max(x0, 0), std::min(x0 + j / 15 + 1, kCanvasWidth) - 1, colour);
    }
    // Four fronds to each side; their seeds depend only on the base row.
    for (int side = 0; side < 2; ++side) {
        const int sx = side == 0 ? -1 : 1;
        const std::uint32_t sideSeed = side == 0 ? 0x6B2FE67Eu : 0x94D079F4u;
        for (int f = 0; f < 4; ++f) {
            const std::uint32_t sf = u32(base) * K + sideSeed + u32(f) * G;
            const int len = static_cast<int>((0.26f * noise16(sf) + 0.37f) * fn);
            if (len <= 0)
                continue;
            const float flen = fl(len);
            for (int k = 0; k < len; ++k) {
                const float t = fl(k) / flen;
                const int px = topX + sx * k;
                // Each frond first rises and then droops, the higher-numbered ones less steeply.
                const int py = top + static_cast<int>((0.86f * t * t - (1.26f - 0.35f * fl(f)) * t) * flen);
                putPixel(px, py, colour);
                const float h = noise16(u32(k) * G + u32(f) * K + 0x3039u);
                const int v = static_cast<int>(h * std::sin(kPi * t) * (0.19f * flen + 1.0f));
                const int dx = sx * (v / 2), dy = v;
                const int m = std::max(std::abs(dx), std::abs(dy)) == 0 ? 1 : std::max(std::abs(dx), std::abs(dy));
                for (int s = 0; s <= m; ++s) // the leaflet, a clipped DDA line
                    putPixel(px + (dx * s) / m, py + (dy * s) / m, colour);
            }
        }
    }
}

} // namespace lake
