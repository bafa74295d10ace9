// Drawing a path stroke on the water. Strokes are not recorded yet: no-op.
#include "surface/surface_logic.h"

namespace lake {

void SurfaceLogic::addStrokePoint() {}

} // namespace lake
