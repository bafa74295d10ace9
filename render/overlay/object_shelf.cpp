// The object shelf below the lake. Not drawn yet.
#include "render/overlay/overlay.h"

#include "render/renderer.h"
#include "render/ui_state.h"

namespace lake {

void Renderer::drawObjectShelf(const Params&, const Snapshot&, const UiState&, const OverlayFrame&, float) {}
int shelfActiveKind(const UiState& ui, const Params&) { return ui.tool; }

} // namespace lake
