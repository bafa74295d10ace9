// Raster primitives of the renderer: pixels, rectangles, lines, discs, glows and rings.
// All clip to the canvas and work on row spans; none allocates.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/renderer.h"

namespace lake {

namespace {
// Casting to unsigned turns a negative coordinate into a huge value, so one comparison per axis
// rejects both sides: x = -1 becomes 4294967295, far above the canvas width.
inline bool inCanvas(int x, int y) {
    return static_cast<unsigned>(x) < static_cast<unsigned>(kCanvasWidth) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(kCanvasHeight);
}

// The water band, where rings (wakes, splashes, level rings) may be drawn.
constexpr int kRingTop = 105;
// Both limits are inclusive and lie inside the canvas, so blendRingEllipse can index frame by a
// row clipped to them without a further check.
constexpr int kRingBottom = 314;
} // namespace

void Renderer::putPixel(int x, int y, std::uint32_t colour) {
    if (inCanvas(x, y))
        frame[y][x] = colour;
}

// Mixes with what the frame already holds, so the result depends on paint order and a repeated
// call tints the pixel again.
void Renderer::blendPixel(int x, int y, std::uint32_t colour, float alpha) {
    if (inCanvas(x, y))
        frame[y][x] = blendColour(frame[y][x], colour, alpha);
}

// The part outside the canvas is cut off rather than shifted: x = -3 with w = 7 fills columns
// 0..3. A zero or negative w or h draws nothing.
void Renderer::fillRect(int x, int y, int w, int h, std::uint32_t colour) {
    // 64-bit ends: x + w may not fit in 32 bits for extreme arguments.
    const long long xe = std::min<long long>(kCanvasWidth, static_cast<long long>(x) + w);
    const long long ye = std::min<long long>(kCanvasHeight, static_cast<long long>(y) + h);
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    // Also keeps std::fill from receiving an end that lies before its start.
    if (x0 >= xe || y0 >= ye)
        return;
    for (int row = y0; row < ye; ++row)
        std::fill(&frame[row][x0], &frame[row][0] + xe, colour);
}

// Takes one step per pixel of the longer axis, so the line has no gaps and includes both end
// points.
void Renderer::drawLine(int x0, int y0, int x1, int y1, std::uint32_t colour) {
    const long long dx = static_cast<long long>(x1) - x0;
    const long long dy = static_cast<long long>(y1) - y0;
    long long n = std::max(std::llabs(dx), std::llabs(dy));
    // A single-point line would otherwise divide by zero below; with n = 1 it stores the same
    // pixel twice.
    if (n == 0)
        n = 1;
    for (long long i = 0; i <= n; ++i) {
        // Signed divisions truncate toward zero, as C++ does.
        const long long px = x0 + dx * i / n;
        // From (0, 0) to (4, 2), n is 4 and the rows for i = 0..4 are 0, 0, 1, 1, 2.
        const long long py = y0 + dy * i / n;
        // Clipping each pixel instead of the end points leaves the visible part of a line
        // unchanged when an end lies outside.
        if (px >= 0 && px < kCanvasWidth && py >= 0 && py < kCanvasHeight)
            frame[py][px] = colour;
    }
}

// Fills one span per row, 2h + 1 columns wide before clipping. With r = 2 the widths are 1, 3, 5,
// 3, 1; r = 0 sets one pixel.
void Renderer::fillCircle(int cx, int cy, int r, std::uint32_t colour) {
    if (r < 0)
        return;
    // Only the rows that lie in the canvas; the half-width of row offset i is
    // (int)sqrt((r + i)(r - i)) in double precision.
    const long long iFirst = std::max<long long>(-static_cast<long long>(r), -static_cast<long long>(cy));
    // A disc wholly above or below the canvas gives iFirst > iLast, so the loop never runs.
    const long long iLast = std::min<long long>(r, static_cast<long long>(kCanvasHeight - 1) - cy);
    for (long long i = iFirst; i <= iLast; ++i) {
        const double q = static_cast<double>(r + i) * static_cast<double>(r - i);
        const long long h = static_cast<long long>(std::sqrt(q));
        const long long xs = std::max<long long>(0, cx - h);
        const long long xe = std::min<long long>(kCanvasWidth, cx + h + 1);
        if (xs < xe) {
            std::uint32_t* row = frame[cy + i];
            std::fill(row + xs, row + xe, colour);
        }
    }
}

void Renderer::blendGlowEllipse(int cx, int cy, int rx, int ry, std::uint32_t colour, float strength) {
    if (rx <= 0 || ry <= 0)
        return;
    // The clipped bounds also keep every colQ index within the array; only entries x0..x1 are
    // written and later read.
    const int x0 = static_cast<int>(std::max<long long>(0, static_cast<long long>(cx) - rx));
    const int x1 = static_cast<int>(std::min<long long>(kCanvasWidth - 1, static_cast<long long>(cx) + rx));
    const int y0 = static_cast<int>(std::max<long long>(0, static_cast<long long>(cy) - ry));
    const int y1 = static_cast<int>(std::min<long long>(kCanvasHeight - 1, static_cast<long long>(cy) + ry));
    if (x0 > x1 || y0 > y1)
        return;
    // 1 - nx^2 per column once per call: q = (1 - nx^2) - ny^2 is then the same
    // single-precision value that a per-pixel evaluation gives.
    float colQ[kCanvasWidth];
    const float frx = static_cast<float>(rx), fry = static_cast<float>(ry);
    for (int x = x0; x <= x1; ++x) {
        const float nx = static_cast<float>(x - cx) / frx;
        colQ[x] = 1.0f - nx * nx;
    }
    for (int y = y0; y <= y1; ++y) {
        const float ny = static_cast<float>(y - cy) / fry;
        const float ny2 = ny * ny;
        if (ny2 >= 1.0f)
            continue; // q <= 0 in the whole row
        std::uint32_t* row = frame[y];
        for (int x = x0; x <= x1; ++x) {
            const float q = colQ[x] - ny2;
            if (q > 0.0f) {
                const int w = blendWeight(strength * q * q);
                // Besides skipping blends without effect, this keeps a negative weight from
                // becoming a huge unsigned one.
                if (w > 0)
                    row[x] = blendWeighted(row[x], colour, static_cast<std::uint32_t>(w));
            }
        }
    }
}

// Each row covers the offsets between the ellipse's half-widths half a row nearer the centre line
// and half a row farther from it, which joins neighbouring rows where the curve is flat. With rx =
// 17 and ry = 4, the middle row covers offsets 16..17 and the end rows 0..8.
void Renderer::blendRingEllipse(int cx, int cy, int rx, int ry, std::uint32_t colour, float alpha) {
    if (rx <= 0 || ry <= 0)
        return;
    const std::uint32_t w = static_cast<std::uint32_t>(blendWeight(alpha));
    const float frx = static_cast<float>(rx), fry = static_cast<float>(ry);
    // With cy = 105 and ry = 4 this gives 0, so only the centre row and the lower half are drawn.
    const long long iFirst = std::max<long long>(-static_cast<long long>(ry), kRingTop - static_cast<long long>(cy));
    const long long iLast = std::min<long long>(ry, kRingBottom - static_cast<long long>(cy));
    for (long long i = iFirst; i <= iLast; ++i) {
        const long long row = cy + i;
        const float a = static_cast<float>(i < 0 ? -i : i);
        // On the centre row a - 0.5 is negative; the clamp makes the outer edge the full rx there.
        const float s = std::max(0.0f, (a - 0.5f) / fry);
        const float outer = std::sqrt(1.0f - s * s);
        const float in = (a + 0.5f) / fry;
        // On the end rows the farther edge lies outside the ellipse, where the root would be of a
        // negative number, so the span starts at the centre column.
        const int inner = in >= 1.0f ? 0 : static_cast<int>(std::sqrt(1.0f - in * in) * frx);
        const int outerX = static_cast<int>(outer * frx);
        if (outerX < inner)
            continue;
        std::uint32_t* p = frame[row];
        for (int j = inner; j <= outerX; ++j) {
            const long long xl = static_cast<long long>(cx) - j;
            const long long xr = static_cast<long long>(cx) + j;
            if (xl >= 0 && xl < kCanvasWidth)
                p[xl] = blendWeighted(p[xl], colour, w);
            if (xr >= 0 && xr < kCanvasWidth)
                p[xr] = blendWeighted(p[xr], colour, w);
        }
    }
}

} // namespace lake
