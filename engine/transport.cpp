/*
 * Copies the four host values into the core's transport exactly as given, replacing those of the
 * previous call.
 */
#include "engine/engine.h"
#include "engine/engine_core.h"

namespace lake {

// Placeholder until the transport lands.
void Engine::setHostTransport(double bpm, double ppqPosition, bool playing, bool positionValid) {
    core->transport.hostBpm = bpm;
    core->transport.hostPosition = ppqPosition;
    core->transport.hostPlaying = playing;
    core->transport.hostPositionValid = positionValid;
}

} // namespace lake
