// Drops falling on the water: their state and sound.
#pragma once

namespace lake {

// Placeholder until drops land.
struct Drop {
    float x = 0.0f, y = 0.0f;
    float amplitude = 0.0f;
    float gain = 0.0f;
    float age = 0.0f;
    void silence() { *this = Drop{}; }
};

} // namespace lake
