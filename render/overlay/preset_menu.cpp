// The preset menu and the playing guide. Not drawn yet.
#include "render/overlay/overlay.h"

#include "render/renderer.h"
#include "render/ui_state.h"

namespace lake {

void Renderer::drawPresetMenu(const Params&, const Snapshot&, const UiState&, const OverlayFrame&, float) {}
void Renderer::drawPlayingGuide(const Params&, const Snapshot&, const UiState&, const OverlayFrame&, float) {}

} // namespace lake
