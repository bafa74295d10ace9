// Noise and colour helpers of the scenery painters. All seed arithmetic is unsigned 32-bit
// with wrap-around.
#pragma once

#include <cmath>
#include <cstdint>

#include "render/canvas.h"

namespace lake {

// Step constants that spread element indices, columns, rows and layers over the hash input.
inline constexpr std::uint32_t kHashStepG = 0x9E3779B9u;
inline constexpr std::uint32_t kHashStepK = 0x94D049BBu;

// 2 x 2 ordered dither of the skies, indexed [row & 1][column & 1].
inline constexpr int kSkyDither[2][2] = {{0, 2}, {3, 1}};

// A float in 0..1 from the low 16 bits of the hash.
inline float noise16(std::uint32_t n) {
    return static_cast<float>(hash32(n) & 0xFFFFu) / 65535.0f;
}

// A smooth curve in 0..1 over t, lattice points one unit apart; seeds give unrelated curves.
inline float valueNoise(std::uint32_t seed, float t) {
    const int i = static_cast<int>(std::floor(t));
    const float f = t - static_cast<float>(i);
    const float a = noise16(seed + static_cast<std::uint32_t>(i) * kHashStepG);
    const float b = noise16(seed + static_cast<std::uint32_t>(i + 1) * kHashStepG);
    return a * (1.0f - f) + b * f;
}

// The colour the standard blend gives for destination c0, colour c1 and alpha t.
inline std::uint32_t mixColour(std::uint32_t c0, std::uint32_t c1, float t) {
    return blendColour(c0, c1, t);
}

} // namespace lake
