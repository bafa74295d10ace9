// What the pointer would do on the water: the armed object standing under it, the candle
// with its placement ring, or, with no tool, a cross and the name of the note it would play.
#include <algorithm>

#include "render/layout.h"
#include "render/note_name.h"
#include "render/renderer.h"
#include "render/ui_state.h"

namespace lake {

void Renderer::paintPointerPreview(const Params& eff, const UiState& ui, float t) {
    const int px = ui.pointerX, py = ui.pointerY;
    if (!inWaterBand(px, py) || ui.helpOverlay || ui.presetListOpen || ui.radioMenuOpen || ui.strengthDragSlot >= 0)
        return;
    // Over an object only the candle and the radio still preview.
    if (ui.objectAt(eff) >= 0 && ui.tool != IconKind::Fx && ui.tool != IconKind::Radio)
        return;
    if (ui.tool == IconKind::Fx) {
        const int cx = std::clamp(px, 11, 588), cy = std::clamp(py, 114, 303);
        blendRingEllipse(cx, cy, 17, 4, 0xFFDFAD, 0.7f);
        drawObjectOnWater(IconKind::Fx, cx, cy, std::min(static_cast<float>(cy - 114) / 189.0f, 1.0f), t, false);
    } else if (ui.tool == IconKind::Wave) {
        fillRect(px - 3, py, 7, 1, 0xACD4EA);
        fillRect(px, py - 2, 1, 5, 0xC5DEEF);
        // The D minor pentatonic step under the pointer, from D2.
        static constexpr int kSteps[5] = {0, 3, 5, 7, 10};
        const int n = std::min(20, static_cast<int>(21.0f * clamp01(static_cast<float>(px - 11) / 577.0f)));
        const int note = 38 + 12 * (n / 5) + kSteps[n % 5];
        drawTextCentred(std::clamp(px, 14, 586), std::max(py, 116) - 16, noteName(note), 0xE0F3FF);
    } else {
        drawObjectOnWater(ui.tool, px, py, clamp01(static_cast<float>(py - 114) / 189.0f), t, false);
    }
}

} // namespace lake
