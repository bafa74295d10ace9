// Runs of set pixels shared by the scenery painters: a column or a row span, both ends
// included, clipped to the canvas. The colour is written as given, mark bit and all.
#pragma once

#include <algorithm>
#include <cstdint>

#include "render/renderer.h"

namespace lake {

// Sets rows first..last of column x.
inline void setColumn(Renderer& r, int x, int first, int last, std::uint32_t colour) {
    if (x < 0 || x >= kCanvasWidth)
        return;
    first = std::max(first, 0);
    last = std::min(last, kCanvasHeight - 1);
    for (int y = first; y <= last; ++y)
        r.frame[y][x] = colour;
}

// Sets columns first..last of row y.
inline void setRow(Renderer& r, int y, int first, int last, std::uint32_t colour) {
    if (y < 0 || y >= kCanvasHeight)
        return;
    first = std::max(first, 0);
    last = std::min(last, kCanvasWidth - 1);
    for (int x = first; x <= last; ++x)
        r.frame[y][x] = colour;
}

} // namespace lake
