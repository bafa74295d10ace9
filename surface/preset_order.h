// Factory preset indices as the surface steps through them. The menu and the arrows show
// the start-up set first: display order 7, 0, 1, ..., 6, 8, ..., 17.
#pragma once

#include "engine/presets.h"

namespace lake {

// Any integer to 0..17; a negative n wraps from the top (-1 gives 17, -19 gives 17).
inline int wrapPresetIndex(int n) {
    const int r = n % kPresetCount;
    return r < 0 ? r + kPresetCount : r;
}

// Display position of preset p (0..17).
inline int presetDisplayPosition(int p) { return p == 7 ? 0 : (p < 7 ? p + 1 : p); }

// Preset shown at display position d; d wraps like a preset index, so d - 1 from the first
// position gives the last.
inline int presetAtDisplayPosition(int d) {
    const int w = wrapPresetIndex(d);
    return w == 0 ? 7 : (w < 8 ? w - 1 : w);
}

} // namespace lake
