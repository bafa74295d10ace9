// The horizons of MIST, DEEP SEA, SURF and LAGOON, painted last in their scenery (ICE has
// its own file). Hills, foam, the beach reflection and the glints that reach into the water
// band are marked, so the water shading leaves them as they are.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/noise.h"
#include "render/renderer.h"
#include "render/scenery/horizons.h"
#include "render/scenery/pixel_runs.h"

namespace lake {

namespace {
constexpr std::uint32_t G = kHashStepG;
constexpr std::uint32_t K = kHashStepK;
constexpr float kPi = 3.14159274f;

inline std::uint32_t u32(int v) { return static_cast<std::uint32_t>(v); }
inline float fl(int v) { return static_cast<float>(v); }

void paintHills(Renderer& r, const HillSpec* hills, int count) {
    for (int i = 0; i < count; ++i) {
        const HillSpec& h = hills[i];
        r.paintHill(h.cx, h.base, h.halfWidth, h.height, h.arch, h.dark, h.light);
    }
}

// A marked run of row y from column x up to but excluding min(x + len, 600).
void setMarkedRun(Renderer& r, int y, int x, int len, std::uint32_t colour) {
    setRow(r, y, x, std::min(x + len, kCanvasWidth) - 1, colour | kSceneryMark);
}

} // namespace

void paintMistRidge(Renderer& r, int L) {
    const std::uint32_t colour = kMistRidgeColours[L];
    const std::uint32_t LK = u32(L) * K;
    const float reach = fl(535 - 106 * L);
    const int lift = 6 * (2 - L); // rows every column of the ridge gets, whatever its height
    for (int x = 0; x < kCanvasWidth; ++x) {
        // Ridge 1 rises toward the right edge, the others toward the left.
        const int dist = L == 1 ? 600 - x : x;
        const float fall = clamp01(1.0f - fl(dist) / reach);
        const int h = static_cast<int>((21.0f * valueNoise(LK + 0x513A1BF7u, fl(x) / 67.0f) + 18.0f) * fall);
        if (lift + h > 0)
            setColumn(r, x, 105 - lift - h, 104, colour);
        const std::uint32_t seed = u32(x) * G + LK + 0x3039u;
        if ((hash32(seed) & 3u) == 0u)
            r.paintSpruce(x - 2, 107 - lift - h, static_cast<int>((11.0f * noise16(seed) + 4.0f) * fall), colour, false);
    }
}

void paintMistFog(Renderer& r, int L) {
    // The fog thickens downward, so each ridge fades into the one in front of it.
    const std::uint32_t fog = L == 2 ? 0xA9BBC0u : 0xF0CED0u;
    const std::uint32_t LK = u32(L) * K;
    for (int x = 0; x < kCanvasWidth; ++x) {
        const float n = 9.0f * valueNoise(LK + 0x9905CA02u, fl(x) / 72.0f);
        for (int y = 64; y <= 104; ++y) {
            const float a = 0.072f * (n + fl(y - 81 - 7 * L));
            r.frame[y][x] = blendColour(r.frame[y][x], fog, 0.84f * clamp01(a));
        }
    }
}

namespace {
void paintMistStreaks(Renderer& r) {
    for (int i = 0; i <= 54; ++i) {
        const std::uint32_t s = u32(i) * G;
        const int x0 = static_cast<int>(hash32(s + 0x05391DDEu) % 645u) - 45;
        const int y = 83 + static_cast<int>(hash32(s + 0xDB988A68u) % 21u);
        const int n = static_cast<int>(hash32(s + 0xC9E6864Bu) % 126u) + 27;
        for (int j = 0; j < n; ++j) {
            const int x = x0 + j;
            if (x >= 0 && x < kCanvasWidth)
                r.frame[y][x] = blendColour(r.frame[y][x], 0xFEDCCD, 0.4f * std::sin(kPi * fl(j) / fl(n)));
        }
    }
}

void paintMistPier(Renderer& r) {
    auto block = [&r](int c0, int c1, int r0, int r1, std::uint32_t colour) {
        for (int y = r0; y <= r1; ++y)
            setRow(r, y, c0, c1, colour);
    };
    block(0, 165, 101, 104, 0x1A2539); // deck
    block(0, 165, 100, 100, 0xC0A49A); // its lit edge
    for (int c : {91, 113, 142, 163})
        block(c, c + 2, 96, 104, 0x172539); // posts
    block(141, 142, 83, 100, 0x20273A);     // lamp post
    constexpr std::uint32_t kFrame = 0x20273A;
    block(141, 150, 82, 82, kFrame);
    block(148, 148, 83, 85, kFrame);
    block(146, 150, 86, 86, kFrame);
    block(146, 146, 87, 90, kFrame);
    block(150, 150, 87, 90, kFrame);
    block(146, 150, 91, 91, kFrame);
    block(147, 149, 87, 90, 0xFFEDB5); // lantern light
    r.blendGlowEllipse(148, 89, 16, 16, 0xFFC97E, 0.51f);
}

void paintMistCattails(Renderer& r) {
    for (int x = 560; x <= 599; ++x) {
        const int L = static_cast<int>(hash32(u32(x) * G + 0x3039u) % 14u);
        r.drawLine(x, 105, x + 4, 105 - L, 0x102537); // a stem leaning right
        if (x % 3 == 0)
            for (int y = 102 - L; y <= 105 - L; ++y)
                setRow(r, y, x + 4, std::min(x, 594) + 5, 0x18283A);
    }
}

} // namespace

void paintSurfFoam(Renderer& r) {
    for (int m = 0; m <= 137; ++m) {
        const std::uint32_t s = u32(m) * G;
        const int x = static_cast<int>(hash32(s + 0x8E93EEB8u) % 600u);
        if (x >= 151 && x <= 350)
            continue; // no foam under the sun
        const int y = 105 + static_cast<int>(hash32(s + 0x23643873u) % 7u);
        const int len = static_cast<int>(hash32(s + 0x5EB6D006u) % 14u);
        if (len > 0)
            setMarkedRun(r, y, x, len, m % 3 == 0 ? 0x9B90AFu : 0xFFBE94u);
        if (x > 96 && x < 531)
            continue;
        // Spray over the rocks at the edges.
        for (int i = 0; i <= 6; ++i) {
            const int d = static_cast<int>(11.0f * noise16(u32(x) * K + 0x3039u + u32(i) * G));
            const int row = y - d;
            if (x + i < kCanvasWidth && row >= 28 && row <= 314) {
                std::uint32_t& p = r.frame[row][x + i];
                // A drop that lands on foam or rock keeps its mark, so it stays unshaded too.
                p = blendColour(p, 0xFFDCC2, std::min(1.0f, 0.91f * noise16(0x3039u + s + u32(i) * K))) | (p & kSceneryMark);
            }
        }
    }
}

namespace {

void paintLagoonIslands(Renderer& r) {
    for (int x = 0; x < kCanvasWidth; ++x) {
        const float fx = fl(x);
        const float f = clamp01(1.0f - fl(std::abs(x - 181)) / 137.0f);
        const int h = static_cast<int>(
            (21.0f * (0.19f * valueNoise(0x11B23456u, 0.15f * fx) + valueNoise(0xE811A0E0u, 0.033f * fx)) + 31.0f) * f);
        for (int k = 0; k < h; ++k)
            r.putPixel(x, 104 - k, mixColour(0x5B498A, 0x3F3370, std::min(1.0f, fl(k) / fl(h))));
    }
    for (int x = 0; x < kCanvasWidth; ++x) {
        const float fx = fl(x);
        const float f = clamp01(1.0f - fl(std::abs(x - 455)) / 104.0f);
        const int h = static_cast<int>(
            (21.0f * (0.19f * valueNoise(0x11B23456u, 0.15f * fx) + valueNoise(0x7CE1EA9Bu, 0.033f * fx)) + 31.0f) * f *
            0.79f);
        for (int k = 0; k < h; ++k)
            r.putPixel(x, 104 - k, mixColour(0x275674, 0x231E55, std::min(1.0f, fl(k) / fl(h))));
    }
}

} // namespace

void paintLagoonShore(Renderer& r) {
    for (int x = 0; x < kCanvasWidth; ++x) {
        const float fx = fl(x);
        const int dx = std::min(x, 600 - x);
        const float fall = clamp01(1.0f - fl(dx) / 202.0f);
        const int h = static_cast<int>(
            (4.0f * noise16(u32(x) * G + 0x3039u) + 20.0f * valueNoise(0xF7BC69CFu, fx / 28.0f) + 10.0f) * fall);
        if (h > 0)
            setColumn(r, x, 105 - h, 104, 0x112940);
        // The lit beach and its reflection, at least row 105.
        const int lv = static_cast<int>(5.0f * fall + 2.0f * valueNoise(0xE70E0349u, fx / 17.0f));
        if (lv > 0) {
            setColumn(r, x, 105 - lv, 104, 0xFFBC8C);
            const int rr = static_cast<int>(6.0f * fall * valueNoise(0xE60A65B2u, fx / 42.0f));
            setColumn(r, x, 105, std::min(105 + rr, 417), 0xE79C89 | kSceneryMark);
        }
    }
}

void paintLagoonGlints(Renderer& r) {
    for (int i = 0; i <= 48; ++i) {
        const std::uint32_t s = u32(i) * G;
        const int x = static_cast<int>(hash32(s + 0x523DB98Eu) % 600u);
        if (x >= 191 && x <= 409)
            continue;
        const int y = 105 + static_cast<int>(hash32(s + 0xA6827E11u) % 6u);
        const int len = static_cast<int>(hash32(s + 0x8E93EEB8u) % 13u) + 2;
        setMarkedRun(r, y, x, len, 0xFFDBAC);
    }
}

void Renderer::paintMistHorizon() {
    for (int L = 0; L < 3; ++L) {
        paintMistRidge(*this, L);
        paintMistFog(*this, L);
    }
    paintMistStreaks(*this);
    for (int X : kMistTreeColumns) { // tall spruces at both edges, each with a smaller one beside it
        const int th = static_cast<int>(35.0f * noise16(u32(X) * G + 0x22609ADCu) + 11.0f);
        paintSpruce(X, 105, th, 0x193043, false);
        paintSpruce(X + 9, 105, static_cast<int>(0.64f * fl(th)), 0x1E3747, false);
    }
    paintMistPier(*this);
    paintMistCattails(*this);
}

void Renderer::paintDeepSeaHorizon() {
    paintHills(*this, kDeepSeaHills, 4);
    // Shore bands over the whole width, over the feet of the hills.
    constexpr std::uint32_t kBands[4] = {0x19265D, 0x1E2A61, 0x232E65, 0x283269};
    for (int i = 0; i < 4; ++i)
        setRow(*this, 101 + i, 0, kCanvasWidth - 1, kBands[i]);
}

void Renderer::paintSurfHorizon() {
    paintHills(*this, kSurfHills, 6);
    paintSurfFoam(*this);
}

void Renderer::paintLagoonHorizon() {
    paintLagoonIslands(*this);
    paintLagoonShore(*this);
    for (const PalmSpec& p : kLagoonPalms)
        paintPalm(p.x, p.base, p.height, p.dir, p.colour);
    paintLagoonGlints(*this);
}

} // namespace lake
