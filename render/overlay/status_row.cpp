// The status row at the right end of the bottom line: the path count (with the path tool)
// or the count of used object slots, and the DROPS switch.
#include <string>

#include "render/layout.h"
#include "render/overlay/overlay.h"
#include "render/overlay/path_state.h"
#include "render/renderer.h"
#include "render/ui_state.h"

namespace lake {

namespace {

constexpr std::uint32_t kDropsOnFace = 0x12313E;
constexpr std::uint32_t kDropsOffFace = 0x402835;
constexpr std::uint32_t kDropsOnEdge = 0x248881;

// The drop icon: for each row from 405 its first and last column.
struct MaskRow {
    int y, x0, x1;
};
constexpr MaskRow kDropMask[] = {{405, 514, 514}, {406, 514, 514}, {407, 513, 515}, {408, 513, 515}, {409, 512, 516},
                                 {410, 512, 516}, {411, 511, 517}, {412, 511, 517}, {413, 513, 515}};

} // namespace

int overlayPathCount(const Params& p) {
    int n = candleHasPath(p) ? 1 : 0;
    // The main path counts for its target (the candle's 11 is not among 1..10).
    const int e = mainPathTarget(p);
    for (int t = 1; t <= kPathBlocks; ++t)
        n += (e == t || decodeToggle(p[pathBlockIndex(t) + BlockHasPath])) ? 1 : 0;
    n += radioHasPath(p) ? 1 : 0;
    return n;
}

void Renderer::drawDropsSwitch(const Params& eff, const Snapshot&, const UiState& ui, const OverlayFrame& f, float) {
    if (ui.pathTool) {
        const int n = f.pathCount;
        drawText(442, 407, std::to_string(n) + (n == 1 ? " PATH" : " PATHS"), kOverlayDim, 1, false);
    } else {
        drawText(477, 407, std::to_string(usedObjectSlots(eff)) + "/8", kOverlayDim, 1, false);
    }

    const bool lit = decodeToggle(eff[ParamId::Drops]) && eff[ParamId::Spray] > 0.0f;
    const bool hovered = kDropsZone.contains(ui.pointerX, ui.pointerY);
    const int x0 = kDropsZone.x0, y0 = kDropsZone.y0;
    const int w = kDropsZone.x1 - x0 + 1, h = kDropsZone.y1 - y0 + 1;
    fillRect(x0, y0, w, h, hovered ? kOverlayLine : (lit ? kDropsOnFace : kDropsOffFace));
    fillRect(x0, y0, w, 1, lit ? kDropsOnEdge : kOverlayWarm);
    const std::uint32_t drop = lit ? kOverlayAccent : kOverlayWarm;
    for (const MaskRow& r : kDropMask)
        fillRect(r.x0, r.y, r.x1 - r.x0 + 1, 1, drop);
    putPixel(513, 410, kOverlayDark);
    putPixel(513, 411, kOverlayDark);
    if (!lit) {
        // A stroke across the drop, a dark line under a warm one.
        for (int y = 405; y <= 413; ++y)
            putPixel(923 - y, y, kOverlayDark);
        for (int y = 406; y <= 414; ++y)
            putPixel(924 - y, y, kOverlayWarm);
    }
    drawText(525, 407, lit ? "DROPS ON" : "DROPS OFF", lit ? kOverlayAccent : kOverlayWarm, 1, false);
}

} // namespace lake
