// The 224 x 144 water-surface wave simulation that notes, the pointer, drops and objects
// disturb, and that both the sound and the picture read.
#pragma once

#include <cstdint>

namespace lake {

// Placeholder until the simulation lands.
struct WaterTickCounters {
    std::uint32_t ticks = 0;
    void reset() { ticks = 0; }
};

struct WaterField {
    void clear() {} // wave planes and per-object states
};

} // namespace lake
