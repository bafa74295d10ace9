/*
 * Keeps the UI side's current tape behind one mutex; getTape returns a shared_ptr copy, so a
 * caller's tape survives a later setTape.
 */
#include "engine/engine.h"
#include "engine/engine_core.h"

namespace lake {

// Placeholder until the tapes land.
const Tape* builtinTapes() {
    static const Tape tapes[6]{};
    return tapes;
}

void Engine::setTape(std::shared_ptr<Tape> tape) {
    std::lock_guard<std::mutex> lock(core->tapeExchange.mutex);
    core->tapeExchange.currentTape = std::move(tape);
}

std::shared_ptr<Tape> Engine::getTape() {
    std::lock_guard<std::mutex> lock(core->tapeExchange.mutex);
    return core->tapeExchange.currentTape;
}

} // namespace lake
