// The water menu over the sky. Not drawn yet.
#include "render/overlay/overlay.h"

#include "render/renderer.h"
#include "render/ui_state.h"

namespace lake {

bool Renderer::drawWaterMenu(const Params&, const Snapshot&, const UiState&, const OverlayFrame&, float) { return false; }

} // namespace lake
