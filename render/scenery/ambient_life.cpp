// Ambient life: ICE sparkles drifting down the sky with two warm glows on its horizon, and
// once per 84-second cycle a fish jumping out of the water or a bird crossing the sky. Each
// is a pure function of the time, the renderer's seed and the water: nothing is kept.
#include <algorithm>
#include <cmath>

#include "render/noise.h"
#include "render/renderer.h"

namespace lake {

namespace {
constexpr std::uint32_t kPhi = 0x9E3779B9u;
constexpr float kCycle = 84.0f;       // seconds of one wildlife cycle
constexpr float kEventLength = 10.5f; // seconds an event may last
constexpr float kFishLength = 2.8f;   // the fish's second splash ends at 0.9 + 1.75 = 2.65

inline float fl(int v) { return static_cast<float>(v); }

// The fish, tail (column 0) to head (column 12); 0 is transparent, 1..4 index kFishPalette.
constexpr int kFishWidth = 13, kFishHeight = 6;
constexpr char kFishSprite[kFishHeight][kFishWidth + 1] = {
    ".....11......", "2...133311...", "32.12222221..", ".31234434211.", "32..3444442..", "2.....223....",
};
constexpr std::uint32_t kFishPalette[5] = {0, 0x0B2540, 0x347898, 0x91C9DB, 0xF1FFFA};
} // namespace

void Renderer::drawIceSparkles(float t) {
    for (std::uint32_t i = 0; i < 69; ++i) {
        const std::uint32_t k = 0xB0F4595Bu + i * kPhi;
        const int b = static_cast<int>(i % 3u); // speed class: the slow third faint, the fast third bright
        const float fb = fl(b);
        const float d = std::fmod(84.0f * noise16(k + 0x716C4181u) + (1.6f * fb + 3.3f) * t, 84.0f);
        const float e = std::sin(0.56f * t + static_cast<float>(i));
        const int column = static_cast<int>(hash32(k) % 600u) + static_cast<int>(3.0f * e + 0.15f * d) - 7;
        if (column < 0 || column >= kCanvasWidth)
            continue;
        // Fading in over the first 9 pixels of the fall and out over the last 9.
        blendPixel(column, 28 + static_cast<int>(d), 0xEDFCFF,
                   (0.27f * fb + 0.32f) * clamp01(std::min(d, 84.0f - d) / 9.0f));
    }
    blendGlowEllipse(114, 96, 17, 8, 0xFFCE73, 0.11f + 0.045f * std::sin(1.41f * t));
    blendGlowEllipse(147, 92, 9, 13, 0xFFD770, 0.08f + 0.065f * std::sin(1.1f * t));
}

void Renderer::drawWildlifeEvent(float t) {
    const int c = static_cast<int>(t / kCycle);
    // Unsigned: the seed only shifts the cycle index, and the sum wraps instead of overflowing.
    const std::uint32_t Z = static_cast<std::uint32_t>(c) + static_cast<std::uint32_t>(seed);
    const std::uint32_t base = Z * kPhi;
    // The event starts between 24 and 63 seconds into the cycle.
    const float local = (t - kCycle * fl(c)) - 24.0f - 39.0f * noise16(base + 0x3847EF07u);
    if (local < 0.0f || local > kEventLength)
        return;
    const int d = (hash32(base + 0xED4A8E85u) & 1u) ? -1 : 1;
    const bool bird = (hash32(base + 0x83454F89u) & 1u) != 0;

    if (!bird) {
        if (local >= kFishLength)
            return;
        const int fx = 174 + static_cast<int>(hash32(base + 0xF38719C1u) % 247u);
        const int fy = 132 + static_cast<int>(hash32(base + 0x64F35B42u) % 29u);
        drawSplash(fx, fy, local);
        drawSplash(fx + 44 * d, fy, local - 0.9f); // the landing
        const float a = local / 0.9f;
        if (a > 1.0f)
            return; // back in the water
        // A parabola 16.5 pixels high and 44 long, the fish tilted along it.
        const int x = fx + static_cast<int>(44.0f * fl(d) * a);
        const int y = fy - static_cast<int>((1.0f - a) * 66.0f * a);
        const float s = 1.5f * (2.0f * a - 1.0f);
        const float co = 1.0f / std::sqrt(1.0f + s * s);
        const float si = s * co;
        const int wag = static_cast<int>(std::round(std::sin(25.0f * a)));
        for (int dy = -7; dy <= 7; ++dy)
            for (int dx = -7; dx <= 7; ++dx) {
                const float fdx = fl(dx), fdy = fl(dy);
                const int u = static_cast<int>(std::round(fdx * co + fdy * si));
                const int w = static_cast<int>(std::round(fdy * co - fdx * si));
                const int row = w + 3 + (u <= -4 ? wag : 0); // the tail wags
                const int col = u + 6;
                if (row < 0 || row >= kFishHeight || col < 0 || col >= kFishWidth)
                    continue;
                const char cell = kFishSprite[row][col];
                if (cell != '.')
                    putPixel(x + d * dx, y + dy, kFishPalette[cell - '0']);
            }
        return;
    }

    // The bird enters 14 pixels beyond one edge and leaves 14 beyond the other.
    const float p = local / kEventLength;
    const float q = d == -1 ? 1.0f - p : p;
    const int bx = static_cast<int>(628.0f * q - 14.0f);
    const int by = static_cast<int>(6.0f * std::sin(5.0f * p + static_cast<float>(Z % 13u)) + 46.0f +
                                    1.4f * std::sin(5.0f * local));
    const float A = clamp01(1.7f * std::sin(2.7f * local));
    const int F = static_cast<int>(6.0f * std::sin(8.0f * local) * A); // the wing beat
    const int H = (F - 2) / 2;
    const bool light = waterKey == 1 || waterKey == 3; // light on DEEP SEA and ICE, dark elsewhere
    const std::uint32_t c1 = light ? 0x7087ADu : 0x49405Fu;
    const std::uint32_t c2 = light ? 0xC0D4EDu : 0x21233Du;
    drawLine(bx, by, bx + 4 * d, by + H - 2, c1);
    drawLine(bx + 4 * d, by + H - 2, bx + 6 * d, by + F - 2, c1);
    drawLine(bx - 7 * d, by + 1, bx, by, c2);
    fillRect(bx - 3, by - 1, 6, 2, c2);
    drawLine(bx + d, by, bx + 4 * d, by - 2, c2);
    fillRect(bx + 4 * d - 1, by - 2, 3, 2, c2);
    drawLine(bx + 5 * d, by - 2, bx + 7 * d, by - 2, c1);
    drawLine(bx, by, bx + d, by + H - 1, c2);
    drawLine(bx + d, by + H - 1, bx - 5 * d, by + F - 2, c2);
    drawLine(bx - d, by, bx - 5 * d, by + F - 2, c2);
    drawLine(bx - 5 * d, by + F - 2, bx - 7 * d, by + F - 1, c1);
}

void Renderer::drawSplash(int x, int y, float s) {
    if (s < 0.0f || s > 1.75f)
        return;
    blendRingEllipse(x, y, static_cast<int>(18.0f * s + 1.0f), static_cast<int>(5.0f * s + 1.0f), 0x99DBF7,
                     0.79f * (1.0f - s / 1.75f));
    if (s >= 0.48f)
        return;
    // Six droplets thrown up and out, falling back as the splash widens.
    static constexpr int kDrops[6][2] = {{-20, 38}, {-12, 42}, {-4, 46}, {4, 50}, {12, 54}, {20, 58}};
    const float f = 1.0f - s / 0.48f;
    for (const auto& drop : kDrops)
        putPixel(x + static_cast<int>(fl(drop[0]) * s), y - static_cast<int>(fl(drop[1]) * s * f), 0xCAEAFF);
}

} // namespace lake
