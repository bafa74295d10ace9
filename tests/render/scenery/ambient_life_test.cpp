// Ambient life: the ICE sparkles and horizon glows, and the wildlife event of each 84-second
// cycle (a fish with its splashes, or a bird), compared with the painters' formulas
// evaluated here; when events happen, how long they last, what the seed shifts, and the
// bird's colours per water.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "render/noise.h"
#include "render/renderer.h"

namespace lake {
namespace {

// Draws frames at chosen times, seeds and waters, and compares them with a second canvas painted
// from formulas evaluated here. For wildlife, eventOf derives an event's random choices from its
// cycle number, localTime turns clock time into time since its start, and the reference painters
// use both. Frames are compared bit for bit, so the references must keep the same float operations
// and drawing order: one different rounding or overlap changes a pixel. Further checks count or
// locate pixels that differ from the backdrop, so two blank canvases cannot pass for a match.
constexpr std::uint32_t kPhi = 0x9E3779B9u;
constexpr std::uint32_t kBackdrop = 0x203040;

// The whole frame starts in one colour, which the later checks take to mean "not drawn on". Two
// canvases made with the same arguments therefore differ only by what is painted afterwards.
std::unique_ptr<Renderer> canvas(int water = 0, int seed = 0) {
    auto r = std::make_unique<Renderer>();
    for (auto& row : r->frame)
        for (auto& p : row)
            p = kBackdrop;
    r->waterKey = water;
    r->seed = seed;
    return r;
}

bool sameFrame(const Renderer& a, const Renderer& b) { return std::memcmp(a.frame, b.frame, sizeof(a.frame)) == 0; }

// A pixel repainted in exactly the backdrop colour is not counted, so the result is a lower bound
// on the pixels written.
int changed(const Renderer& r) {
    int n = 0;
    for (const auto& row : r.frame)
        for (std::uint32_t p : row)
            n += p != kBackdrop;
    return n;
}

// ---- The event of one cycle, from its formulas ----
struct Event {
    // Z is the cycle number plus the renderer's seed, so seed 1 in cycle 0 has the event Z = 1.
    std::uint32_t Z, base;
    float start; // seconds into the cycle
    // Direction of travel: 1 is left to right, -1 right to left. The painters multiply x offsets
    // by it to mirror the animal.
    int d;
    bool bird;
    // Where the fish leaves the water. The values are filled in for birds too, but referenceBird
    // does not read them.
    int fx, fy;
};
Event eventOf(std::uint32_t Z) {
    Event e;
    e.Z = Z;
    // Unsigned on purpose: the product wraps modulo 2^32, which is well defined, whereas signed
    // overflow would not be. Each choice below adds its own constant to this base, so each one
    // hashes a different input.
    e.base = Z * kPhi;
    e.start = 24.0f + 39.0f * noise16(e.base + 0x3847EF07u);
    e.d = (hash32(e.base + 0xED4A8E85u) & 1u) ? -1 : 1;
    e.bird = (hash32(e.base + 0x83454F89u) & 1u) != 0;
    // The remainder is 0 to 246, so the jump starts in columns 174 to 420. Even with the 44 pixels
    // of travel either way it stays between 130 and 464, well inside the canvas.
    e.fx = 174 + static_cast<int>(hash32(e.base + 0xF38719C1u) % 247u);
    e.fy = 132 + static_cast<int>(hash32(e.base + 0x64F35B42u) % 29u);
    return e;
}

// The event's own time, as the Part writes it: (t - 84 c) - 24 - 39 noise.
float localTime(const Event& e, std::uint32_t c, float t) {
    // Subtracts in this order instead of using t - (84 c + start). Float subtraction is not
    // associative, and a last-bit difference could move a truncated coordinate by one pixel and
    // break the exact comparison.
    return (t - 84.0f * static_cast<float>(c)) - 24.0f - 39.0f * noise16(e.base + 0x3847EF07u);
}

// Paints one splash of age s seconds. A negative age draws nothing, which lets referenceFish pass
// the landing splash before the fish has landed.
void referenceSplash(Renderer& r, int x, int y, float s) {
    if (s < 0.0f || s > 1.75f)
        return;
    // The ring grows while it fades: radii 1 by 1 at s = 0 become 32 by 9 at s = 1.75 (32.5 and
    // 9.75 truncated), where the alpha reaches 0.
    r.blendRingEllipse(x, y, static_cast<int>(18.0f * s + 1.0f), static_cast<int>(5.0f * s + 1.0f), 0x99DBF7,
                       0.79f * (1.0f - s / 1.75f));
    if (s >= 0.48f)
        return;
    const int pairs[6][2] = {{-20, 38}, {-12, 42}, {-4, 46}, {4, 50}, {12, 54}, {20, 58}};
    // f falls from 1 to 0 over 0.48 s, so the height p[1] * s * f is a parabola that starts and
    // ends at the water line. The highest droplet peaks at s = 0.24: 58 x 0.24 x 0.5 = 6.96,
    // truncated to 6 rows.
    const float f = 1.0f - s / 0.48f;
    for (const auto& p : pairs)
        r.putPixel(x + static_cast<int>(static_cast<float>(p[0]) * s), y - static_cast<int>(static_cast<float>(p[1]) * s * f),
                   0xCAEAFF);
}

void referenceFish(Renderer& r, const Event& e, float local) {
    static const char* const sprite[6] = {".....11......", "2...133311...", "32.12222221..",
                                          ".31234434211.", "32..3444442..", "2.....223...."};
    // The sprite's digits index this table directly. Entry 0 is a filler, because the sprite uses
    // digits 1 to 4 and marks clear pixels with a dot.
    static const std::uint32_t palette[5] = {0, 0x0B2540, 0x347898, 0x91C9DB, 0xF1FFFA};
    // Both splashes come before the body, so the fish covers any ring or droplet pixel it
    // overlaps. The second one sits 44 pixels along the direction of travel and starts 0.9 s
    // later, when the fish lands.
    referenceSplash(r, e.fx, e.fy, local);
    referenceSplash(r, e.fx + 44 * e.d, e.fy, local - 0.9f);
    // Progress through the jump, 0 at take-off and 1 at landing. Past 1 the body is skipped while
    // the splashes above carry on.
    const float a = local / 0.9f;
    if (a > 1.0f)
        return;
    const int x = e.fx + static_cast<int>(44.0f * static_cast<float>(e.d) * a);
    // The arc is highest at a = 0.5: 0.5 x 66 x 0.5 = 16.5, truncated to 16 rows above the water.
    const int y = e.fy - static_cast<int>((1.0f - a) * 66.0f * a);
    // Cosine and sine of the tilt come straight from the slope s, without an angle. The slope runs
    // from -1.5 (nose up) through 0 at the top of the arc to 1.5 (nose down).
    const float s = 1.5f * (2.0f * a - 1.0f), co = 1.0f / std::sqrt(1.0f + s * s), si = s * co;
    for (int dy = -7; dy <= 7; ++dy)
        for (int dx = -7; dx <= 7; ++dx) {
            // Rotates backwards, from canvas offset to sprite cell, so that each covered canvas
            // pixel finds a colour and the turned fish has no holes.
            const int u = static_cast<int>(std::round(static_cast<float>(dx) * co + static_cast<float>(dy) * si));
            const int w = static_cast<int>(std::round(static_cast<float>(dy) * co - static_cast<float>(dx) * si));
            // The tail, columns 0 to 2 of the sprite, is shifted by -1, 0 or 1 rows to make it
            // wag; the rest of the body does not shift.
            const int row = w + 3 + (u <= -4 ? static_cast<int>(std::round(std::sin(25.0f * a))) : 0);
            const int col = u + 6;
            if (row >= 0 && row < 6 && col >= 0 && col < 13 && sprite[row][col] != '.')
                r.putPixel(x + e.d * dx, y + dy, palette[sprite[row][col] - '0']);
        }
}

void referenceBird(Renderer& r, const Event& e, float local, int water) {
    const int d = e.d;
    // p is the share of the 10.5 s flight already done. Mirroring it for d = -1 lets one formula
    // for bx serve both directions, from -14 to 614 or back, so the bird starts and ends off the
    // canvas.
    const float p = local / 10.5f, q = d == -1 ? 1.0f - p : p;
    const int bx = static_cast<int>(628.0f * q - 14.0f);
    const int by = static_cast<int>(6.0f * std::sin(5.0f * p + static_cast<float>(e.Z % 13u)) + 46.0f + 1.4f * std::sin(5.0f * local));
    // The clamp makes A zero whenever the sine is negative, about half of each 2.3 s. F is then 0
    // and the wings are held still: the bird glides between bouts of flapping.
    const float A = clamp01(1.7f * std::sin(2.7f * local));
    // H, the height of the wing joint, follows at about half of the tip's F. Integer division
    // truncates toward zero: F = 0 gives -1, F = 5 gives 1 and F = -6 gives -4.
    const int F = static_cast<int>(6.0f * std::sin(8.0f * local) * A), H = (F - 2) / 2;
    const bool light = water == 1 || water == 3;
    const std::uint32_t c1 = light ? 0x7087AD : 0x49405F, c2 = light ? 0xC0D4ED : 0x21233D;
    // The strokes overlap near the body and later ones overwrite earlier ones, so their order is
    // part of the expected picture.
    r.drawLine(bx, by, bx + 4 * d, by + H - 2, c1);
    r.drawLine(bx + 4 * d, by + H - 2, bx + 6 * d, by + F - 2, c1);
    r.drawLine(bx - 7 * d, by + 1, bx, by, c2);
    r.fillRect(bx - 3, by - 1, 6, 2, c2);
    r.drawLine(bx + d, by, bx + 4 * d, by - 2, c2);
    r.fillRect(bx + 4 * d - 1, by - 2, 3, 2, c2);
    r.drawLine(bx + 5 * d, by - 2, bx + 7 * d, by - 2, c1);
    r.drawLine(bx, by, bx + d, by + H - 1, c2);
    r.drawLine(bx + d, by + H - 1, bx - 5 * d, by + F - 2, c2);
    r.drawLine(bx - d, by, bx - 5 * d, by + F - 2, c2);
    r.drawLine(bx - 5 * d, by + F - 2, bx - 7 * d, by + F - 1, c1);
}

TEST(Wildlife, SeedZeroJumpsAFishAt26Seconds) {
    const Event e = eventOf(0);
    EXPECT_FALSE(e.bird);
    EXPECT_EQ(e.d, 1);
    const float local = localTime(e, 0, 26.3f);
    // Ties the hashed start to a known clock time: the fish leaves the water at about 26.27 s.
    EXPECT_NEAR(local, 0.033f, 0.002f);
    // Just out of the water: the fish, the first splash ring and its droplets.
    auto r = canvas(), want = canvas();
    r->drawWildlifeEvent(26.3f);
    referenceFish(*want, e, local);
    EXPECT_TRUE(sameFrame(*r, *want));
    // Counts two of the fish's palette colours around the take-off point, which neither ring nor
    // droplets use unblended. It shows that a body was really drawn.
    int fish = 0;
    for (int y = e.fy - 12; y <= e.fy + 8; ++y)
        for (int x = e.fx - 8; x <= e.fx + 10; ++x)
            fish += r->frame[y][x] == 0xF1FFFAu || r->frame[y][x] == 0x0B2540u;
    EXPECT_GT(fish, 5);
    // At 28 s the fish has landed: two rings and nothing else.
    auto later = canvas(), rings = canvas();
    later->drawWildlifeEvent(28.0f);
    // The splashes are about 1.73 s and 0.83 s old here. Both are past the 0.48 s of droplets and
    // short of the 1.75 s at which a ring ends, so two rings are all that is expected.
    const float s1 = localTime(e, 0, 28.0f), s2 = s1 - 0.9f;
    rings->blendRingEllipse(e.fx, e.fy, static_cast<int>(18.0f * s1 + 1.0f), static_cast<int>(5.0f * s1 + 1.0f), 0x99DBF7,
                            0.79f * (1.0f - s1 / 1.75f));
    rings->blendRingEllipse(e.fx + 44, e.fy, static_cast<int>(18.0f * s2 + 1.0f), static_cast<int>(5.0f * s2 + 1.0f), 0x99DBF7,
                            0.79f * (1.0f - s2 / 1.75f));
    EXPECT_TRUE(sameFrame(*later, *rings));
    EXPECT_GT(changed(*later), 50);
}

TEST(Wildlife, EventsStartInTheirWindowAndEndBy10Point5) {
    // Cycles 0..11 of seed 0: a mix of fish (both directions) and birds.
    int fish = 0, birds = 0;
    for (std::uint32_t c = 0; c < 12; ++c) {
        const Event e = eventOf(c);
        // Starts lie 24 to 63 s into the cycle and the longest event lasts 10.5 s, so all is over
        // by 73.5 s and no event runs into the next cycle.
        const float t0 = 84.0f * static_cast<float>(c) + e.start;
        EXPECT_GE(e.start, 24.0f);
        EXPECT_LE(e.start, 63.0f);
        auto before = canvas();
        before->drawWildlifeEvent(t0 - 0.05f);
        EXPECT_EQ(changed(*before), 0) << c;
        auto after = canvas();
        after->drawWildlifeEvent(t0 + 10.56f);
        EXPECT_EQ(changed(*after), 0) << c;
        if (e.bird) {
            ++birds;
            // Early, middle and late in the flight, with the whole bird on the canvas.
            for (float local : {0.7f, 5.25f, 9.0f}) {
                auto r = canvas(2), want = canvas(2);
                r->drawWildlifeEvent(t0 + local);
                // The local time is computed again from t0 + local, because that sum is rounded
                // and may not give back exactly the literal.
                referenceBird(*want, e, localTime(e, c, t0 + local), 2);
                EXPECT_TRUE(sameFrame(*r, *want)) << c << " at " << local;
                EXPECT_GT(changed(*r), 10) << c << " at " << local;
            }
        } else {
            ++fish;
            // The second splash still shows at 2.6 s (it ends at 2.65); after 2.8 s nothing.
            auto late = canvas(), gone = canvas();
            late->drawWildlifeEvent(t0 + 2.6f);
            gone->drawWildlifeEvent(t0 + 2.85f);
            EXPECT_GT(changed(*late), 0) << c;
            EXPECT_EQ(changed(*gone), 0) << c;
            // In the air with droplets still up, just before landing at 0.9 s, and after landing
            // with two rings and no fish.
            for (float local : {0.3f, 0.85f, 1.5f}) {
                auto r = canvas(), want = canvas();
                r->drawWildlifeEvent(t0 + local);
                referenceFish(*want, e, localTime(e, c, t0 + local));
                EXPECT_TRUE(sameFrame(*r, *want)) << c << " at " << local;
            }
        }
    }
    // Makes sure that both branches above really ran, and more than once.
    EXPECT_GT(fish, 3);
    EXPECT_GT(birds, 2);
}

TEST(Wildlife, TheSeedShiftsTheCycleIndex) {
    // Seed s at time t shows what seed 0 shows s cycles later (times exact in binary).
    for (int seed : {1, 3, 7}) {
        for (float t : {26.5f, 40.75f, 51.0f, 60.25f}) {
            auto shifted = canvas(3, seed), plain = canvas(3, 0);
            shifted->drawWildlifeEvent(t);
            // Multiples of 0.25 and of 84 are exact in a float at this size, so both sides get the
            // same local time to the last bit and the frames can be compared exactly.
            plain->drawWildlifeEvent(t + 84.0f * static_cast<float>(seed));
            EXPECT_TRUE(sameFrame(*shifted, *plain)) << seed << " at " << t;
        }
    }
    // And two seeds show their events at different times: over one cycle the frames differ.
    int differ = 0;
    for (float t = 24.0f; t < 64.0f; t += 0.5f) {
        auto a = canvas(0, 0), b = canvas(0, 4);
        a->drawWildlifeEvent(t);
        b->drawWildlifeEvent(t);
        differ += !sameFrame(*a, *b);
    }
    EXPECT_GT(differ, 10);
}

TEST(Wildlife, BirdColoursFollowTheWater) {
    // Seed 1 in cycle 0 has the event of Z = 1, hence seed 1 on the canvases below while t stays
    // in the first cycle.
    const Event e = eventOf(1); // a bird flying right to left
    ASSERT_TRUE(e.bird);
    ASSERT_EQ(e.d, -1);
    const float t = e.start + 5.0f;
    for (int water = 0; water < 6; ++water) {
        auto r = canvas(water, 1);
        r->drawWildlifeEvent(t);
        const bool light = water == 1 || water == 3;
        int own = 0, other = 0;
        for (const auto& row : r->frame)
            for (std::uint32_t p : row) {
                // The lines and rectangles write unblended colours, so exact matches can be
                // counted. Waters 1 and 3 use the light pair, the others the dark one.
                own += p == (light ? 0x7087ADu : 0x49405Fu) || p == (light ? 0xC0D4EDu : 0x21233Du);
                other += p == (light ? 0x49405Fu : 0x7087ADu) || p == (light ? 0x21233Du : 0xC0D4EDu);
            }
        EXPECT_GT(own, 10) << water;
        EXPECT_EQ(other, 0) << water;
        // The bird flies in the sky, rows of about 38..54.
        for (int y = 0; y < 418; ++y)
            for (int x = 0; x < 600; ++x) {
                if (r->frame[y][x] != kBackdrop) {
                    // by lies between 38 and 53. The highest wing tip is at by + F - 2, so 38 - 6
                    // - 2 = 30 is the top row that can be reached.
                    ASSERT_TRUE(y >= 30 && y <= 62) << x << ", " << y;
                }
            }
    }
}

// ---- ICE sparkles ----

TEST(IceSparkles, FallFadeAndBrightnessClasses) {
    for (float t : {0.0f, 3.25f, 17.9f, 250.0f}) {
        auto r = canvas(3), want = canvas(3);
        r->drawIceSparkles(t);
        for (std::uint32_t i = 0; i < 69; ++i) {
            const std::uint32_t k = 0xB0F4595Bu + i * kPhi;
            const float b = static_cast<float>(i % 3u);
            // Rows fallen so far, starting from a hashed offset and wrapping at 84 so that a
            // sparkle begins again at the top. The three classes fall at 3.3, 4.9 and 6.5 rows a
            // second.
            const float d = std::fmod(84.0f * noise16(k + 0x716C4181u) + (1.6f * b + 3.3f) * t, 84.0f);
            // Sway and drift add -3 to 15 columns before 7 is taken off, so the column can be
            // anything from -10 to 607. That is why it is tested before drawing.
            const int col = static_cast<int>(hash32(k) % 600u) +
                            static_cast<int>(3.0f * std::sin(0.56f * t + static_cast<float>(i)) + 0.15f * d) - 7;
            if (col >= 0 && col < 600)
                want->blendPixel(col, 28 + static_cast<int>(d), 0xEDFCFF,
                                 (0.27f * b + 0.32f) * clamp01(std::min(d, 84.0f - d) / 9.0f));
        }
        // The glows are blended after the sparkles. Blending depends on order, so a sparkle under
        // a glow would come out differently the other way round.
        want->blendGlowEllipse(114, 96, 17, 8, 0xFFCE73, 0.11f + 0.045f * std::sin(1.41f * t));
        want->blendGlowEllipse(147, 92, 9, 13, 0xFFD770, 0.08f + 0.065f * std::sin(1.1f * t));
        EXPECT_TRUE(sameFrame(*r, *want)) << t;
        // Sparkles fall from row 28 to row 111 only.
        for (int y = 0; y < 418; ++y)
            for (int x = 0; x < 600; ++x) {
                if (r->frame[y][x] != kBackdrop) {
                    ASSERT_TRUE(y >= 28 && y <= 111) << x << ", " << y;
                }
            }
    }
    // Mid-fall (9 <= d <= 75) a sparkle is blended at 0.32, 0.59 or 0.86 by its class:
    // weights 81, 151 and 220 of the standard blend.
    const std::uint32_t weights[3] = {81, 151, 220};
    int seen[3] = {0, 0, 0};
    const float t = 10.0f;
    auto r = canvas(3);
    r->drawIceSparkles(t);
    for (std::uint32_t i = 0; i < 69; ++i) {
        const std::uint32_t k = 0xB0F4595Bu + i * kPhi;
        const int b = static_cast<int>(i % 3u);
        const float d = std::fmod(84.0f * noise16(k + 0x716C4181u) + (1.6f * static_cast<float>(b) + 3.3f) * t, 84.0f);
        const int col = static_cast<int>(hash32(k) % 600u) +
                        static_cast<int>(3.0f * std::sin(0.56f * t + static_cast<float>(i)) + 0.15f * d) - 7;
        const int row = 28 + static_cast<int>(d);
        // The two glows span columns 97 to 131 and 138 to 156, from row 79 down. A sparkle there
        // has been blended again and no longer shows its plain class weight.
        if (d < 9.0f || d > 75.0f || col < 0 || col >= 600 || (col >= 97 && col <= 156 && row >= 79)) // clear of the glows
            continue;
        const std::uint32_t p = r->frame[row][col];
        // Two sparkles may land on the same pixel, and the mix matches no single weight. The test
        // therefore asks for 5 of the 23 sparkles in each class, not for all that pass the filter.
        if (p == blendWeighted(kBackdrop, 0xEDFCFF, weights[b]))
            ++seen[b];
    }
    for (int b = 0; b < 3; ++b)
        EXPECT_GE(seen[b], 5) << "class " << b;
}

} // namespace
} // namespace lake
