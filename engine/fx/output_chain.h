// The end of every sub-block: the drops' sound, then per sample the de-click tails, level,
// expression, the candle FX, the echo, the SPACE reverb, loudness compensation, the soft
// clip and the output meters.
#pragma once

#include <cmath>

#include "engine/params.h"

namespace lake {

struct EngineCore;

// smoothstep(u) = c² (3 - 2c) with c = u clamped to 0..1 (NaN to 0).
inline float smoothstep01(float u) {
    float c = u > 0.0f ? (u < 1.0f ? u : 1.0f) : 0.0f;
    return c * c * (3.0f - 2.0f * c);
}

// The extra-long reverb blend for a Space value: smoothstep((Space - 0.9) / 0.1); computed
// at the block start from the block copy.
inline float spaceBlendTarget(float space) { return smoothstep01((space - 0.9f) / 0.1f); }

// The soft clip of the output: 0.964 y / sqrt(y² + 1), which approaches ±0.964 and never
// reaches it. y is limited to ±1000 (where the curve is within 5e-7 of its ceiling): in
// float arithmetic a larger y would round onto the ceiling, and beyond ~1.8e19 y² would
// overflow and the output fall silent.
inline float softClip(float y) {
    y = y < -1000.0f ? -1000.0f : (y > 1000.0f ? 1000.0f : y);
    return 0.964f * y / std::sqrt(y * y + 1.0f);
}

// len samples of the buffers, which hold the voice sum, become the engine's output.
// blockParams: the block copy (the candle reads it); p: the tick's working copy.
// [audio thread]
void renderOutput(EngineCore& core, float* left, float* right, int len, const Params& blockParams, const Params& p,
                  float blendTarget);

} // namespace lake
