// Float samples to the 16-bit PCM the output device plays.
#pragma once

#include <cstdint>

namespace lake {

// x x 32767, saturated to -32768..32767 in float, then truncated toward zero; NaN gives 0.
// So 1.0 is 32767, -1.0 is -32767 and 0.99999 is 32766.
inline std::int16_t toPcm16(float x) {
    float y = x * 32767.0f;
    y = y > 32767.0f ? 32767.0f : y;
    y = y < -32768.0f ? -32768.0f : y;
    y = y == y ? y : 0.0f; // NaN passes both comparisons untouched
    return static_cast<std::int16_t>(y);
}

// frames stereo frames, interleaved left first into out (2 x frames values). [audio thread]
void convertToPcm16(const float* left, const float* right, std::int16_t* out, int frames);

} // namespace lake
