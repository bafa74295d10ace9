// The process-wide wavetable bank of the five wavetable waters.
#pragma once

namespace lake {

// Placeholder until the wavetables land.
struct WaterTables {
    int built = 1;
};

// Built once per process on first use (thread-safe).
const WaterTables& waterTables();

} // namespace lake
