// The status row: the path or object count and the DROPS switch. Not drawn yet.
#include "render/overlay/overlay.h"

#include "render/renderer.h"
#include "render/ui_state.h"

namespace lake {

void Renderer::drawDropsSwitch(const Params&, const Snapshot&, const UiState&, const OverlayFrame&, float) {}
int overlayPathCount(const Params&) { return 0; }

} // namespace lake
