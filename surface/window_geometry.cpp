/*
 * Does the window's integer scaling and the paint timer's smoothing; only the timer keeps state
 * between calls.
 */
#include "surface/window_geometry.h"

namespace lake {

CanvasPoint mapPointerToCanvas(int x, int y, int clientWidth, int clientHeight) {
    const int w = clientWidth < 2 ? 1 : clientWidth;
    const int h = clientHeight < 2 ? 1 : clientHeight;
    // Mouse coordinates are signed 16-bit, so x * 600 stays far inside int range.
    return {x * 600 / w, y * 418 / h};
}

PixelRect keepCanvasAspect(PixelRect r, PixelRect insets, SizingEdge edge) {
    const int clientWidth = (r.right - r.left) - (insets.right - insets.left);
    // A window 916 wide with insets -8, -31, 8, 8 has a client width of 900, so the height is 627
    // + 39 = 666.
    const int height = clientWidth * 418 / 600 + (insets.bottom - insets.top);
    if (edge == SizingEdge::Top || edge == SizingEdge::TopLeft || edge == SizingEdge::TopRight)
        r.top = r.bottom - height;
    else
        r.bottom = r.top + height;
    return r;
}

unsigned PaintTimer::addPaint(double seconds) {
    const double d = seconds < 0.04 ? seconds : 0.04;
    // From zero, 40 ms paints give averages of 3.2, 6.1 and 8.9 ms, so the third slows the timer.
    avgPaintSeconds += (d - avgPaintSeconds) * 0.08;
    if (slowTimer == 0 && avgPaintSeconds > 0.008) {
        slowTimer = 1;
        return kSlowPaintMs;
    }
    if (slowTimer == 1 && avgPaintSeconds < 0.005) {
        slowTimer = 0;
        return kFastPaintMs;
    }
    return 0;
}

} // namespace lake
