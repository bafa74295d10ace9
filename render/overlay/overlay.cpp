// The overlay: every panel, menu and text drawn over the painted lake, the last step of a
// frame. The panels are drawn in a fixed order, later ones over earlier ones; the values
// several lower panels share are worked out once, between the top bar and the shelf.
#include "render/overlay/overlay.h"

#include "render/layout.h"
#include "render/renderer.h"
#include "render/ui_state.h"

namespace lake {

void Renderer::drawOverlay(const Params& eff, const Snapshot& snapshot, const UiState& ui, float t) {
    OverlayFrame f;
    f.preset = decodeList(eff[ParamId::Preset], 17);
    f.presetDisplay = f.preset == 7 ? 0 : (f.preset < 7 ? f.preset + 1 : f.preset);
    f.water = decodeList(eff[ParamId::Water], 5);

    drawTopBar(eff, snapshot, ui, f, t);
    drawWaterButton(eff, snapshot, ui, f, t);
    f.waterMenuShown = drawWaterMenu(eff, snapshot, ui, f, t);
    drawTempoReadout(eff, snapshot, ui, f, t);
    drawPresetSelector(eff, snapshot, ui, f, t);
    drawLevelMeters(eff, snapshot, ui, f, t);
    drawTopBarButtons(eff, snapshot, ui, f, t);

    // The lower area: shelf, tool bar, help line and status row.
    fillRect(0, kShelfTop, kCanvasWidth, kCanvasHeight - kShelfTop, kOverlayDark);
    fillRect(0, kShelfTop, kCanvasWidth, 1, kOverlayLine);

    f.activeKind = shelfActiveKind(ui, eff);
    f.pathTarget = toolBarPathTarget(ui, eff);
    resolvePathTarget(f.binding, eff, f.pathTarget < 10 ? f.pathTarget : 10);
    f.radioName = radioSourceName(ui, eff);
    f.pathCount = overlayPathCount(eff);

    drawObjectShelf(eff, snapshot, ui, f, t);
    drawToolBar(eff, snapshot, ui, f, t);
    drawHelpLine(eff, snapshot, ui, f, t);
    drawDropsSwitch(eff, snapshot, ui, f, t);
    if (ui.radioMenuOpen)
        drawRadioSourceMenu(eff, snapshot, ui, f, t);
    if (ui.presetListOpen)
        drawPresetMenu(eff, snapshot, ui, f, t);
    if (ui.helpOverlay)
        drawPlayingGuide(eff, snapshot, ui, f, t);
}

} // namespace lake
