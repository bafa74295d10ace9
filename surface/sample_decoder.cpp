#include "surface/sample_decoder.h"

#include <cstring>

namespace lake {

// [loader thread]
float SampleDecoder::decode(const std::uint8_t* bytes) const {
    if (bytesPerSample < 1 || bytesPerSample > 8)
        return 0.0f;
    std::uint64_t v = 0;
    if (littleEndian) {
        for (int i = bytesPerSample - 1; i >= 0; --i)
            v = (v << 8) | bytes[i];
    } else {
        for (int i = 0; i < bytesPerSample; ++i)
            v = (v << 8) | bytes[i];
    }
    if (isFloat) {
        if (bits == 64) {
            double d;
            std::memcpy(&d, &v, sizeof d);
            return static_cast<float>(d);
        }
        const std::uint32_t w = static_cast<std::uint32_t>(v);
        float f;
        std::memcpy(&f, &w, sizeof f);
        return f;
    }
    if (bits == 8 && riff)
        return (static_cast<float>(v) - 128.0f) / 128.0f;
    if (bits < 1 || bits > 32)
        return 0.0f;
    // Two's complement of `bits` bits: subtract 2^bits when the sign bit is set. Scaling by
    // a power of two is exact, so the one rounding is to float.
    std::int64_t s = static_cast<std::int64_t>(v & ((std::uint64_t{1} << bits) - 1));
    if ((s >> (bits - 1)) & 1)
        s -= std::int64_t{1} << bits;
    return static_cast<float>(static_cast<double>(s) / static_cast<double>(std::uint64_t{1} << (bits - 1)));
}

} // namespace lake
