// The asynchronous import of an audio file. No import is started yet, so the timer's poll
// has nothing to take.
#include "surface/surface_logic.h"

namespace lake {

void SurfaceLogic::pollLoad() {}

} // namespace lake
