// The object shelf below the lake: nine cells from which a tool is armed, with live icons,
// the active and hovered cells, and in-use marks for the single objects and the paths.
#include "render/layout.h"
#include "render/overlay/overlay.h"
#include "render/renderer.h"
#include "render/ui_state.h"

namespace lake {

namespace {

constexpr std::uint32_t kShelfSeparator = 0x405874;

} // namespace

int shelfActiveKind(const UiState& ui, const Params& p) {
    if (ui.pathTool)
        return IconKind::Path;
    const int sel = ui.selectedObject;
    if (sel < 0)
        return ui.tool;
    // A single object that is off selects nothing on the shelf: the pointer plays.
    if (sel == 8)
        return decodeToggle(p[ParamId::EchoOn]) ? IconKind::Echo : IconKind::Wave;
    if (sel == 9)
        return decodeToggle(p[ParamId::FxOn]) ? IconKind::Fx : IconKind::Wave;
    if (sel == 10)
        return decodeToggle(p[ParamId::RadioOn]) ? IconKind::Radio : IconKind::Wave;
    if (sel < kObjectSlots)
        return decodeList(p[ParamId::ObjectType + 3 * sel], 4);
    return ui.tool;
}

void Renderer::drawObjectShelf(const Params& eff, const Snapshot&, const UiState& ui, const OverlayFrame& f, float t) {
    const int active = f.activeKind;
    const int hover = ui.shelfSlotAt();
    const bool fxOn = decodeToggle(eff[ParamId::FxOn]);
    for (int s = 0; s < kShelfCells; ++s) {
        const int k = kShelfKinds[s];
        const int x0 = shelfCellLeft(s);
        if (s == 2) // between the pointer tools and the objects
            fillRect(139, 323, 1, 28, kShelfSeparator);
        if (active == k || hover == k) {
            fillRect(x0, 319, 62, 36, active == k ? kOverlayCell : kOverlayPanel);
            if (active == k)
                fillRect(x0, 319, 62, 1, kKindColours[k]);
        }
        const bool bypassed = k == IconKind::Fx && fxOn && decodeToggle(eff[ParamId::FxBypass]);
        paintObjectIcon(k, x0 + 32, 327, 0.65f * t, bypassed);
        drawTextCentred(x0 + 32, 344, kKindNames[k],
                        active == k ? kKindColours[k] : (hover == k ? kOverlayBright : kOverlayDim));
        bool inUse = false;
        switch (k) {
        case IconKind::Echo: inUse = decodeToggle(eff[ParamId::EchoOn]); break;
        case IconKind::Fx: inUse = fxOn; break;
        case IconKind::Radio: inUse = decodeToggle(eff[ParamId::RadioOn]); break;
        case IconKind::Path: inUse = f.pathCount != 0; break;
        default: break; // the stones and the lily are counted by the status row
        }
        if (inUse)
            fillRect(x0 + 54, 324, 3, 3, kKindColours[k]);
    }
    fillRect(0, kToolBarTop, kCanvasWidth, 1, kOverlayLine);
}

} // namespace lake
