// The geometry of the radio source menu, shared by its painter and the surface's presses.
#pragma once

namespace lake {

// Rows: the six built-in sources, the custom sample, LOAD FILE and, while a sample is
// loaded, REMOVE. Each row is 20 pixels high from row 126, columns 10..249.
inline constexpr int kRadioMenuRowsTop = 126;
inline constexpr int kRadioMenuRowHeight = 20;
inline int radioSourceMenuRows(bool hasSample) { return hasSample ? 9 : 8; }
// The menu row under (x, y), or -1.
inline int radioSourceMenuRowAt(int x, int y, bool hasSample) {
    const int end = kRadioMenuRowsTop + kRadioMenuRowHeight * radioSourceMenuRows(hasSample);
    if (x < 10 || x > 249 || y < kRadioMenuRowsTop || y >= end)
        return -1;
    return (y - kRadioMenuRowsTop) / kRadioMenuRowHeight;
}

} // namespace lake
