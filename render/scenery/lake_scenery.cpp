// The still background of the LAKE water: an evening sky with stars, a low moon with two
// halos, cloud streaks, three mountain ranges, edge forests, a hill with a lighthouse and a
// lit house, shore lights and the base colour of the water band. It depends on nothing but
// constants, so it is the same picture in every run.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/scenery/lake_scenery.h"
#include "render/noise.h"
#include "render/renderer.h"
#include "render/scenery/pixel_runs.h"

namespace lake {

namespace {
constexpr float kPi = 3.14159274f;
// Seeds multiply the item or column index by G and the layer, streak or tier index by K, and the
// constant added to them separates the draws, so one index yields unrelated values for position,
// length and shape. The arithmetic is unsigned, so large products simply wrap.
constexpr std::uint32_t G = kHashStepG;
constexpr std::uint32_t K = kHashStepK;

// Branches of a pine of height th whose top row is `top`, in both the edge forest and the
// tall edge pines: tiers widen downward, every fourth one half as wide.
void pineBranches(Renderer& r, int x, int top, int th, std::uint32_t colour) {
    if (th < 4)
        return;
    // k counts rows down from the treetop, and starting at 2 and stopping at th - 2 leaves a bare
    // tip and foot. The caller draws the trunk; this adds only the tiers across it.
    for (int k = 2; k <= th - 2; ++k) {
        const std::uint32_t seed = static_cast<std::uint32_t>(k) * K + static_cast<std::uint32_t>(x) * G + 0x3039u;
        // The half-width grows with k: for noise between 0 and 1, tier 40 gets 3 to 9 columns each
        // side, while tiers 2 to 4 truncate to 0 and add just the trunk pixel.
        int hw = static_cast<int>(static_cast<float>(k) * (0.15f * noise16(seed) + 0.09f));
        if (k % 4 == 0)
            hw /= 2;
        setRow(r, top + k, x - hw, x + hw, colour);
    }
}

// Overwrites rows 28 to 104 completely, so it has to run before anything else is drawn there.
void paintSky(Renderer& r) {
    for (int y = 28; y <= 104; ++y)
        for (int x = 0; x < kCanvasWidth; ++x)
            r.frame[y][x] = lakeSkyColour(x, y);
}

void paintStars(Renderer& r) {
    for (std::uint32_t i = 0; i < 260; ++i) {
        const std::uint32_t s = i * G;
        const int x = static_cast<int>(hash32(s + 0x3039u) % 600u);
        const int o = static_cast<int>(hash32(s + 0xBE710D6Au) % 53u);
        const int y = 28 + o;
        const float g = (1.0f - 0.009f * static_cast<float>(o)) * noise16(s + 0x11B23456u);
        r.blendPixel(x, y, 0xE0F3FF, g);
        // The fade with height limits the crosses: with noise of at most 1, offset 10 can still
        // reach 0.91 but offset 11 only 0.901, so crosses stay in rows 28 to 38.
        if (g > 0.905f) { // only the brightest, high in the sky, get a cross
            setRow(r, y, std::max(x - 1, 0), std::min(x, 598) + 1, 0xC0ADF0);
            setColumn(r, x, y - 2, y + 2, 0xC0ADF0);
            // The arms have just overwritten the centre, so it is set last.
            r.frame[y][x] = 0xFFFFFF;
        }
    }
}

// Each disc is smaller and sits higher than the one before, with all three sharing the top row 51
// (68 - 17, 67 - 16, 65 - 14). The darker colours therefore show as crescents along the lower
// edge.
void paintMoon(Renderer& r) {
    r.blendGlowEllipse(368, 76, 108, 66, 0xFF8784, 0.44f);
    r.blendGlowEllipse(368, 68, 42, 38, 0xFFB48A, 0.58f);
    r.fillCircle(368, 68, 17, 0xFFC48C);
    r.fillCircle(368, 67, 16, 0xFFE6AF);
    r.fillCircle(368, 65, 14, 0xFFF4CE);
}

void paintCloudStreaks(Renderer& r) {
    for (std::uint32_t i = 0; i < 25; ++i) {
        const std::uint32_t s = i * G;
        const int x0 = static_cast<int>(hash32(s + 0xE811A0E0u) % 600u);
        const int o = static_cast<int>(hash32(s + 0x7CE1EA9Bu) % 41u);
        const int n = static_cast<int>(hash32(s + 0xD0231187u) % 67u) + 12;
        const int yb = 56 + o;
        // Streaks low in the sky are warmer.
        const std::uint32_t c = mixColour(0x75518F, 0xFFAB8C, std::min(1.0f, static_cast<float>(o) / 39.0f));
        const std::uint32_t seed = i * K + 0x3039u;
        for (int j = 0; j < n; ++j) {
            const float fj = static_cast<float>(j);
            // The sine tapers the streak toward both ends. A thickness of 0 still paints row yb,
            // so the streak has no gaps.
            const int th = static_cast<int>(valueNoise(seed, fj / 13.0f) * 4.0f *
                                            std::sin(kPi * fj / static_cast<float>(n)));
            if (th < 0 || x0 + j > 599)
                continue;
            for (int y = yb - th; y <= yb; ++y)
                if (y >= 0 && y < kCanvasHeight)
                    r.frame[y][x0 + j] = blendWeighted(r.frame[y][x0 + j], c, 181);
        }
        // An opaque underline two rows below the right half, cut at the canvas edge. For n = 13,
        // half is 6 and it covers x0 + 6 to x0 + 11.
        const int half = n / 2;
        if (x0 + half <= 599)
            setRow(r, yb + 2, x0 + half, std::min(x0 + 2 * half, 600) - 1, c);
    }
}

void paintMountains(Renderer& r) {
    // Far to near, so each range covers the foot of the one behind it.
    for (std::uint32_t L = 0; L < 3; ++L) {
        const std::uint32_t layer = L * K;
        const float fl = static_cast<float>(L);
        for (int x = 0; x < kCanvasWidth; ++x) {
            const float fx = static_cast<float>(x);
            const float slow = valueNoise(layer + 0x8E93EEB8u, fx / 46.0f);
            const float mid = valueNoise(layer + 0xB1F7F6F2u, fx / 17.0f);
            const float fine = valueNoise(layer + 0x3039u, fx / 5.0f);
            const float w = noise16(layer + 0x3039u + static_cast<std::uint32_t>(x) * G);
            const float total = slow + 0.35f * mid + 0.16f * fine + 0.07f * w;
            // The ranges dip to 0.48 of their height under the moon (column 368).
            const float d = static_cast<float>(std::abs(x - 368));
            // Nearer ranges are lower. With total = 1, range 0 is 31 rows high from 139 columns
            // away from the moon outward and 15 right under it; range 2 is 13 and 6.
            const int h = static_cast<int>(((31.0f - 6.0f * fl) * total + 9.0f) *
                                           (0.52f * std::min(1.0f, d / 139.0f) + 0.48f) * (0.79f - 0.15f * fl));
            for (int k = 1; k <= h; ++k) {
                const int y = 105 - k;
                if (y >= 0 && y < kCanvasHeight)
                    r.frame[y][x] = mixColour(kLakeRangeFoot[L], kLakeRangeTop[L],
                                              std::min(1.0f, static_cast<float>(k) / static_cast<float>(h)));
            }
            if (L == 0 && noise16(static_cast<std::uint32_t>(x) * G + 0x8E93EEB8u) > 0.53f)
                r.putPixel(x, 105 - h, 0xDA7892); // about half of the far crest catches the light
        }
    }
}

void paintEdgeForest(Renderer& r) {
    constexpr std::uint32_t kForest = 0x101A3C;
    for (int x = 0; x < kCanvasWidth; ++x) {
        // Distance to the nearer side, which drives the fall-off: full height at the edge, nothing
        // at 176 columns.
        const int dx = std::min(x, 600 - x);
        if (dx > 176)
            continue;
        const float fx = static_cast<float>(x);
        const std::uint32_t xg = static_cast<std::uint32_t>(x) * G;
        const float fall = clamp01(1.0f - static_cast<float>(dx) / 176.0f);
        const float n = valueNoise(0x1C240FA0u, fx / 30.0f);
        // One hash serves twice: its low 16 bits vary the forest height, and its remainder by 3
        // picks the columns that carry a pine.
        const std::uint32_t W = hash32(xg + 0x3039u);
        const float w = static_cast<float>(W & 0xFFFFu) / 65535.0f;
        const int h = static_cast<int>((2.0f * w + 14.0f * n + 4.0f) * fall);
        if (h > 0)
            setColumn(r, x, 105 - h, 104, kForest);
        if (W % 3u != 0u)
            continue;
        // A pine on the forest.
        const int th = static_cast<int>((21.0f * noise16(xg + 0xE1D515A4u) + 4.0f) * fall);
        // The pine stands on the forest's top. At column 88 fall is 0.5; with all noise at 0.5, h
        // is 6 and th is 7, so the trunk fills rows 92 to 98 above forest rows 99 to 104.
        const int top = 105 - h - th;
        setColumn(r, x, top, std::min(105 - h, 418) - 1, kForest);
        pineBranches(r, x, top, th, kForest);
    }
}

void paintShoreHill(Renderer& r) {
    for (int x = 22; x <= 145; ++x) {
        // Half a sine wave over 124 columns: it starts at 0 at column 22 and peaks at column 84
        // with 9 rows, plus the noise.
        const int hh = static_cast<int>(9.0f * std::sin(static_cast<float>(x - 22) * kPi / 124.0f) +
                                        2.0f * noise16(static_cast<std::uint32_t>(x) * G + 0x3039u));
        if (hh > 0)
            setColumn(r, x, 105 - hh, 104, 0x0B1431);
    }
}

void paintLighthouse(Renderer& r) {
    for (int y = 0; y <= 21; ++y) {
        const int row = 74 + y;
        const int m = y / 9; // the tower widens by one column each side every 9 rows
        setRow(r, row, 83 - m, 89 + m, 0x171632);
        const bool red = y % 10 < 4;
        const std::uint32_t stripe = red ? 0xBB5468 : 0xFFBB95;
        setRow(r, row, 86, 88, stripe);
        // The stripe grows to the right as the tower widens, always leaving one dark column as the
        // right outline.
        if (y >= 9)
            r.frame[row][89] = stripe;
        if (y >= 18)
            r.frame[row][90] = stripe;
        r.frame[row][85] = red ? 0x73335A : 0x9B7185;
    }
    // Row 74 is also the tower's first row, so the gallery must be drawn after the tower.
    setRow(r, 73, 80, 92, 0x181636); // gallery
    setRow(r, 74, 80, 92, 0x181636);
    for (int row = 68; row <= 72; ++row) { // lantern room
        r.frame[row][82] = 0x161636;
        setRow(r, row, 83, 85, 0xFFCB76);
        r.frame[row][86] = 0xFFFFBF;
        setRow(r, row, 87, 89, 0xFFCB76);
        r.frame[row][90] = 0x161636;
    }
    for (int k = 0; k <= 4; ++k) // roof, rows 63..67
        setRow(r, 63 + k, 85 - k, 87 + k, 0x19142F);
    setColumn(r, 86, 59, 62, 0x1D1834); // spire
    r.blendGlowEllipse(86, 70, 17, 12, 0xFFAB55, 0.37f);
}

void paintHouse(Renderer& r) {
    for (int row = 89; row <= 96; ++row)
        setRow(r, row, 94, 106, 0x171937);
    // The last roof row, 89, replaces the top wall row and overhangs the walls by two columns on
    // each side.
    for (int k = 0; k <= 4; ++k) // roof, rows 85..89
        setRow(r, 85 + k, 96 - k, 104 + k, 0x3E2349);
    for (int row = 91; row <= 93; ++row) {
        setRow(r, row, 96, 97, 0xFFB567);
        setRow(r, row, 101, 102, 0xFFB567);
        setRow(r, row, 104, 105, 0xFFB567);
    }
}

void paintEdgeTreesAndShoreLights(Renderer& r) {
    constexpr std::uint32_t kPine = 0x090F25;
    for (int x = 0; x < kCanvasWidth; ++x) {
        const int dx = std::min(x, 600 - x);
        const std::uint32_t xg = static_cast<std::uint32_t>(x) * G;
        if (dx <= 47) {
            if (x % 3 != 0)
                continue;
            // At most 47 columns from the edge, the factor stays above 0. At dx = 26 it is 0.5, so
            // noise 0.5 gives 26 rows.
            const int h = static_cast<int>((1.0f - static_cast<float>(dx) / 52.0f) *
                                           (21.0f * noise16(xg + 0x3039u) + 43.0f));
            if (h > 0)
                setColumn(r, x, 105 - h, 104, kPine);
            pineBranches(r, x, 105 - h, h, kPine);
        } else if (dx >= 149) {
            if (noise16(xg + 0x4D04CBE9u) > 0.956f)
                r.frame[103][x] = 0xFFBC8C; // a distant light on the far shore
        }
    }
}

void paintWaterBand(Renderer& r) {
    for (int row = 105; row <= 314; ++row) {
        const float f = static_cast<float>(row - 105) / 210.0f;
        // Both gradients have the same colour at f = 0.3 (row 168), so no seam shows there.
        const std::uint32_t base = f < 0.3f ? mixColour(0x694E91, 0x213766, f / 0.3f)
                                            : mixColour(0x213766, 0x070F28, (f - 0.3f) / 0.7f);
        for (int x = 0; x < kCanvasWidth; ++x) {
            const float a = static_cast<float>(x - 367) / 600.0f;
            const float e = static_cast<float>(std::abs(x - 300)) / 300.0f;
            // The phase mixes column and row, so the ripple bands slant: the crest at column 367
            // on row 105 moves left by about 1.6 columns per row.
            const float rp = (0.5f * std::cos(11.0f * a + 6.0f * f) + 0.5f) * 0.27f;
            std::uint32_t colour = mixColour(base, 0x136079, rp);
            // Darkening comes after the ripple tint so that the tint dims toward the sides too.
            colour = mixColour(colour, 0x080E27, std::min(1.0f, e) * 0.32f);
            r.frame[row][x] = colour;
        }
    }
}
} // namespace

std::uint32_t lakeSkyColour(int x, int y) {
    const float d = static_cast<float>(kSkyDither[y & 1][x & 1]);
    const float t = (0.009f * d + static_cast<float>(y - 28) / 77.0f) * 34.0f;
    // Flooring makes the flat bands, and the dither term shifts t before it, so neighbouring
    // pixels change band on different rows. Undithered, row 66 gives t = 16.8 and q = 16/34.
    const float q = std::floor(t) / 34.0f;
    if (q < 0.5f)
        return mixColour(0x101334, 0x503B89, 2.0f * q);
    if (q < 0.79f)
        return mixColour(0x503B89, 0xE5799E, (q - 0.5f) / 0.29f);
    return mixColour(0xE5799E, 0xFFBE87, (q - 0.79f) / 0.21f);
}

// Painted back to front, since most steps overwrite what is below them. The water comes last and
// replaces any moon glow that reached rows 105 to 314.
void Renderer::paintLakeScenery() {
    paintSky(*this);
    paintStars(*this);
    paintMoon(*this);
    paintCloudStreaks(*this);
    paintMountains(*this);
    paintEdgeForest(*this);
    paintShoreHill(*this);
    paintLighthouse(*this);
    paintHouse(*this);
    paintEdgeTreesAndShoreLights(*this);
    paintWaterBand(*this);
}

} // namespace lake
