// The water shading comes in two builds of the same code, the portable one and one for
// processors with AVX2, chosen at run time; both give the same pixels.
#pragma once

#include "engine/snapshot.h"

namespace lake {

class Renderer;

enum class ShadingBuild { Best, Portable };

// Renderer::drawWaterSurface with the build named (Best: AVX2 where the processor has it).
void drawWaterSurfaceUsing(Renderer& r, const Snapshot& snapshot, float t, float light, ShadingBuild build);

} // namespace lake
