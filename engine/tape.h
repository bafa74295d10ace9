// Sound sources of the Paper Radio and the exchange that hands a custom tape to the audio
// thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

namespace lake {

// Placeholder until the tapes land.
struct Tape {
    int kind = 0;
};

struct TapeExchange {
    std::shared_ptr<Tape> slots[3];
    std::shared_ptr<Tape> currentTape; // the UI side's copy
    std::mutex mutex;                  // UI side only
    std::int32_t uiSlot = 0;
    std::int32_t audioSlot = 2;
    std::int32_t sharedSlot = 1;
};

struct RadioState {
    const Tape* builtins = nullptr; // the six built-in tapes
    const Tape* tickTape = nullptr; // the radio tape of the current control tick
    double pathOrigin = 0.0;        // beats
    float pathLength = 0.0f;
    float pathPosition = 0.0f;

    void reset() {
        tickTape = nullptr;
        pathOrigin = 0.0;
        pathLength = 0.0f;
    }
};

// The six built-in tapes, built once per process.
const Tape* builtinTapes();

} // namespace lake
