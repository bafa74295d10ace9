// Drops falling on the water: short sine chirps that sounding voices (and the lilies'
// beats) throw into the lake, each with its own pitch, decay, stereo position and splash.
#pragma once

#include <cstdint>

#include "engine/params.h"

namespace lake {

struct Drop {
    float x = 0.0f, y = 0.0f; // lake position; x pans the drop
    float age = 0.0f;         // seconds since the spawn
    float sampleRate = 0.0f;  // the rate at the spawn
    float frequency = 0.0f;   // Hz
    float decayTime = 0.0f;   // seconds
    float amplitude = 0.0f;   // peak; 0 = the slot is free
    float fall = 0.0f;        // depth of the initial pitch fall, 0.11..0.27
    float re = 1.0f, im = 0.0f, cos = 1.0f, sin = 0.0f; // phasor and its rotation
    float gain = 0.0f, gainStep = 0.0f;
    std::uint8_t dying = 0;   // fades out quickly

    void silence() { *this = Drop{}; }
};

// What a new drop starts with; the slot is taken in turn (dropWrite mod 16), overwriting
// whatever sounds there.
struct DropStart {
    float x, y;
    float sampleRate;
    float frequency;
    float decayTime;
    float amplitude;
    float fall;
};

// Fills slot dropWrite mod count and advances dropWrite. Returns the drop.
Drop& placeDrop(Drop* drops, int count, std::uint32_t& dropWrite, const DropStart& start);

// Once per control tick: envelope targets, pitch and per-sample gain steps; frees finished
// drops. enabled = Spray > 0 and Drops on; dt = tick length, ticks = samples per tick.
void tickDrops(Drop* drops, int count, bool enabled, float dt, int ticks);

// Adds the sounding drops to len samples of the buffers. [audio thread]
void renderDrops(Drop* drops, int count, float* left, float* right, int len);

struct EngineCore;
// Once per control tick after the voices: the drops' tick (p = the tick's working copy) and
// the smoothed means of the active voices' BASS amount and pull depth. [audio thread]
void tickDropsAndMeans(EngineCore& core, const Params& p);

} // namespace lake
