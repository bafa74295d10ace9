// One of the sixteen voices, and what the note logic keeps beside them.
#pragma once

#include <cstdint>

#include "engine/params.h"

namespace lake {

// Placeholder until the voices land.
struct GlideStart {
    bool active = false;
};

struct Voice {
    bool active = false;
    void init() { *this = Voice{}; } // the constructed state
};

struct VoiceBookkeeping {
    std::int32_t voiceStarts = 0;
    float startVelocityPeak = 0.0f;
    std::int32_t currentVoiceMode = 0;
    std::uint8_t keysPathRunning = 0;
    void clearHeldNotes() {}
};

} // namespace lake
