// The candle's light: halo and reflection against their formulas evaluated here, over a
// rippled field, and when there is none (bypass, Mix at 0, an anchor at the band's foot).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/params.h"
#include "render/renderer.h"
#include "tests/render/lively_snapshot.h"

namespace lake {
namespace {

// Sets up a candle from effect parameters and a rippled height field, lets the renderer draw its
// light, and compares the frame with a halo and a reflection painted from formulas here. Both
// references share the depth scale and the colour, and the reflection also reads slopes from the
// snapshot's heights. The halo has to be painted before the reflection, because they overlap and
// blending depends on order. The last test covers the conditions under which all of the light, or
// just the reflection, is absent.
constexpr std::uint32_t kBackdrop = 0x102030;

struct Candle {
    std::unique_ptr<Params> eff = std::make_unique<Params>();
    std::unique_ptr<Snapshot> snapshot = std::make_unique<Snapshot>();
    Candle(float u, float v, float glow) {
        // Zeroing first leaves FxBypass at 0, so the candle is on unless a test changes it. The
        // values set below must come after this.
        std::memset(eff->values, 0, sizeof(eff->values));
        (*eff)[ParamId::FxOn] = 1.0f;
        (*eff)[ParamId::FxDrive] = u;
        (*eff)[ParamId::FxY] = v;
        (*eff)[ParamId::FxMix] = 0.7f;
        (*eff)[ParamId::FxColor] = 0.35f;
        test::fillLivelySnapshot(*snapshot, 1.3f);
        // Set after the fill, so that the glow asked for by the test is the one that stands.
        snapshot->candleGlow = glow;
    }
};

std::unique_ptr<Renderer> canvas() {
    auto r = std::make_unique<Renderer>();
    for (auto& row : r->frame)
        for (auto& p : row)
            p = kBackdrop;
    return r;
}

bool sameFrame(const Renderer& a, const Renderer& b) { return std::memcmp(a.frame, b.frame, sizeof(a.frame)) == 0; }

// Gives three sizes with soft steps between them: 0.88 at v = 0.2, 1.0 at v = 0.5 and 1.12 at v =
// 0.8. Each step is 0.1 wide, centred on v = 1/3 and v = 2/3.
float depth(float v) { // the depth scale of objects, S(d) = s^2 (3 - 2 s), s = clamp01(10 d + 0.5)
    auto S = [](float d) {
        const float s = clamp01(10.0f * d + 0.5f);
        return s * s * (3.0f - 2.0f * s);
    };
    return 0.88f + 0.12f * (S(v - 1.0f / 3.0f) + S(v - 2.0f / 3.0f));
}

std::uint32_t candleColour(float fxColor) {
    // Truncated to a weight of 0 to 256, where 256 gives the second colour exactly.
    const auto w = static_cast<std::uint32_t>(256.0f * clamp01(fxColor));
    return blendWeighted(0xFF9F58, 0xFFEFBF, w);
}

void referenceHalo(Renderer& r, const Params& eff, float f, int x, int y, float t) {
    const float g = depth(eff[ParamId::FxY]);
    // Even at f = 0 there is a halo, with radii 14 and 12 times g. For f = 1 and g = 0.88 the
    // radii are 23 and 18 (23.76 and 18.48 truncated) and the centre lies 8 rows above the anchor.
    r.blendGlowEllipse(x, y - static_cast<int>(10.0f * g), static_cast<int>((13.0f * f + 14.0f) * g),
                       static_cast<int>((9.0f * f + 12.0f) * g), candleColour(eff[ParamId::FxColor]),
                       (0.95f + 0.05f * std::sin(3.1f * t)) * (0.21f + 0.52f * f));
}

void referenceReflection(Renderer& r, const Params& eff, const Snapshot& s, int x, int y, float t) {
    const float f = s.candleGlow, u = eff[ParamId::FxDrive], g = depth(eff[ParamId::FxY]);
    const std::uint32_t colour = candleColour(eff[ParamId::FxColor]);
    // Length in rows, growing with the glow: f = 0.5 and g = 1.12 give 28 x 1.12 = 31.36, so 31.
    const int n = static_cast<int>((38.0f * f + 9.0f) * g);
    if (y >= 314 || n <= 0)
        return;
    for (int j = 1; j <= n && y + j <= 314; ++j) {
        const int row = y + j;
        const float B = clamp01(static_cast<float>(row - 114) / 189.0f);
        // Maps the canvas row to a row of the height field: B = 0 gives 8 and B = 1 gives 135.
        // With the column below, which stays within 8 to 215, this leaves room for the neighbours
        // read at plus and minus one.
        const int cr = static_cast<int>((1.4f - 0.4f * B) * 127.0f * B + 8.0f);
        const int cc = static_cast<int>((u - 0.5f) * 207.0f * (1.0f - 0.29f * B) + 111.5f);
        const float vs = s.heights[cr + 1][cc] - s.heights[cr - 1][cc];
        const float hs = s.heights[cr][cc + 1] - s.heights[cr][cc - 1];
        // Fades the reflection linearly with distance; at j = n it is 0, so the last row leaves
        // the frame as it was.
        const float e = 1.0f - static_cast<float>(j) / static_cast<float>(n);
        const float s0 = 0.5f + 0.5f * std::sin(17.0f * vs + 2.46f * static_cast<float>(j) + 1.6f * t);
        // Half-width of the bright core. It cannot be negative, as s0 is 0 to 1, so even k = 0
        // paints three pixels, at shares 0.5, 1 and 0.5 of I.
        const int k = static_cast<int>((s0 + 0.25f) * (3.0f * f + 2.0f) * g * e);
        const float I = clamp01(s0 + 0.1f + 5.0f * vs) * e * (0.83f * f + 0.11f);
        // Moves the row sideways by a slow wave of up to 2 pixels plus the horizontal slope. The
        // slope's part is limited to 6 either way, so a steep ripple cannot tear the reflection
        // apart.
        const int sh = static_cast<int>(2.0f * std::sin(1.13f * static_cast<float>(j) + 0.9f * t) +
                                        std::min(6.0f, std::max(-6.0f, 37.0f * hs)));
        for (int c = -(k + 1); c <= k + 1; ++c)
            r.blendPixel(x + sh + c, row, colour, (1.0f - static_cast<float>(std::abs(c)) / static_cast<float>(k + 2)) * I);
    }
}

TEST(CandleLight, ColourRunsFromDeepOrangeToPaleYellow) {
    EXPECT_EQ(candleColour(0.0f), 0xFF9F58u);
    EXPECT_EQ(candleColour(1.0f), 0xFFEFBFu);
    EXPECT_EQ(candleColour(0.5f), blendWeighted(0xFF9F58, 0xFFEFBF, 128));
}

TEST(CandleLight, HaloAndReflectionFollowTheField) {
    struct Case {
        float u, v, glow, t;
    };
    // The cases cover all three depth sizes and a glow of 0. In the last one y is 294 and the
    // length 44, so the reflection is cut at row 314.
    const Case cases[] = {{0.3f, 0.8f, 0.5f, 2.0f}, {0.5f, 0.2f, 1.0f, 7.5f}, {0.9f, 0.55f, 0.0f, 0.3f},
                          {0.02f, 0.95f, 0.8f, 40.0f}};
    for (const Case& c : cases) {
        Candle cd(c.u, c.v, c.glow);
        const int x = static_cast<int>(11.5f + 577.0f * c.u), y = static_cast<int>(114.5f + 189.0f * c.v);
        (*cd.eff)[ParamId::FxColor] = c.glow; // vary the colour too
        auto r = canvas(), want = canvas();
        r->drawCandleLight(*cd.eff, *cd.snapshot, x, y, c.t);
        referenceHalo(*want, *cd.eff, c.glow, x, y, c.t);
        referenceReflection(*want, *cd.eff, *cd.snapshot, x, y, c.t);
        EXPECT_TRUE(sameFrame(*r, *want)) << c.u << ", " << c.v;
        // The reflection never reaches row 315.
        for (int row = 315; row < 418; ++row)
            for (int col = 0; col < 600; ++col)
                ASSERT_EQ(r->frame[row][col], kBackdrop);
    }
}

TEST(CandleLight, NoneWhenBypassedOrSilentAndNoReflectionAtTheFoot) {
    Candle cd(0.4f, 0.5f, 0.7f);
    // The anchor that u = 0.4 and v = 0.5 give by the formulas of the test above.
    const int x = 242, y = 209;
    {
        auto r = canvas();
        (*cd.eff)[ParamId::FxBypass] = 0.5f;
        r->drawCandleLight(*cd.eff, *cd.snapshot, x, y, 1.0f);
        EXPECT_TRUE(sameFrame(*r, *canvas()));
        (*cd.eff)[ParamId::FxBypass] = 0.49f;
        // Drawn on the same canvas, still blank after the bypassed call. The pair of calls places
        // the switch between 0.49 and 0.5.
        r->drawCandleLight(*cd.eff, *cd.snapshot, x, y, 1.0f);
        EXPECT_FALSE(sameFrame(*r, *canvas()));
    }
    {
        // Bypass goes back to 0 first, so that a blank frame can be due to the Mix alone.
        auto r = canvas();
        (*cd.eff)[ParamId::FxBypass] = 0.0f;
        (*cd.eff)[ParamId::FxMix] = 0.0f;
        r->drawCandleLight(*cd.eff, *cd.snapshot, x, y, 1.0f);
        EXPECT_TRUE(sameFrame(*r, *canvas()));
        (*cd.eff)[ParamId::FxMix] = 0.7f;
    }
    // Anchored at row 314 or lower the candle has its halo but no reflection.
    for (int foot : {314, 320}) {
        auto r = canvas(), want = canvas();
        r->drawCandleLight(*cd.eff, *cd.snapshot, x, foot, 1.0f);
        referenceHalo(*want, *cd.eff, 0.7f, x, foot, 1.0f);
        EXPECT_TRUE(sameFrame(*r, *want)) << foot;
        EXPECT_FALSE(sameFrame(*r, *canvas())) << foot;
    }
    // Just above the foot, the reflection has the one row 314.
    auto r = canvas(), halo = canvas();
    r->drawCandleLight(*cd.eff, *cd.snapshot, x, 313, 1.0f);
    // The halo itself reaches below row 314 here, so the row is compared with a halo drawn alone
    // instead of with the backdrop.
    referenceHalo(*halo, *cd.eff, 0.7f, x, 313, 1.0f);
    int below = 0;
    for (int col = 0; col < 600; ++col)
        below += r->frame[314][col] != halo->frame[314][col];
    EXPECT_GT(below, 0);
}

} // namespace
} // namespace lake
