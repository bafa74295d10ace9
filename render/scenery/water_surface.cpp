// Shading of the water band (rows 105..314) from the wave field of the snapshot: a
// perspective view in which ripples bend the sky's reflection and the light path, slopes
// that face the viewer light up, slopes that face away darken, and hashed glints twinkle.
#include <algorithm>
#include <cmath>

#include "render/noise.h"
#include "render/renderer.h"
#include "render/scenery/water_scenery.h"
#include "render/scenery/water_surface.h"

namespace lake {

namespace {
constexpr int kTop = 105;
constexpr int kBottom = 314;

// The standard blend weight without branches: (int)(clamp01(a) x 256), 0 for NaN.
inline std::uint32_t weightOf(float a) {
    // std::min(NaN, 1) keeps the NaN, and std::max(0, NaN) turns it into 0.
    return static_cast<std::uint32_t>(static_cast<int>(std::max(0.0f, std::min(a, 1.0f)) * 256.0f));
}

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

RowTerms rowTerms(int y, float t) {
    RowTerms rt;
    const float fyRow = static_cast<float>(y);
    const float d1 = static_cast<float>(y - 114) / 189.0f;
    rt.d2 = static_cast<float>(y - 105) / 210.0f;
    float fr = (1.4f - 0.4f * d1) * 127.0f * d1 + 8.0f;
    fr = fr < 1.0f ? 1.0f : std::min(fr, 141.99f);
    rt.cs = 207.0f * (1.0f - 0.29f * d1) / 577.0f;
    const float S = std::sin(2.35f * fyRow + 0.47f * t) + std::sin(-1.456f * fyRow + 0.24f * t);
    rt.sw = 6.0f * rt.d2 + 2.0f;
    rt.A = S * rt.sw;
    const float nrow = noise16(static_cast<std::uint32_t>(y) * kHashStepG + 0x3B52C7CCu);
    const int m = static_cast<int>(1.23f * static_cast<float>(y - 105) + rt.A);
    rt.mirrorRow = m < 0 ? 104 : (m >= 77 ? 28 : 104 - m);
    rt.reflectFade = clamp01(1.0f - 2.5f * rt.d2);
    rt.pathFade = clamp01(1.48f - 1.42f * rt.d2);
    rt.band = clamp01(0.43f * (nrow - 0.5f) + 0.36f * S + 0.53f);
    rt.warmWeight = static_cast<std::uint32_t>(static_cast<int>(0.82f * clamp01(1.0f - 2.75f * rt.d2) * 256.0f));
    rt.r0 = static_cast<int>(fr); // fr >= 1: truncation is the floor
    rt.fy = fr - static_cast<float>(rt.r0);
    return rt;
}

inline int clampInt(float v, int lo, int hi) {
    // Clamping the float first keeps the conversion defined for any field value.
    v = std::max(static_cast<float>(lo), std::min(v, static_cast<float>(hi)));
    return static_cast<int>(v);
}

struct ShadeInputs {
    const float (*heights)[kFieldWidth];
    const std::uint32_t* sky; // the background, rows 28..104 read
    std::uint32_t (*frame)[kCanvasWidth];
    float t, L, lightX, secondX;
    std::uint32_t pathColour, glint1, glint2, crest;
};

// The shading of rows 105..314. Inlined into one plain and one AVX2 build of the same
// code, chosen at run time: the arithmetic is the same IEEE single precision in both, so
// the pixels are too (no fused multiply-add is enabled).
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline void shadeBand(const ShadeInputs& in) {
    const std::uint32_t* sky = in.sky;
    const float t = in.t, L = in.L, lightX = in.lightX, secondX = in.secondX;
    const std::uint32_t pathColour = in.pathColour, glint1 = in.glint1, glint2 = in.glint2, crest = in.crest;
    // One row is shaded in three passes over plain arrays, so that the compiler runs the
    // arithmetic 4 (SSE2) or 8 (AVX2) pixels at a time: the field slopes, then every blend
    // weight and colour, then the chain of blends. A blend of weight 0 leaves a pixel as it
    // is, so every pixel runs the same chain and no branch depends on the noise.
    alignas(16) float gxA[kCanvasWidth], gyA[kCanvasWidth], hcA[kCanvasWidth];
    alignas(16) std::uint32_t wRef[kCanvasWidth], refAt[kCanvasWidth], cRef[kCanvasWidth], wPath[kCanvasWidth], wGlint[kCanvasWidth],
        cGlint[kCanvasWidth], wWarm[kCanvasWidth], wSpark[kCanvasWidth], cSpark[kCanvasWidth], wSlope1[kCanvasWidth],
        cSlope1[kCanvasWidth], wSlope2[kCanvasWidth], wSlope3[kCanvasWidth], wCrest[kCanvasWidth];

    for (int y = kTop; y <= kBottom; ++y) {
        const RowTerms rt = rowTerms(y, t);
        const float d2 = rt.d2;

        // Pass 1: slopes and height from the bilinear field, linear in x on each field row,
        // then in y. The clamps keep every read inside the field.
        {
            const float fy = rt.fy, gy1 = 1.0f - fy;
            // Flat indices into the field, so that the taps can be gathered.
            const float* field = &in.heights[0][0];
            const int baseM = (rt.r0 - 1) * kFieldWidth, base0 = baseM + kFieldWidth;
            const int base1 = base0 + kFieldWidth, base2 = base1 + kFieldWidth;
            for (int x = 0; x < kCanvasWidth; ++x) {
                const float fc = std::max(1.0f, std::min((static_cast<float>(x) - 299.5f) * rt.cs + 111.5f, 221.99f));
                const int c0 = static_cast<int>(fc);
                const float wx = fc - static_cast<float>(c0), wx1 = 1.0f - wx;
                const float m0 = field[base0 + c0 - 1] * wx1 + field[base0 + c0] * wx;
                const float c0v = field[base0 + c0] * wx1 + field[base0 + c0 + 1] * wx;
                const float p0 = field[base0 + c0 + 1] * wx1 + field[base0 + c0 + 2] * wx;
                const float m1 = field[base1 + c0 - 1] * wx1 + field[base1 + c0] * wx;
                const float c1v = field[base1 + c0] * wx1 + field[base1 + c0 + 1] * wx;
                const float p1 = field[base1 + c0 + 1] * wx1 + field[base1 + c0 + 2] * wx;
                const float cm = field[baseM + c0] * wx1 + field[baseM + c0 + 1] * wx;
                const float c2 = field[base2 + c0] * wx1 + field[base2 + c0 + 1] * wx;
                gxA[x] = ((p0 * gy1 + p1 * fy) - (m0 * gy1 + m1 * fy)) / 2.0f;
                gyA[x] = ((c1v * gy1 + c2 * fy) - (cm * gy1 + c0v * fy)) / 2.0f;
                hcA[x] = c0v * gy1 + c1v * fy;
            }
        }

        // Pass 2: weights and colours of every blend.
        {
            const bool reflect = d2 < 0.4f;
            const float pathWidth = 23.0f + 52.0f * d2;
            const float offScale = 1.0f + 2.0f * d2;
            const float npScale = 6.0f + 38.0f * d2;
            const float secondWidth = 12.0f * d2 + 4.0f;
            const bool warmBand = rt.band > 0.54f;
            const float sparkleScale = 1.26f - 0.5f * d2;
            const float A = rt.A, sw = rt.sw, band = rt.band, pathFade = rt.pathFade;
            const float reflectFade = reflect ? rt.reflectFade : 0.0f;
            const int mirrorRow = rt.mirrorRow;
            const std::uint32_t warmWeight = warmBand ? rt.warmWeight : 0u;
            const std::uint32_t rowHash = static_cast<std::uint32_t>(y) * 0x94D049BBu + 0x3039u;
            for (int x = 0; x < kCanvasWidth; ++x) {
                const float fx = static_cast<float>(x);
                const float gx = gxA[x], gy = gyA[x];
                const float off = std::max(-63.0f, std::min(129.0f * gx + 29.0f * gy, 63.0f)) + A;
                // Noise in short runs that lengthen toward the viewer and move with the ripples.
                const std::uint32_t run = static_cast<std::uint32_t>(static_cast<int>((0.12f * off + fx + 180.0f) / sw));
                const float np = noise16(run * kHashStepG + rowHash);

                const int ry = std::clamp(mirrorRow - clampInt(80.0f * gy, -1000, 1000), 28, 104);
                const int rx = std::clamp(x + clampInt(off, -1000, 1000), 0, 599);
                refAt[x] = static_cast<std::uint32_t>(ry * kCanvasWidth + rx);
                wRef[x] = weightOf((0.84f - 0.12f * np) * reflectFade);

                const float lp = clamp01(1.0f - std::fabs((fx - lightX) + off * offScale + (np - 0.5f) * npScale) / pathWidth);
                wPath[x] = weightOf((1.0f - d2) * lp * 0.36f * L);
                // Every weight is computed, then selected: no arithmetic sits behind a branch.
                const float g = (0.15f * np + band + 0.31f) * L * lp * pathFade;
                const std::uint32_t glint = weightOf(g - 0.25f);
                wGlint[x] = g > 0.47f ? glint : 0u;
                cGlint[x] = g > 0.89f ? glint2 : glint1;
                wWarm[x] = std::fabs(0.6f * off + (fx - secondX)) < secondWidth ? warmWeight : 0u;
                const std::uint32_t sparkle = weightOf((np - 0.89f) * sparkleScale);
                const std::uint32_t speck = np < 0.15f ? 30u : 0u;
                wSpark[x] = np > 0.89f ? sparkle : speck;
                cSpark[x] = np > 0.89f ? 0x71BCDFu : 0x090F21u;

                const float s = gy - 0.23f * gx;
                const float v0 = 13.2f * std::fabs(s) + 3.1f * std::fabs(gx);
                const float v = clamp01(v0 / (0.65f * v0 + 0.55f));
                const bool facing = s > 0.0f; // a slope facing the viewer
                const std::uint32_t lit = weightOf(0.82f * v * L);
                const std::uint32_t dark = weightOf(0.89f * v);
                const std::uint32_t sheen = weightOf((0.26f * np + 0.71f) * clamp01(1.12f * (v - 0.28f)));
                const std::uint32_t highlight = weightOf(0.73f * lp * v);
                wSlope1[x] = facing ? lit : dark;
                cSlope1[x] = facing ? 0x548FB8u : 0x080F26u;
                wSlope2[x] = facing ? sheen : 0u;
                wSlope3[x] = facing ? highlight : 0u;
                const float e = 10.0f * hcA[x] + 6.0f * s - 1.6f * std::fabs(gx) - 0.035f;
                wCrest[x] = weightOf((0.15f * np + 0.27f) * clamp01(e) * L);
            }
        }

        // Pass 3: the blends, in order; marked pixels (ice, hills, foam) stay solid. The
        // reflection ends at d2 = 0.4 (row 189); below it the row skips that blend.
        std::uint32_t* out = in.frame[y];
        auto blendRest = [&](int x, std::uint32_t p) {
            p = blendWeighted(p, pathColour, wPath[x]);
            p = blendWeighted(p, cGlint[x], wGlint[x]);
            p = blendWeighted(p, 0xFFBC8Cu, wWarm[x]);
            p = blendWeighted(p, cSpark[x], wSpark[x]);
            p = blendWeighted(p, cSlope1[x], wSlope1[x]);
            p = blendWeighted(p, 0xBADCE9u, wSlope2[x]);
            p = blendWeighted(p, crest, wSlope3[x]);
            return blendWeighted(p, 0xA0D4EBu, wCrest[x]);
        };
        if (d2 < 0.4f) {
            for (int x = 0; x < kCanvasWidth; ++x)
                cRef[x] = sky[refAt[x]];
            for (int x = 0; x < kCanvasWidth; ++x) {
                const std::uint32_t orig = out[x];
                const std::uint32_t p = blendRest(x, blendWeighted(orig, cRef[x], wRef[x]));
                out[x] = (orig & kSceneryMark) ? (orig & 0xFFFFFFu) : p;
            }
        } else {
            for (int x = 0; x < kCanvasWidth; ++x) {
                const std::uint32_t orig = out[x];
                const std::uint32_t p = blendRest(x, orig & 0xFFFFFFu);
                out[x] = (orig & kSceneryMark) ? (orig & 0xFFFFFFu) : p;
            }
        }
    }

}

void shadeBandGeneric(const ShadeInputs& in) { shadeBand(in); }

#if defined(__GNUC__) && defined(__x86_64__)
#define LAKE_SHADE_AVX2 1
__attribute__((target("avx2"))) void shadeBandAvx2(const ShadeInputs& in) { shadeBand(in); }

bool hasAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif
} // namespace

void Renderer::drawWaterSurface(const Snapshot& snapshot, float t, float light) {
    drawWaterSurfaceUsing(*this, snapshot, t, light, ShadingBuild::Best);
}

void drawWaterSurfaceUsing(Renderer& r, const Snapshot& snapshot, float t, float light, ShadingBuild build) {
    const int waterKey = r.waterKey;
    if (waterKey < 0 || waterKey >= kWaterCount)
        return; // no scenery has been painted, so there is no water to shade
    std::uint32_t (*frame)[kCanvasWidth] = r.frame;
    const std::int32_t* T = kWaterScenery[waterKey];
    ShadeInputs in;
    in.heights = snapshot.heights;
    in.sky = &r.background[0][0];
    in.frame = frame;
    in.t = t;
    in.L = 0.64f + 0.72f * light;
    in.lightX = static_cast<float>(T[SceneryColumn::LightX]);
    in.secondX = static_cast<float>(T[SceneryColumn::SecondLightX]);
    in.pathColour = static_cast<std::uint32_t>(T[SceneryColumn::LightColour]);
    in.glint1 = static_cast<std::uint32_t>(T[SceneryColumn::GlintColour]);
    in.glint2 = static_cast<std::uint32_t>(T[SceneryColumn::BrightColour]);
    in.crest = static_cast<std::uint32_t>(T[SceneryColumn::CrestColour]);
    (void)build;
#ifdef LAKE_SHADE_AVX2
    if (build == ShadingBuild::Best && hasAvx2())
        shadeBandAvx2(in);
    else
#endif
        shadeBandGeneric(in);

    // Glints: glint i shows while sinf(0.78 i + 0.57 t) > 0.84, as a streak of 1..7 pixels.
    for (std::uint32_t i = 0; i < 165; ++i) {
        const float q = std::sin(0.78f * static_cast<float>(i) + 0.57f * t);
        if (!(q > 0.84f))
            continue;
        const int row = kTop + static_cast<int>(hash32(i * kHashStepG + 0xF38719C1u) % 210u);
        const int col = static_cast<int>(hash32(i * kHashStepG + 0xA6827E11u) % 600u);
        const std::uint32_t c = blendColour(frame[row][col], 0x87D9FF, (q - 0.84f) * 2.7f);
        const int end = std::min(col + 1 + static_cast<int>(i % 7u), 600);
        for (int x = col; x < end; ++x)
            frame[row][x] = c;
    }
}

} // namespace lake
