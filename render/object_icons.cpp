// Object icons: painted at an anchor (the shelf, the guide, the icon cache), or taken from
// the cache and scaled by depth for an object standing on the lake.
#include <algorithm>
#include <cmath>

#include "render/icon_maps.h"
#include "render/renderer.h"

namespace lake {

namespace {
// The last canvas row that drawObjectOnWater may write. Icon rows that would land below it are
// skipped, so an object near the lower edge is cut off there.
constexpr int kWaterBottom = 314;

// Returns null for Wave and Path, which paintObjectIcon draws by formula, and for unknown kinds.
// The unlit flag matters for Fx alone.
const IconMap* fixedMap(int kind, bool unlit) {
    switch (kind) {
    case IconKind::Bass: return &kIconBass;
    case IconKind::Glass: return &kIconGlass;
    case IconKind::Core: return &kIconCore;
    case IconKind::Pulse: return &kIconPulse;
    case IconKind::Echo: return &kIconEcho;
    case IconKind::Fx: return unlit ? &kIconFxUnlit : &kIconFxLit;
    case IconKind::Radio: return &kIconRadio;
    default: return nullptr;
    }
}

// Eases from 0 to 1 while d runs from -0.05 to 0.05, passing 0.5 at d = 0.
float smoothStepAt(float d) {
    const float s = clamp01(10.0f * d + 0.5f);
    return s * s * (3.0f - 2.0f * s);
}
} // namespace

// Gives three plateaus, 0.88, 1.00 and 1.12, joined by short eased steps around v = 1/3 and v =
// 2/3. At v = 0.5 the first step is complete and the second has not begun, so the scale is 1.00.
float depthScale(float v) {
    return 0.88f + 0.12f * (smoothStepAt(v - 1.0f / 3.0f) + smoothStepAt(v - 2.0f / 3.0f));
}

void Renderer::paintObjectIcon(int kind, int x, int y, float phase, bool unlit) {
    if (kind < 0 || kind > 8)
        return;
    if (kind == IconKind::Wave) {
        static constexpr std::uint32_t kStroke[3] = {0x64FFE1, 0x3FC9DA, 0x5280CD};
        static constexpr float kOffset[3] = {0.0f, 0.4f, 0.8f};
        for (int k = 0; k < 3; ++k)
            for (int i = -10; i <= 10; ++i) {
                const float s = std::sin(0.46f * static_cast<float>(i) + 2.0f * phase + kOffset[k]);
                putPixel(x + i, y + 1 + 4 * k + static_cast<int>(std::round(1.25f * s)), kStroke[k]);
            }
        return;
    }
    if (kind == IconKind::Path) {
        static constexpr int kDots[10][2] = {{-10, 4}, {-8, 2}, {-6, 0}, {-4, 0}, {-2, 1},
                                             {0, 4},   {2, 7},  {4, 8},  {6, 8},  {8, 6}};
        for (const auto& d : kDots)
            putPixel(x + d[0], y + d[1], 0x92CABF);
        // The marker swings at most 10 pixels to either side of x. Its height comes from the
        // truncated offset a, not from the dots, so it follows its own curve near them.
        const int a = static_cast<int>(10.0f * std::sin(phase));
        const int cx = x + a;
        const int cy = y + 4 + static_cast<int>(5.0f * std::sin(0.33f * static_cast<float>(a)));
        static constexpr int kHalf[5] = {0, 1, 2, 1, 0};
        for (int r = 0; r < 5; ++r)
            fillRect(cx - kHalf[r], cy - 2 + r, 2 * kHalf[r] + 1, 1, 0x64FFE1);
        return;
    }
    // The glow has to be blended before the map is painted, because the icon's pixels are then
    // written over it.
    if (kind == IconKind::Fx && !unlit && y >= 105 && y <= 309)
        blendGlowEllipse(x, y - 1, 19, 17, 0xFFAD56, 0.29f); // the flame lights the water
    const IconMap* map = fixedMap(kind, unlit);
    if (!map)
        return;
    for (int r = 0; r < map->rowCount; ++r) {
        const char* row = map->rows[r];
        // A dot is transparent, and a letter indexes the palette from 'a'. Map column 14 lands on
        // x, and firstRow shifts maps whose rows begin further down the icon.
        for (int c = 0; c < kIconWidth; ++c)
            if (row[c] != '.')
                putPixel(x - 14 + c, y - 4 + map->firstRow + r, map->palette[row[c] - 'a']);
    }
}

void Renderer::drawObjectOnWater(int kind, int x, int y, float v, float t, bool alt) {
    // Wave and Path are painted straight onto the canvas without depth scaling. Out-of-range kinds
    // leave here too, before they could index icons; paintObjectIcon ignores them.
    if (kind == IconKind::Wave || kind == IconKind::Path || kind < 0 || kind > 8) {
        paintObjectIcon(kind, x, y - 11, t, false);
        return;
    }
    const int slot = (kind == IconKind::Fx && alt) ? kUnlitCandleSlot : kind;
    const std::uint32_t(&icon)[kIconHeight][kIconWidth] = icons[slot];
    // Two neighbouring scales, cross-faded: a sample of map point (i / scale, j / scale)
    // around map point (14, 14), which lands on canvas (x, y - 1).
    const float g = depthScale(v);
    // The pair of scales encloses g, and w says how far g lies between them. For g = 0.94 the pair
    // is 0.88 and 1.0, and w is about 128 of 256.
    const float h = g < 1.0f ? 0.88f : 1.0f;
    const float l = g < 1.0f ? 1.0f : 1.12f;
    const std::uint32_t w = static_cast<std::uint32_t>(256.0f * clamp01((g - h) / 0.12f));
    int colH[29], colL[29];
    for (int j = -14; j <= 14; ++j) {
        // The column lookup does not depend on the row, so it is worked out once. At scale 0.88, j
        // = -14 gives -16 + 14 = -2, outside the icon, which sample reports as transparent.
        colH[j + 14] = static_cast<int>(std::round(static_cast<float>(j) / h)) + 14;
        colL[j + 14] = static_cast<int>(std::round(static_cast<float>(j) / l)) + 14;
    }
    auto sample = [&](int r, int c) -> std::uint32_t {
        return (r >= 0 && r < kIconHeight && c >= 0 && c < kIconWidth) ? icon[r][c] : 0u;
    };
    for (int i = -15; i <= 2; ++i) {
        // The sum is taken in 64 bits, so an extreme y cannot overflow before the range check
        // rejects the row.
        const long long row = static_cast<long long>(y) - 1 + i;
        if (row < 0 || row > kWaterBottom)
            continue;
        const int rowH = static_cast<int>(std::round(static_cast<float>(i) / h)) + 14;
        const int rowL = static_cast<int>(std::round(static_cast<float>(i) / l)) + 14;
        std::uint32_t* dst = frame[row];
        for (int j = -14; j <= 14; ++j) {
            const long long col = static_cast<long long>(x) + j;
            if (col < 0 || col >= kCanvasWidth)
                continue;
            std::uint32_t a = sample(rowH, colH[j + 14]);
            std::uint32_t b = sample(rowL, colL[j + 14]);
            // Zero means transparent in the cached icon. Where both scales are empty, the water
            // pixel stays untouched.
            if (a == 0 && b == 0)
                continue;
            // A transparent sample lets the water show through the fade.
            if (a == 0) a = dst[col];
            if (b == 0) b = dst[col];
            dst[col] = blendWeighted(a, b, w);
        }
    }
}

} // namespace lake
