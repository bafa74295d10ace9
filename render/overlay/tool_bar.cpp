// The tool bar: sliders and buttons of the current selection. Not drawn yet.
#include "render/overlay/overlay.h"

#include "render/renderer.h"
#include "render/ui_state.h"

namespace lake {

void Renderer::drawToolBar(const Params&, const Snapshot&, const UiState&, const OverlayFrame&, float) {}

} // namespace lake
