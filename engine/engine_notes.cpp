#include "engine/engine.h"
#include "engine/engine_core.h"

namespace lake {

// Placeholders until the voices land.
void Engine::noteOn(int note, float velocity, int id, int channel) { (void)note; (void)velocity; (void)id; (void)channel; }
void Engine::noteOff(int note, int id, int channel) { (void)note; (void)id; (void)channel; }
void Engine::notePressure(int note, int id, float pressure, int channel) { (void)note; (void)id; (void)pressure; (void)channel; }

} // namespace lake
