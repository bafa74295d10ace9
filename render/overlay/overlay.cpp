// The overlay: every panel, menu and text drawn over the painted lake, the last step of a
// frame. It draws nothing yet; the panels arrive with their painters.
#include "render/renderer.h"

namespace lake {

void Renderer::drawOverlay(const Params&, const Snapshot&, const UiState&, float) {}

} // namespace lake
