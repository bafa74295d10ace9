// The top bar: title, water button, tempo, preset selector, meters and buttons. Not drawn yet.
#include "render/overlay/overlay.h"

#include "render/renderer.h"
#include "render/ui_state.h"

namespace lake {

void Renderer::drawTopBar(const Params&, const Snapshot&, const UiState&, const OverlayFrame&, float) {}
void Renderer::drawWaterButton(const Params&, const Snapshot&, const UiState&, const OverlayFrame&, float) {}
void Renderer::drawTempoReadout(const Params&, const Snapshot&, const UiState&, const OverlayFrame&, float) {}
void Renderer::drawPresetSelector(const Params&, const Snapshot&, const UiState&, const OverlayFrame&, float) {}
void Renderer::drawLevelMeters(const Params&, const Snapshot&, const UiState&, const OverlayFrame&, float) {}
void Renderer::drawTopBarButtons(const Params&, const Snapshot&, const UiState&, const OverlayFrame&, float) {}

} // namespace lake
