// Builds small WAV, AIFF and AIFC files in memory, byte by byte, for the reader's tests and
// the fuzzer's seeds: every container, sample format and byte order the reader takes.
// Independent of the reader: sizes and headers are written as the formats define them.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace lake::test {

using Bytes = std::vector<std::uint8_t>;

enum class Container { Wav, WavExtensible, Aiff, Aifc };

struct AudioFileSpec {
    Container container = Container::Wav;
    int channels = 1;
    std::uint32_t rate = 48000;
    int bits = 16;
    bool isFloat = false;
    std::uint32_t frames = 960;
    // AIFC compression type ("NONE", "twos", "sowt", "fl32", "fl64", ...).
    std::string compression = "NONE";
    // The extensible sub-format's leading tag (1 PCM, 3 float) and whether the rest of the
    // GUID is the standard one.
    std::uint16_t subFormat = 1;
    bool standardGuid = true;
    // Sample value of channel c at frame i, in -1..1 for integers.
    std::function<double(std::uint32_t i, int c)> sample = [](std::uint32_t i, int) {
        return 0.5 * std::sin(2.0 * 3.14159265358979323846 * 440.0 * i / 48000.0);
    };
};

inline void putLe(Bytes& b, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void putBe(Bytes& b, std::uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void putId(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }

// The stored pattern of one sample value (integers clamped and rounded).
inline std::uint64_t samplePattern(double x, int bits, bool isFloat, bool unsigned8) {
    if (isFloat) {
        if (bits == 64) {
            std::uint64_t v;
            std::memcpy(&v, &x, 8);
            return v;
        }
        const float f = static_cast<float>(x);
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        return v;
    }
    const double full = std::ldexp(1.0, bits - 1);
    double q = std::round(x * full);
    if (q > full - 1) q = full - 1;
    if (q < -full) q = -full;
    const std::int64_t s = static_cast<std::int64_t>(q);
    if (bits == 8 && unsigned8)
        return static_cast<std::uint64_t>(s + 128);
    return static_cast<std::uint64_t>(s) & ((std::uint64_t{1} << bits) - 1);
}

// The 80-bit extended float of an AIFF COMM chunk for a positive integer rate.
inline void putExtended(Bytes& b, std::uint32_t rate) {
    int exponent = 31;
    std::uint64_t mantissa = rate;
    while (!(mantissa & 0x80000000u)) {
        mantissa <<= 1;
        --exponent;
    }
    putBe(b, static_cast<std::uint64_t>(16383 + exponent), 2);
    putBe(b, mantissa << 32, 8);
}

inline Bytes sampleData(const AudioFileSpec& s, bool littleEndian, bool unsigned8) {
    Bytes d;
    const int bytes = s.bits / 8;
    for (std::uint32_t i = 0; i < s.frames; ++i)
        for (int c = 0; c < s.channels; ++c) {
            const std::uint64_t v = samplePattern(s.sample(i, c), s.bits, s.isFloat, unsigned8);
            if (littleEndian) putLe(d, v, bytes);
            else putBe(d, v, bytes);
        }
    return d;
}

inline Bytes buildAudioFile(const AudioFileSpec& s) {
    Bytes out;
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(s.bits / 8 * s.channels);
    if (s.container == Container::Wav || s.container == Container::WavExtensible) {
        const bool ext = s.container == Container::WavExtensible;
        const Bytes data = sampleData(s, true, true);
        Bytes fmt;
        putLe(fmt, ext ? 0xFFFE : (s.isFloat ? 3 : 1), 2);
        putLe(fmt, static_cast<std::uint64_t>(s.channels), 2);
        putLe(fmt, s.rate, 4);
        putLe(fmt, static_cast<std::uint64_t>(s.rate) * blockAlign, 4);
        putLe(fmt, blockAlign, 2);
        putLe(fmt, static_cast<std::uint64_t>(s.bits), 2);
        if (ext) {
            putLe(fmt, 22, 2);                                        // extension size
            putLe(fmt, static_cast<std::uint64_t>(s.bits), 2);        // valid bits
            putLe(fmt, s.channels == 1 ? 0x4 : 0x3, 4);               // channel mask
            putLe(fmt, s.subFormat, 2);
            static const std::uint8_t tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
            fmt.insert(fmt.end(), tail, tail + 14);
            if (!s.standardGuid)
                fmt.back() ^= 0xFF;
        }
        putId(out, "RIFF");
        putLe(out, 4 + 8 + fmt.size() + 8 + data.size() + (data.size() & 1), 4);
        putId(out, "WAVE");
        putId(out, "fmt ");
        putLe(out, fmt.size(), 4);
        out.insert(out.end(), fmt.begin(), fmt.end());
        putId(out, "data");
        putLe(out, data.size(), 4);
        out.insert(out.end(), data.begin(), data.end());
        if (data.size() & 1)
            out.push_back(0);
        return out;
    }
    const bool aifc = s.container == Container::Aifc;
    const Bytes data = sampleData(s, aifc && s.compression == "sowt", false);
    Bytes comm;
    putBe(comm, static_cast<std::uint64_t>(s.channels), 2);
    putBe(comm, s.frames, 4);
    putBe(comm, static_cast<std::uint64_t>(s.bits), 2);
    putExtended(comm, s.rate);
    if (aifc) {
        putId(comm, s.compression.c_str());
        comm.push_back(0); // an empty name (a pascal string padded to even length)
        comm.push_back(0);
    }
    putId(out, "FORM");
    const std::size_t ssnd = 8 + data.size();
    const std::size_t fver = aifc ? 12 : 0;
    putBe(out, 4 + fver + 8 + comm.size() + 8 + ssnd + (ssnd & 1), 4);
    putId(out, aifc ? "AIFC" : "AIFF");
    if (aifc) {
        putId(out, "FVER");
        putBe(out, 4, 4);
        putBe(out, 0xA2805140u, 4);
    }
    putId(out, "COMM");
    putBe(out, comm.size(), 4);
    out.insert(out.end(), comm.begin(), comm.end());
    putId(out, "SSND");
    putBe(out, ssnd, 4);
    putBe(out, 0, 4); // offset
    putBe(out, 0, 4); // block size
    out.insert(out.end(), data.begin(), data.end());
    if (ssnd & 1)
        out.push_back(0);
    return out;
}

} // namespace lake::test
