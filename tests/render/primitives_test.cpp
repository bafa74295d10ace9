// Raster primitives: exact pixels of the documented cases, the standard blend, and clipping
// at all four edges shown as "clipped drawing = unclipped drawing, cropped".
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>

#include "render/canvas.h"
#include "render/renderer.h"

namespace lake {
namespace {

constexpr std::uint32_t kPaper = 0x203040; // uniform ground, so blends are translation-invariant

std::unique_ptr<Renderer> makeRenderer(std::uint32_t fill = kPaper) {
    auto r = std::make_unique<Renderer>();
    for (auto& row : r->frame)
        for (auto& p : row)
            p = fill;
    std::memset(r->background, 0, sizeof(r->background));
    return r;
}

int countNot(const Renderer& r, std::uint32_t fill) {
    int n = 0;
    for (const auto& row : r.frame)
        for (std::uint32_t p : row)
            n += p != fill;
    return n;
}

bool backgroundUntouched(const Renderer& r) {
    for (const auto& row : r.background)
        for (std::uint32_t p : row)
            if (p != 0)
                return false;
    return true;
}

// A primitive drawn with its reference point at (x, y).
using Draw = std::function<void(Renderer&, int x, int y)>;

// Draws at (x, y) near an edge and at a shifted point in the middle of the canvas, and checks
// that every visible pixel of the first equals the shifted pixel of the second, and that pixels
// whose shifted place lies off the canvas are untouched. The drawing must be smaller than 200
// pixels so the unclipped copy fits.
void expectClippedCopy(const Draw& draw, int x, int y, int midX = 300, int midY = 209) {
    auto edge = makeRenderer();
    auto mid = makeRenderer();
    draw(*edge, x, y);
    const int dx = midX - x, dy = midY - y;
    draw(*mid, midX, midY);
    ASSERT_GT(countNot(*mid, kPaper), 0) << "the reference drawing is empty";
    int mismatches = 0;
    for (int py = 0; py < kCanvasHeight; ++py)
        for (int px = 0; px < kCanvasWidth; ++px) {
            const int sx = px + dx, sy = py + dy;
            const bool inside = sx >= 0 && sx < kCanvasWidth && sy >= 0 && sy < kCanvasHeight;
            const std::uint32_t want = inside ? mid->frame[sy][sx] : kPaper;
            if (edge->frame[py][px] != want && ++mismatches <= 3)
                ADD_FAILURE() << "pixel (" << px << ", " << py << ") drawn at (" << x << ", " << y << ")";
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_TRUE(backgroundUntouched(*edge)) << "a write ran past the end of the frame";
}

// Reference points around all four edges and the corners.
const int kEdgePoints[][2] = {
    {-15, 200}, {-1, 200}, {0, 200}, {3, 200},           // left
    {596, 200}, {599, 200}, {600, 200}, {612, 200},      // right
    {300, -12}, {300, -1}, {300, 0}, {300, 4},           // top
    {300, 413}, {300, 417}, {300, 418}, {300, 430},      // bottom
    {-4, -4}, {603, -3}, {-5, 420}, {602, 421}, {0, 0}, {599, 417}, // corners
};

TEST(Primitives, PutPixelWritesOnlyInsideTheCanvas) {
    auto r = makeRenderer();
    const int outside[][2] = {{600, 0}, {0, 418}, {-1, 0}, {0, -1}, {600, 418}, {INT_MIN, INT_MAX}, {INT_MAX, 5}};
    for (const auto& p : outside)
        r->putPixel(p[0], p[1], 0xFFFFFF);
    EXPECT_EQ(countNot(*r, kPaper), 0);
    r->putPixel(0, 0, 1);
    r->putPixel(599, 417, 2);
    EXPECT_EQ(r->frame[0][0], 1u);
    EXPECT_EQ(r->frame[417][599], 2u);
    EXPECT_EQ(countNot(*r, kPaper), 2);
}

TEST(Primitives, FillRectFillsOnlyItsVisiblePart) {
    struct Case { int x, y, w, h, expected; };
    const Case cases[] = {
        {10, 10, 0, 5, 0},          {10, 10, 5, 0, 0},          {10, 10, -3, 5, 0},
        {600, 10, 5, 5, 0},         {-5, 10, 5, 5, 0},          {10, 418, 5, 5, 0},
        {-5, -5, 10, 10, 25},       {595, 413, 10, 10, 25},     {-100, 100, 1000, 1, 600},
        {2, 3, 4, 5, 20},           {INT_MIN, 0, INT_MAX, 2, 0}, {INT_MAX - 1, 0, INT_MAX, 1, 0},
        {0, 0, INT_MAX, INT_MAX, 600 * 418},
    };
    for (const Case& c : cases) {
        auto r = makeRenderer();
        r->fillRect(c.x, c.y, c.w, c.h, 0xABCDEF);
        EXPECT_EQ(countNot(*r, kPaper), c.expected) << c.x << " " << c.y << " " << c.w << " " << c.h;
        EXPECT_TRUE(backgroundUntouched(*r));
    }
    auto r = makeRenderer();
    r->fillRect(595, 413, 10, 10, 0xABCDEF);
    EXPECT_EQ(r->frame[413][595], 0xABCDEFu);
    EXPECT_EQ(r->frame[417][599], 0xABCDEFu);
    EXPECT_EQ(r->frame[412][595], kPaper);
    EXPECT_EQ(r->frame[413][594], kPaper);
}

TEST(Primitives, DrawLineFollowsTheTruncatingDda) {
    auto r = makeRenderer();
    r->drawLine(5, 5, 5, 5, 0xFF);
    EXPECT_EQ(countNot(*r, kPaper), 1);
    EXPECT_EQ(r->frame[5][5], 0xFFu);

    r = makeRenderer();
    r->drawLine(0, 0, 3, 1, 0xFF);
    EXPECT_EQ(countNot(*r, kPaper), 4);
    EXPECT_EQ(r->frame[0][0], 0xFFu);
    EXPECT_EQ(r->frame[0][1], 0xFFu);
    EXPECT_EQ(r->frame[0][2], 0xFFu);
    EXPECT_EQ(r->frame[1][3], 0xFFu);

    // Backwards: (3, 1) to (0, 0) truncates toward zero from the other end.
    r = makeRenderer();
    r->drawLine(3, 1, 0, 0, 0xFF);
    EXPECT_EQ(r->frame[1][3], 0xFFu);
    EXPECT_EQ(r->frame[1][2], 0xFFu);
    EXPECT_EQ(r->frame[1][1], 0xFFu);
    EXPECT_EQ(r->frame[0][0], 0xFFu);
}

TEST(Primitives, FillCircleRadiusZeroAndNegative) {
    auto r = makeRenderer();
    r->fillCircle(10, 10, 0, 0xFF);
    EXPECT_EQ(countNot(*r, kPaper), 1);
    EXPECT_EQ(r->frame[10][10], 0xFFu);
    r = makeRenderer();
    r->fillCircle(10, 10, -1, 0xFF);
    EXPECT_EQ(countNot(*r, kPaper), 0);
    // r = 2: half-widths 0, 1, 2, 1, 0 -> sqrt(0), sqrt(3), sqrt(4), ...
    r = makeRenderer();
    r->fillCircle(10, 10, 2, 0xFF);
    EXPECT_EQ(countNot(*r, kPaper), 1 + 3 + 5 + 3 + 1);
    EXPECT_EQ(r->frame[8][10], 0xFFu);
    EXPECT_EQ(r->frame[8][9], kPaper);
    EXPECT_EQ(r->frame[10][8], 0xFFu);
}

TEST(Primitives, StandardBlendWeights) {
    // alpha 0 keeps, alpha >= 1 writes exactly, 0.5 is weight 128, negatives and NaN are 0.
    EXPECT_EQ(blendWeight(0.0f), 0);
    EXPECT_EQ(blendWeight(-0.3f), 0);
    EXPECT_EQ(blendWeight(std::nanf("")), 0);
    EXPECT_EQ(blendWeight(0.5f), 128);
    EXPECT_EQ(blendWeight(0.999f), 255);
    EXPECT_EQ(blendWeight(1.0f), 256);
    EXPECT_EQ(blendWeight(7.0f), 256);
    EXPECT_EQ(blendColour(0x123456, 0xABCDEF, 0.0f), 0x123456u);
    EXPECT_EQ(blendColour(0x123456, 0xABCDEF, 1.0f), 0xABCDEFu);
    EXPECT_EQ(blendColour(0x123456, 0xABCDEF, 2.0f), 0xABCDEFu);
    // 128: (0xAB + 0x12) x 128 >> 8 = 0x5E, then 0x80 and 0xA2.
    EXPECT_EQ(blendColour(0x123456, 0xABCDEF, 0.5f), 0x5E80A2u);
    // Full white over full white at every weight stays within its channel.
    for (int w = 0; w <= 256; ++w)
        EXPECT_EQ(blendWeighted(0xFFFFFF, 0xFFFFFF, static_cast<std::uint32_t>(w)) & 0xFF000000u, 0u);
    // The top byte of the destination (the scenery mark) never survives a blend.
    EXPECT_EQ(blendColour(0x1000000u | 0x102030u, 0x102030u, 0.3f), 0x102030u);

    auto r = makeRenderer(0x000000);
    r->blendPixel(4, 4, 0xFFFFFF, 0.5f);
    EXPECT_EQ(r->frame[4][4], 0x7F7F7Fu);
    r->blendPixel(600, 4, 0xFFFFFF, 1.0f);
    r->blendPixel(-1, 4, 0xFFFFFF, 1.0f);
    EXPECT_EQ(countNot(*r, 0), 1);
}

TEST(Primitives, GlowShapeAndDegenerateRadii) {
    auto r = makeRenderer(0);
    r->blendGlowEllipse(100, 100, 10, 5, 0xFFFFFF, 1.0f);
    // The centre gets alpha 1; the rim (q <= 0) is left alone.
    EXPECT_EQ(r->frame[100][100], 0xFFFFFFu);
    EXPECT_EQ(r->frame[100][110], 0u);
    EXPECT_EQ(r->frame[105][100], 0u);
    // nx = 0.5 -> q = 0.75, alpha 0.5625 -> weight 144.
    EXPECT_EQ(r->frame[100][105], 0x8F8F8Fu); // 255 x 144 >> 8 = 143
    for (int rx : {0, -3})
        for (int ry : {0, 4, -1}) {
            auto z = makeRenderer();
            z->blendGlowEllipse(100, 100, rx, ry, 0xFFFFFF, 1.0f);
            z->blendGlowEllipse(100, 100, ry, rx, 0xFFFFFF, 1.0f);
            EXPECT_EQ(countNot(*z, kPaper), 0) << rx << " " << ry;
        }
}

TEST(Primitives, RingStaysInTheWaterBand) {
    auto r = makeRenderer(0);
    r->blendRingEllipse(300, 100, 20, 8, 0xFFFFFF, 1.0f);
    int above = 0, inBand = 0;
    for (int y = 0; y < kCanvasHeight; ++y)
        for (int x = 0; x < kCanvasWidth; ++x)
            if (r->frame[y][x] != 0)
                (y < 105 ? above : inBand)++;
    EXPECT_EQ(above, 0);
    EXPECT_GT(inBand, 0);
    // rx = 0 or ry = 0 draws nothing.
    auto z = makeRenderer(0);
    z->blendRingEllipse(300, 200, 0, 8, 0xFFFFFF, 1.0f);
    z->blendRingEllipse(300, 200, 8, 0, 0xFFFFFF, 1.0f);
    EXPECT_EQ(countNot(*z, 0), 0);
    // The centre pixel of a row with inner = 0 is blended twice: 0.5 then 0.5 -> 0xC0.
    auto c = makeRenderer(0);
    c->blendRingEllipse(300, 200, 6, 3, 0xFFFFFF, 0.5f);
    EXPECT_EQ(c->frame[203][300], 0xBFBFBFu); // (255*128>>8)=127, then (255*128 + 127*128)>>8 = 191
    EXPECT_EQ(c->frame[200][306], 0x7F7F7Fu); // an outer pixel, blended once
}

TEST(Primitives, EveryPrimitiveClipsAtAllFourEdges) {
    const std::pair<const char*, Draw> draws[] = {
        {"fillRect", [](Renderer& r, int x, int y) { r.fillRect(x - 7, y - 5, 15, 11, 0xC0FFEE); }},
        {"drawLine", [](Renderer& r, int x, int y) {
             r.drawLine(x - 30, y - 10, x + 25, y + 17, 0xFF0000);
             r.drawLine(x + 12, y - 20, x - 12, y + 20, 0x00FF00);
         }},
        {"fillCircle", [](Renderer& r, int x, int y) { r.fillCircle(x, y, 20, 0x3355FF); }},
        {"glow", [](Renderer& r, int x, int y) { r.blendGlowEllipse(x, y, 30, 18, 0xFFEEAA, 0.8f); }},
        {"blendPixel", [](Renderer& r, int x, int y) {
             for (int i = -6; i <= 6; ++i)
                 r.blendPixel(x + i, y + i / 2, 0xFFFFFF, 0.4f);
         }},
        {"text", [](Renderer& r, int x, int y) { r.drawText(x - 20, y - 3, "K3SP:%/?", 0xE0F3FF, 1, false); }},
        {"bold text", [](Renderer& r, int x, int y) { r.drawText(x - 20, y - 3, "WAVE #1", 0xE0F3FF, 2, true); }},
        {"centred text", [](Renderer& r, int x, int y) { r.drawTextCentred(x, y - 3, "LAKE DEEP", 0x64FFE1); }},
        {"title", [](Renderer& r, int x, int y) { r.drawTitleText(x - 30, y - 7, "KESP", 0xFFFFFF); }},
        {"icon", [](Renderer& r, int x, int y) { r.paintObjectIcon(8, x, y, 0.0f, false); }},
        {"wave icon", [](Renderer& r, int x, int y) { r.paintObjectIcon(0, x, y, 0.7f, false); }},
        {"path icon", [](Renderer& r, int x, int y) { r.paintObjectIcon(6, x, y, 1.3f, false); }},
    };
    for (const auto& [name, draw] : draws)
        for (const auto& p : kEdgePoints) {
            SCOPED_TRACE(name);
            expectClippedCopy(draw, p[0], p[1]);
        }
}

TEST(Primitives, RingClipsAtTheSidesAndAtTheBandEdges) {
    const Draw ring = [](Renderer& r, int x, int y) { r.blendRingEllipse(x, y, 25, 9, 0xFFFFFF, 0.6f); };
    // Sideways the ring is translation-invariant; compare at the same row.
    for (int x : {-30, -1, 0, 7, 592, 599, 600, 624})
        expectClippedCopy(ring, x, 200, 300, 200);
    // At the band edges the ring is cut at rows 105 and 314: compare with the same ring in the
    // middle of the band, row by row.
    for (int y : {96, 100, 105, 110, 309, 314, 320}) {
        auto edge = makeRenderer(), mid = makeRenderer();
        ring(*edge, 300, y);
        ring(*mid, 300, 210);
        for (int row = 0; row < kCanvasHeight; ++row)
            for (int x = 0; x < kCanvasWidth; ++x) {
                const int sr = row - y + 210;
                const bool drawn = row >= 105 && row <= 314 && sr >= 0 && sr < kCanvasHeight;
                const std::uint32_t want = drawn ? mid->frame[sr][x] : kPaper;
                ASSERT_EQ(edge->frame[row][x], want) << "ring at row " << y << ", pixel " << x << ", " << row;
            }
    }
}

TEST(Primitives, HugeArgumentsNeverWriteOutsideTheFrame) {
    auto r = makeRenderer();
    r->fillCircle(INT_MAX, 100, 50, 0xFF);
    r->fillCircle(INT_MIN, 100, 50, 0xFF);
    r->fillCircle(100, INT_MAX - 3, 5, 0xFF);
    r->blendGlowEllipse(INT_MAX, INT_MIN, 40, 40, 0xFF, 1.0f);
    r->blendGlowEllipse(INT_MIN + 1000, 10, INT_MAX, 3, 0xFF, 1.0f);
    r->blendRingEllipse(INT_MAX, 200, 40, 10, 0xFF, 1.0f);
    r->drawText(INT_MAX - 10, 10, "ABC", 0xFF, 1, false);
    r->drawTitleText(INT_MIN, 10, "ABC", 0xFF);
    r->drawLine(INT_MIN / 2, 5, INT_MIN / 2 + 100, 5, 0xFF);
    EXPECT_TRUE(backgroundUntouched(*r));
}

} // namespace
} // namespace lake
