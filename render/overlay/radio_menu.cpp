// The radio source menu over the left of the lake: the built-in sources, the custom
// sample, LOAD FILE and, while a sample is loaded, REMOVE.
#include "render/overlay/radio_menu.h"

#include <string_view>

#include "render/overlay/overlay.h"
#include "render/renderer.h"
#include "render/ui_state.h"

namespace lake {

namespace {
constexpr std::uint32_t kCurrentSourceFace = 0x19354C;
} // namespace

void Renderer::drawRadioSourceMenu(const Params& eff, const Snapshot&, const UiState& ui, const OverlayFrame&, float) {
    const bool hasSample = !ui.tapeName.empty();
    const int n = radioSourceMenuRows(hasSample);
    // The line colour shows as a two-pixel border around header and rows.
    fillRect(8, 104, 244, 24 + kRadioMenuRowHeight * n, kOverlayLine);
    fillRect(10, 106, 240, 20, kOverlayDark);
    drawText(19, 113, "PAPER RADIO  /  SOURCE", kOverlayAccent, 1, false);
    drawText(236, 113, "X", kOverlayDim, 1, false);

    const int cur = decodeList(eff[ParamId::RadioSource], 6);
    const int hovered = radioSourceMenuRowAt(ui.pointerX, ui.pointerY, hasSample);
    for (int i = 0; i < n; ++i) {
        const int y0 = kRadioMenuRowsTop + kRadioMenuRowHeight * i;
        fillRect(10, y0, 240, kRadioMenuRowHeight,
                 i == hovered ? kOverlayLine : (i == cur ? kCurrentSourceFace : kOverlayPanel));
        if (i == cur)
            fillRect(10, y0, 2, kRadioMenuRowHeight, kOverlayAccent);
        std::string_view label;
        std::uint32_t colour = i == cur ? kOverlayAccent : kOverlayBright;
        if (i < 6) {
            label = kRadioSourceNames[i];
        } else if (i == 6) {
            label = hasSample ? std::string_view(ui.tapeName).substr(0, 36) : std::string_view("MY SAMPLE");
        } else if (i == 7) {
            label = "+ LOAD FILE   WAV / AIFF";
            colour = kOverlayAccent;
        } else {
            label = "- REMOVE SAMPLE FROM PROJECT";
            colour = kOverlayWarm;
        }
        drawText(20, y0 + 7, label, colour, 1, false);
    }
}

} // namespace lake
