// Computer keys and MIDI short messages of the standalone program. Not played yet: no-ops.
#include "surface/surface_logic.h"

namespace lake {

void SurfaceLogic::releaseAllNotes() {}
void SurfaceLogic::onComputerKey(std::uint32_t, bool) {}
void SurfaceLogic::onMidiShortMessage(std::uint32_t) {}

} // namespace lake
