#include "standalone/client_size.h"

namespace lake {

ClientSize standaloneClientSize(int screenWidth, int screenHeight) {
    const int byWidth = static_cast<int>(0.94 * static_cast<double>(screenWidth));
    // A client height of H - 105 allows a width of (H - 105) x 600 / 418.
    const int byHeight = static_cast<int>((600.0f * static_cast<float>(screenHeight) - 63000.0f) / 418.0f);
    int w = byWidth < 1200 ? byWidth : 1200;
    w = byHeight < w ? byHeight : w;
    return {w, w * 418 / 600};
}

} // namespace lake
