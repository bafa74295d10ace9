// A literal, pixel-by-pixel transcription of the water shading, kept as the reference that
// the renderer's row-vectorised shading must reproduce exactly.
#pragma once

#include <algorithm>
#include <cmath>

#include "render/noise.h"
#include "render/renderer.h"
#include "render/scenery/water_scenery.h"

namespace lake::test {

namespace reference {
// Rows 105 to 314 inclusive make 210 rows of water. The glint pass hashes its rows modulo 210 from
// kTop, so a change to either end has to reach that number too.
inline constexpr int kTop = 105;
inline constexpr int kBottom = 314;

inline std::uint32_t blendTo(std::uint32_t p, std::uint32_t c, float a) { return blendColour(p, c, a); }

// Everything that depends on the row alone.
struct RowTerms {
    float d2;
    float sw;          // run length of the pixel noise
    float A;           // sideways swell of the row, pixels
    float band;
    float reflectFade;
    float pathFade;
    int mirrorRow;
    std::uint32_t warmWeight;
    // Field rows r0 - 1 .. r0 + 2 around the row's field position fr, and its fraction.
    int r0;
    float fy;
    float cs; // field columns per pixel
};

inline RowTerms rowTerms(int y, float t) {
    RowTerms rt;
    const float fyRow = static_cast<float>(y);
    const float d1 = static_cast<float>(y - 114) / 189.0f;
    rt.d2 = static_cast<float>(y - 105) / 210.0f;
    // The clamp holds r0 within 1..141, so rows r0 - 1 to r0 + 2 stay within 0..143. Row 105 needs
    // it: d1 is about -0.048 there and fr would come to about -0.58.
    float fr = (1.4f - 0.4f * d1) * 127.0f * d1 + 8.0f;
    fr = fr < 1.0f ? 1.0f : std::min(fr, 141.99f);
    rt.cs = 207.0f * (1.0f - 0.29f * d1) / 577.0f;
    const float S = std::sin(2.35f * fyRow + 0.47f * t) + std::sin(-1.456f * fyRow + 0.24f * t);
    rt.sw = 6.0f * rt.d2 + 2.0f;
    rt.A = S * rt.sw;
    const float nrow = noise16(static_cast<std::uint32_t>(y) * kHashStepG + 0x3B52C7CCu);
    // With A = 0, row 150 gives 1.23 x 45 = 55.35, so m = 55 and the mirrored sky row is 49.
    // Results beyond either end of the sky hold at row 104 or row 28.
    const int m = static_cast<int>(1.23f * static_cast<float>(y - 105) + rt.A);
    rt.mirrorRow = m < 0 ? 104 : (m >= 77 ? 28 : 104 - m);
    rt.reflectFade = clamp01(1.0f - 2.5f * rt.d2);
    rt.pathFade = clamp01(1.48f - 1.42f * rt.d2);
    rt.band = clamp01(0.43f * (nrow - 0.5f) + 0.36f * S + 0.53f);
    // The weight is on a scale of 256: 209 on row 105, fading to 0 from row 181 down.
    rt.warmWeight = static_cast<std::uint32_t>(static_cast<int>(0.82f * clamp01(1.0f - 2.75f * rt.d2) * 256.0f));
    rt.r0 = static_cast<int>(fr); // fr >= 1: truncation is the floor
    rt.fy = fr - static_cast<float>(rt.r0);
    return rt;
}

// A NaN comes out as lo: std::min hands it on, and std::max returns its first argument when the
// comparison fails. Swapping the arguments of std::max would let the NaN reach the conversion.
inline int clampInt(float v, int lo, int hi) {
    // Clamping the float first keeps the conversion defined for any field value.
    v = std::max(static_cast<float>(lo), std::min(v, static_cast<float>(hi)));
    return static_cast<int>(v);
}
} // namespace reference

inline void referenceWaterSurface(Renderer& r, const Snapshot& snapshot, float t, float light) {
    using namespace reference;
    if (r.waterKey < 0 || r.waterKey >= kWaterCount)
        return; // no scenery has been painted, so there is no water to shade
    const std::int32_t* T = kWaterScenery[r.waterKey];
    const float lightX = static_cast<float>(T[SceneryColumn::LightX]);
    const float secondX = static_cast<float>(T[SceneryColumn::SecondLightX]);
    const auto pathColour = static_cast<std::uint32_t>(T[SceneryColumn::LightColour]);
    const auto glint1 = static_cast<std::uint32_t>(T[SceneryColumn::GlintColour]);
    const auto glint2 = static_cast<std::uint32_t>(T[SceneryColumn::BrightColour]);
    const auto crest = static_cast<std::uint32_t>(T[SceneryColumn::CrestColour]);
    const float L = 0.64f + 0.72f * light;
    const float (&H)[kFieldHeight][kFieldWidth] = snapshot.heights;

    // A pixel reads its own frame value, the field and the background, but no neighbour in the
    // frame, so the order of pixels is free. The order of blends within a pixel is not: each works
    // on the result of the one before.
    for (int y = kTop; y <= kBottom; ++y) {
        const RowTerms rt = rowTerms(y, t);
        const float d2 = rt.d2;
        const float fy = rt.fy, gy1 = 1.0f - fy;
        const float* rowM = H[rt.r0 - 1];
        const float* row0 = H[rt.r0];
        const float* row1 = H[rt.r0 + 1];
        const float* row2 = H[rt.r0 + 2];
        const bool reflect = d2 < 0.4f;
        const float pathWidth = 23.0f + 52.0f * d2;
        const float offScale = 1.0f + 2.0f * d2;
        const float npScale = 6.0f + 38.0f * d2;
        const float secondWidth = 12.0f * d2 + 4.0f;
        const bool warmBand = rt.band > 0.54f;
        const float sparkleScale = 1.26f - 0.5f * d2;
        const std::uint32_t rowHash = static_cast<std::uint32_t>(y) * 0x94D049BBu + 0x3039u;
        std::uint32_t* out = r.frame[y];

        for (int x = 0; x < kCanvasWidth; ++x) {
            std::uint32_t p = out[x];
            // Shading clears the mark, so a second pass over the same frame would treat these
            // pixels as water. The frame needs fresh scenery first.
            if (p & kSceneryMark) {
                out[x] = p & 0xFFFFFFu; // ice, hills, foam: solid, not water
                continue;
            }
            const float fx = static_cast<float>(x);
            float fc = (fx - 299.5f) * rt.cs + 111.5f;
            // This keeps c0 within 1..221; the reads below span columns c0 - 1 to c0 + 2, thus
            // 0..223.
            fc = fc < 1.0f ? 1.0f : std::min(fc, 221.99f);
            const int c0 = static_cast<int>(fc);
            const float wx = fc - static_cast<float>(c0), wx1 = 1.0f - wx;
            // Bilinear heights: linear in x on each field row, then in y.
            auto lx = [&](const float* row, int c) { return row[c] * wx1 + row[c + 1] * wx; };
            const float m0 = lx(row0, c0 - 1), p0 = lx(row0, c0 + 1), c0v = lx(row0, c0);
            const float m1 = lx(row1, c0 - 1), p1 = lx(row1, c0 + 1), c1v = lx(row1, c0);
            const float cm = lx(rowM, c0), c2 = lx(row2, c0);
            const float hRight = p0 * gy1 + p1 * fy;
            const float hLeft = m0 * gy1 + m1 * fy;
            const float hDown = c1v * gy1 + c2 * fy;
            const float hUp = cm * gy1 + c0v * fy;
            const float hc = c0v * gy1 + c1v * fy;
            const float gx = (hRight - hLeft) / 2.0f;
            const float gy = (hDown - hUp) / 2.0f;

            // off stays within 63 plus 16 pixels either way, so 0.12 x off is under 10 and the 180
            // added below keeps the run quotient positive. Truncation is then the floor, and no
            // run is doubled around zero.
            const float off = std::max(-63.0f, std::min(129.0f * gx + 29.0f * gy, 63.0f)) + rt.A;
            // Noise in short horizontal runs that lengthen toward the viewer and move with the ripples.
            const std::uint32_t run = static_cast<std::uint32_t>(static_cast<int>((0.12f * off + fx + 180.0f) / rt.sw));
            const float np = noise16(run * kHashStepG + rowHash);

            if (reflect) {
                const int ry = std::clamp(rt.mirrorRow - clampInt(80.0f * gy, -1000, 1000), 28, 104);
                const int rx = std::clamp(x + clampInt(off, -1000, 1000), 0, 599);
                p = blendTo(p, r.background[ry][rx], (0.84f - 0.12f * np) * rt.reflectFade);
            }
            // lp is 1 in the middle of the light path and falls linearly to 0 at pathWidth, 23
            // pixels out on the top row and almost 75 on the bottom one. The noise term frays the
            // edges.
            const float lp = clamp01(1.0f - std::fabs((fx - lightX) + off * offScale + (np - 0.5f) * npScale) / pathWidth);
            p = blendTo(p, pathColour, (1.0f - d2) * lp * 0.36f * L);
            const float g = (0.15f * np + rt.band + 0.31f) * L * lp * rt.pathFade;
            // Glints set in at weight 0.22 instead of fading in. With np and band at 0.5 and L, lp
            // and pathFade at 1, g = 0.885, which picks glint1 at weight 0.635.
            if (g > 0.47f)
                p = blendTo(p, g > 0.89f ? glint2 : glint1, g - 0.25f);
            if (warmBand && std::fabs(0.6f * off + (fx - secondX)) < secondWidth)
                p = blendWeighted(p, 0xFFBC8C, rt.warmWeight);
            if (np > 0.89f)
                p = blendTo(p, 0x71BCDF, (np - 0.89f) * sparkleScale);
            else if (np < 0.15f)
                p = blendWeighted(p, 0x090F21, 30);
            const float s = gy - 0.23f * gx;
            float v = 13.2f * std::fabs(s) + 3.1f * std::fabs(gx);
            // This compresses steep slopes: s = 0.05 with gx = 0 gives v = 0.66, then 0.66 / 0.979
            // = 0.67. The divisor is at least 0.55, so level water gives 0 and no division by
            // zero.
            v = clamp01(v / (0.65f * v + 0.55f));
            if (s > 0.0f) { // a slope facing the viewer
                p = blendTo(p, 0x548FB8, 0.82f * v * L);
                p = blendTo(p, 0xBADCE9, (0.26f * np + 0.71f) * clamp01(1.12f * (v - 0.28f)));
                p = blendTo(p, crest, 0.73f * lp * v);
            } else {
                p = blendTo(p, 0x080F26, 0.89f * v);
            }
            // The 0.035 keeps level water at height 0 free of this sheen: e is negative there and
            // clamps to 0.
            const float e = 10.0f * hc + 6.0f * s - 1.6f * std::fabs(gx) - 0.035f;
            p = blendTo(p, 0xA0D4EB, (0.15f * np + 0.27f) * clamp01(e) * L);
            out[x] = p & 0xFFFFFFu;
        }
    }

    // Glints: glint i shows while sinf(0.78 i + 0.57 t) > 0.84, as a streak of 1..7 pixels.
    for (std::uint32_t i = 0; i < 165; ++i) {
        const float q = std::sin(0.78f * static_cast<float>(i) + 0.57f * t);
        if (!(q > 0.84f))
            continue;
        const int row = kTop + static_cast<int>(hash32(i * kHashStepG + 0xF38719C1u) % 210u);
        const int col = static_cast<int>(hash32(i * kHashStepG + 0xA6827E11u) % 600u);
        // The colour is taken once, from the shaded first pixel, and repeated along the streak.
        // The marks are gone by now, so a streak can cross solid pixels too. At q = 1 the weight
        // is 0.432.
        const std::uint32_t c = blendTo(r.frame[row][col], 0x87D9FF, (q - 0.84f) * 2.7f);
        const int end = std::min(col + 1 + static_cast<int>(i % 7u), 600);
        for (int x = col; x < end; ++x)
            r.frame[row][x] = c;
    }
}

} // namespace lake::test
