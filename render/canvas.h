// The canvas convention shared by every painter: 600 x 418 pixels of 0x00RRGGBB, top-down,
// row stride 600. The top byte is not colour; the scenery uses bit 24 as a "leave unshaded"
// mark in the water band. Also the standard blend and the integer hash of the painters.
#pragma once

#include <cstdint>

namespace lake {

inline constexpr int kCanvasWidth = 600;
inline constexpr int kCanvasHeight = 418;

// Bit 24 of a water-band pixel: the water shading copies it without shading it.
inline constexpr std::uint32_t kSceneryMark = 0x1000000u;

// Weight of the standard blend, 0..256: (int)(min(alpha, 1) x 256), 0 for alpha < 0 or NaN.
inline int blendWeight(float alpha) {
    if (!(alpha > 0.0f))
        return 0;
    return alpha >= 1.0f ? 256 : static_cast<int>(alpha * 256.0f);
}

// The standard blend of colour c over destination d at weight w (0..256): red and blue in
// one multiply, green in another; no intermediate exceeds 32 bits (0xFF00FF x 256 < 2^32).
inline std::uint32_t blendWeighted(std::uint32_t d, std::uint32_t c, std::uint32_t w) {
    const std::uint32_t iw = 256u - w;
    const std::uint32_t rb = (((c & 0xFF00FFu) * w + (d & 0xFF00FFu) * iw) >> 8) & 0xFF00FFu;
    const std::uint32_t g = (((c & 0xFF00u) * w + (d & 0xFF00u) * iw) >> 8) & 0xFF00u;
    return rb | g;
}

inline std::uint32_t blendColour(std::uint32_t d, std::uint32_t c, float alpha) {
    return blendWeighted(d, c, static_cast<std::uint32_t>(blendWeight(alpha)));
}

// Integer hash of scattered detail (stars, sparkles, noise). Painters feed it
// i x 0x9E3779B9 + a constant for the i-th element, all in unsigned 32-bit arithmetic.
inline std::uint32_t hash32(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

} // namespace lake
