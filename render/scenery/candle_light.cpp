// The FX candle's light on the lake: a halo that breathes with the candle's glow, and a
// flickering column of reflection on the water below it that the waves bend and break.
#include <algorithm>
#include <cmath>

#include "render/renderer.h"

namespace lake {

namespace {
inline float fl(int v) { return static_cast<float>(v); }
} // namespace

void Renderer::drawCandleLight(const Params& eff, const Snapshot& snapshot, int x, int y, float t) {
    if (eff[ParamId::FxBypass] >= 0.5f || !(eff[ParamId::FxMix] > 0.0f))
        return;
    const float f = snapshot.candleGlow;
    const float v = eff[ParamId::FxY];
    const float u = eff[ParamId::FxDrive]; // the candle's lake column
    const float g = depthScale(v);
    // FX Color 0 is a deep orange, 1 a pale yellow.
    const auto w = static_cast<std::uint32_t>(256.0f * clamp01(eff[ParamId::FxColor]));
    const std::uint32_t colour = blendWeighted(0xFF9F58, 0xFFEFBF, w);

    blendGlowEllipse(x, y - static_cast<int>(10.0f * g), static_cast<int>((13.0f * f + 14.0f) * g),
                     static_cast<int>((9.0f * f + 12.0f) * g), colour,
                     (0.95f + 0.05f * std::sin(3.1f * t)) * (0.21f + 0.52f * f));

    const int n = static_cast<int>((38.0f * f + 9.0f) * g);
    if (y >= 314 || n <= 0)
        return;
    for (int j = 1; j <= n; ++j) {
        const int r = y + j;
        if (r > 314)
            break; // the reflection stays in the water band
        // The field cell under the column, in the water shading's perspective.
        const float B = clamp01(fl(r - 114) / 189.0f);
        const int cellRow = std::clamp(static_cast<int>((1.4f - 0.4f * B) * 127.0f * B + 8.0f), 1, kFieldHeight - 2);
        const int cellCol =
            std::clamp(static_cast<int>((u - 0.5f) * 207.0f * (1.0f - 0.29f * B) + 111.5f), 1, kFieldWidth - 2);
        const float vs = snapshot.heights[cellRow + 1][cellCol] - snapshot.heights[cellRow - 1][cellCol];
        const float hs = snapshot.heights[cellRow][cellCol + 1] - snapshot.heights[cellRow][cellCol - 1];
        const float fj = fl(j);
        const float e = 1.0f - fj / fl(n); // the column fades with depth
        const float s0 = 0.5f + 0.5f * std::sin(17.0f * vs + 2.46f * fj + 1.6f * t);
        const int k = static_cast<int>((s0 + 0.25f) * (3.0f * f + 2.0f) * g * e);
        const float I = clamp01(s0 + 0.1f + 5.0f * vs) * e * (0.83f * f + 0.11f);
        const int sh = static_cast<int>(2.0f * std::sin(1.13f * fj + 0.9f * t) + std::clamp(37.0f * hs, -6.0f, 6.0f));
        for (int c = -(k + 1); c <= k + 1; ++c)
            blendPixel(x + sh + c, r, colour, (1.0f - fl(std::abs(c)) / fl(k + 2)) * I);
    }
}

} // namespace lake
