// lake::SampleDecoder: how one sample of an audio file's data is turned into a float.
#pragma once

#include <cstdint>

namespace lake {

struct SampleDecoder {
    std::int32_t bytesPerSample = 2;
    bool littleEndian = true; // RIFF files and AIFC "sowt"
    bool isFloat = false;
    std::int32_t bits = 16;   // 8, 16, 24 or 32 for integers; 32 or 64 for floats
    bool riff = true;         // 8-bit samples of a RIFF/WAVE file are unsigned

    // The sample at bytes (bytesPerSample of them): integers scaled to -1..1 by
    // 2^(bits - 1), floats as stored (so possibly out of range or not a number).
    float decode(const std::uint8_t* bytes) const;
};

} // namespace lake
