// The window's arithmetic: pointer to canvas, the aspect kept while sizing, and the paint
// timer's switch between 25 and 50 ms.
#include <gtest/gtest.h>

#include "surface/window_geometry.h"

namespace {

using lake::CanvasPoint;
using lake::PixelRect;
using lake::SizingEdge;

TEST(PointerMapping, ClientPixelsToCanvasPixels) {
    struct Case {
        int x, y, width, height;
        int cx, cy;
    };
    const Case cases[] = {
        {0, 0, 1200, 836, 0, 0},
        {1199, 835, 1200, 836, 599, 417},    // last client pixel is the last canvas pixel
        {1, 1, 1200, 836, 0, 0},             // 600 / 1200 truncates
        {600, 418, 1200, 836, 300, 209},
        {599, 417, 600, 418, 599, 417},      // identity at the canvas's own size
        {100, 100, 951, 662, 63, 63},        // 60000 / 951 = 63.09, 41800 / 662 = 63.14
        {-1, -1, 1200, 836, 0, 0},           // toward zero, not toward minus infinity
        {-3, -5, 1200, 836, -1, -2},
        {1300, 900, 1200, 836, 650, 450},    // captured drags run past the canvas unclamped
        {5, 7, 0, 0, 3000, 2926},            // degenerate client: divisor 1
        {5, 7, 1, 1, 3000, 2926},
        {5, 7, 2, 2, 1500, 1463},
        {-32768, 32767, 1, 1, -19660800, 13696606}, // the signed 16-bit extremes do not overflow
    };
    for (const Case& c : cases) {
        const CanvasPoint p = lake::mapPointerToCanvas(c.x, c.y, c.width, c.height);
        EXPECT_EQ(p.x, c.cx) << c.x << "," << c.y << " in " << c.width << "x" << c.height;
        EXPECT_EQ(p.y, c.cy) << c.x << "," << c.y << " in " << c.width << "x" << c.height;
    }
}

TEST(SizingAspect, HeightFollowsWidthOnTheDraggedSide) {
    // A frame of 8 pixels at the sides and bottom and 31 at the top (caption included).
    const PixelRect insets{-8, -31, 8, 8};
    const PixelRect proposed{100, 50, 100 + 1216, 50 + 500}; // client width 1200
    // 1200 x 418 / 600 = 836, plus 39 of frame: the window is 875 high.
    struct Case {
        SizingEdge edge;
        bool topMoves;
    };
    const Case cases[] = {
        {SizingEdge::Left, false},     {SizingEdge::Right, false},      {SizingEdge::Top, true},
        {SizingEdge::TopLeft, true},   {SizingEdge::TopRight, true},    {SizingEdge::Bottom, false},
        {SizingEdge::BottomLeft, false}, {SizingEdge::BottomRight, false},
    };
    for (const Case& c : cases) {
        const PixelRect r = lake::keepCanvasAspect(proposed, insets, c.edge);
        EXPECT_EQ(r.left, proposed.left);
        EXPECT_EQ(r.right, proposed.right);
        if (c.topMoves) {
            EXPECT_EQ(r.bottom, proposed.bottom) << static_cast<int>(c.edge);
            EXPECT_EQ(r.top, proposed.bottom - 875) << static_cast<int>(c.edge);
        } else {
            EXPECT_EQ(r.top, proposed.top) << static_cast<int>(c.edge);
            EXPECT_EQ(r.bottom, proposed.top + 875) << static_cast<int>(c.edge);
        }
    }
}

TEST(SizingAspect, ClientHeightTruncates) {
    const PixelRect insets{-8, -31, 8, 8};
    // Client widths 601 and 599: 418.69 and 417.30 truncate to 418 and 417.
    EXPECT_EQ(lake::keepCanvasAspect({0, 0, 617, 10}, insets, SizingEdge::Bottom).bottom, 418 + 39);
    EXPECT_EQ(lake::keepCanvasAspect({0, 0, 615, 10}, insets, SizingEdge::Bottom).bottom, 417 + 39);
    // Without a frame the client is the whole rectangle.
    EXPECT_EQ(lake::keepCanvasAspect({10, 20, 610, 30}, {0, 0, 0, 0}, SizingEdge::Right).bottom, 20 + 418);
}

TEST(PaintTimer, SlowsAboveEightMillisecondsAndReturnsBelowFive) {
    lake::PaintTimer timer;
    // A paint of a whole second counts as 40 ms: the smoothed time is 3.2 ms after one,
    // 6.1 ms after two and 8.85 ms after three such paints, so only the third slows down.
    EXPECT_EQ(timer.addPaint(1.0), 0u);
    EXPECT_EQ(timer.addPaint(1.0), 0u);
    EXPECT_EQ(timer.addPaint(1.0), lake::kSlowPaintMs);
    EXPECT_EQ(timer.slowTimer, 1);
    EXPECT_NEAR(timer.avgPaintSeconds, 0.04 * (1.0 - 0.92 * 0.92 * 0.92), 1e-12);
    // Already slow: a further expensive paint sets nothing again.
    EXPECT_EQ(timer.addPaint(0.02), 0u);

    // Cheap paints bring it down; it returns to 25 ms at the first average below 5 ms.
    int paints = 0;
    unsigned period = 0;
    while (period == 0 && paints < 100) {
        const double before = timer.avgPaintSeconds;
        period = timer.addPaint(0.0);
        ++paints;
        if (period == 0) {
            EXPECT_GE(timer.avgPaintSeconds, 0.005) << "paint " << paints << " from " << before;
        }
    }
    EXPECT_EQ(period, lake::kFastPaintMs);
    EXPECT_LT(timer.avgPaintSeconds, 0.005);
    EXPECT_EQ(timer.slowTimer, 0);
}

TEST(PaintTimer, BetweenTheThresholdsTheModeStays) {
    struct Case {
        std::uint8_t slow;
        double average;
        double paint;
    };
    // Exactly 8 ms does not slow down and exactly 5 ms does not speed up (strict
    // comparisons); anything in between keeps the current period.
    const Case cases[] = {{0, 0.008, 0.008}, {1, 0.005, 0.005}, {0, 0.006, 0.007}, {1, 0.0065, 0.0055}};
    for (const Case& c : cases) {
        lake::PaintTimer timer;
        timer.slowTimer = c.slow;
        timer.avgPaintSeconds = c.average;
        EXPECT_EQ(timer.addPaint(c.paint), 0u) << c.average;
        EXPECT_EQ(timer.slowTimer, c.slow);
    }
    lake::PaintTimer fast;
    fast.avgPaintSeconds = 0.0052;
    fast.slowTimer = 1;
    EXPECT_EQ(fast.addPaint(0.0), lake::kFastPaintMs); // 0.0052 x 0.92 = 0.00478
}

} // namespace
