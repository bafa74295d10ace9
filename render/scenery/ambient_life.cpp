// Ambient life and the candle's light.
// Not painted yet: these hooks are called by the frame painter at their places and draw
// nothing until the ambient painters arrive.
#include "render/renderer.h"

namespace lake {

void Renderer::drawIceSparkles(float) {}
void Renderer::drawWildlifeEvent(float) {}
void Renderer::drawSplash(int, int, float) {}
void Renderer::drawCandleLight(const Params&, const Snapshot&, int, int, float) {}

} // namespace lake
