// The window's arithmetic, kept apart from the Win32 calls: the pointer mapped into canvas
// pixels, the sizing rectangle that keeps the canvas's 600 : 418 aspect, and the paint
// timer that slows down while painting is expensive.
#pragma once

#include <cstdint>

namespace lake {

struct CanvasPoint {
    std::int32_t x, y;
};

// Client pixel (x, y) in canvas pixels: x * 600 / width, y * 418 / height, truncated toward
// zero. A width or height below 2 counts as 1. Points outside the client area (the mouse
// is captured) map outside the canvas without clamping.
CanvasPoint mapPointerToCanvas(int x, int y, int clientWidth, int clientHeight);

struct PixelRect {
    std::int32_t left, top, right, bottom;
};

// The edge being dragged, numbered like WMSZ_LEFT .. WMSZ_BOTTOMRIGHT.
enum class SizingEdge : int {
    Left = 1, Right = 2, Top = 3, TopLeft = 4, TopRight = 5, Bottom = 6, BottomLeft = 7, BottomRight = 8,
};

// The proposed window rectangle with its height set from its width so that the client area
// keeps 600 : 418. insets is the frame of an empty client rectangle (left and top negative).
// Dragging a top edge moves the top; every other edge moves the bottom.
PixelRect keepCanvasAspect(PixelRect proposed, PixelRect insets, SizingEdge edge);

// Smallest window size the standalone window can be dragged to.
inline constexpr int kMinTrackWidth = 760;
inline constexpr int kMinTrackHeight = 565;

inline constexpr unsigned kFastPaintMs = 25;
inline constexpr unsigned kSlowPaintMs = 50;

// The repaint timer's period follows a smoothed paint time: above 8 ms it slows to 50 ms,
// below 5 ms it returns to 25 ms; a single paint counts at most 40 ms.
struct PaintTimer {
    double avgPaintSeconds = 0.0;
    std::uint8_t slowTimer = 0;

    // Adds one paint of the given duration; returns the new period in ms when the timer
    // must be set again, else 0.
    unsigned addPaint(double seconds);
};

} // namespace lake
