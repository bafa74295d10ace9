// The help line at the foot of the canvas. Not drawn yet.
#include "render/overlay/overlay.h"

#include "render/renderer.h"
#include "render/ui_state.h"

namespace lake {

void Renderer::drawHelpLine(const Params&, const Snapshot&, const UiState&, const OverlayFrame&, float) {}
std::string radioSourceName(const UiState&, const Params&) { return {}; }

} // namespace lake
