// Horizon silhouettes of the five waters besides LAKE, painted last in their scenery.
// Not painted yet: until the horizon painters arrive these leave the scenery as it is.
#include "render/renderer.h"

namespace lake {

void Renderer::paintDeepSeaHorizon() {}
void Renderer::paintMistHorizon() {}
void Renderer::paintIceHorizon() {}
void Renderer::paintSurfHorizon() {}
void Renderer::paintLagoonHorizon() {}

} // namespace lake
