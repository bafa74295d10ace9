// The hand-over of the custom tape: a mutex on the UI side only, a three-slot exchange
// with a fresh bit towards the audio thread, which never locks and never frees a tape.
#include <utility>

#include "engine/engine.h"
#include "engine/engine_core.h"
#include "engine/radio/tape.h"

namespace lake {

// [ui thread] Called with the mutex held.
void TapeExchange::publish(std::shared_ptr<Tape> tape) {
    // The UI slot is not the audio side's; what it held is released here, on this thread.
    slots[uiSlot] = std::move(tape);
    uiSlot = sharedSlot.exchange(uiSlot | 4) & 3;
}

// [ui thread]
void Engine::setTape(std::shared_ptr<Tape> tape) {
    TapeExchange& x = core->tapeExchange;
    std::lock_guard<std::mutex> lock(x.mutex);
    x.currentTape = tape;
    x.publish(std::move(tape));
}

// [ui thread]
std::shared_ptr<Tape> Engine::getTape() {
    TapeExchange& x = core->tapeExchange;
    std::lock_guard<std::mutex> lock(x.mutex);
    return x.currentTape;
}

// [audio thread]
const Tape* chooseRadioTape(const Params& p, const TapeExchange& exchange, const Tape* builtins) {
    if (!decodeToggle(p[ParamId::RadioOn]) || !(p[ParamId::RadioBlend] > 0.0f))
        return nullptr;
    int source = decodeList(p[ParamId::RadioSource], 6);
    if (source == static_cast<int>(RadioSource::Custom))
        return exchange.audioTape();
    return builtins != nullptr ? builtins + source : nullptr;
}

// [audio thread]
bool takeHandedOverTape(EngineCore& core) {
    TapeExchange& x = core.tapeExchange;
    if (!x.fresh())
        return false;
    // Every radio lets go of the old tape before its slot can go back to the UI side,
    // which may release it.
    if (const Tape* old = x.audioTape())
        for (Voice& v : core.voices)
            if (v.radio.tape == old)
                v.radio.letGo();
    core.radio.tickTape = nullptr;
    x.take();
    core.samplesLeftInTick = 0;
    return true;
}

} // namespace lake
