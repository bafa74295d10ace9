#include "render/renderer.h"

#include <cstring>

namespace lake {

Renderer::Renderer() : waterKey(-1), seed(0) {
    std::memset(frame, 0, sizeof(frame));
    std::memset(background, 0, sizeof(background));
    std::memset(icons, 0, sizeof(icons));
    // Each fixed icon is painted at anchor (32, 29), whose 29 x 17 map covers frame
    // columns 18..46 and rows 25..41. Row 29 is above the water, so the lit candle is
    // cached without its glow; slot 9 holds the candle painted unlit.
    static constexpr int kSlots[] = {1, 2, 3, 4, 5, 7, 8, 9};
    for (int slot : kSlots) {
        for (int r = 0; r < kIconHeight; ++r)
            std::memset(&frame[25 + r][18], 0, kIconWidth * sizeof(std::uint32_t));
        const bool unlit = slot == kUnlitCandleSlot;
        paintObjectIcon(unlit ? IconKind::Fx : slot, 32, 29, 0.0f, unlit);
        for (int r = 0; r < kIconHeight; ++r)
            std::memcpy(icons[slot][r], &frame[25 + r][18], kIconWidth * sizeof(std::uint32_t));
    }
    std::memset(frame, 0, sizeof(frame));
}

} // namespace lake
