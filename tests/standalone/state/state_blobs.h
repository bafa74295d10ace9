// Registry values of both layouts built byte by byte, independently of the writer, for
// the state tests and the fuzz target's seeds.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace lake::test {

using Blob = std::vector<std::uint8_t>;

inline void putFloat(Blob& b, std::size_t offset, float v) {
    if (b.size() < offset + 4)
        b.resize(offset + 4);
    std::memcpy(b.data() + offset, &v, 4);
}

inline float floatIn(const Blob& b, std::size_t offset) {
    float v;
    std::memcpy(&v, b.data() + offset, 4);
    return v;
}

// The parameter values of a test state: every value in 0..1, distinct and not the
// engine's defaults, Has tape as asked, no transient value away from rest.
inline std::vector<float> testValues(bool hasTape) {
    std::vector<float> v(1384);
    for (int i = 0; i < 1384; ++i)
        v[static_cast<std::size_t>(i)] = static_cast<float>((i * 37) % 1000) / 999.0f;
    v[8] = 0.0f;    // Play water
    v[9] = 0.0f;    // Hold
    v[10] = 0.5f;   // Pitch Bend
    v[11] = 0.0f;   // Modulation
    v[72] = 1.0f;   // Expression
    v[65] = 0.5f;   // Path mode Keys
    for (int t = 1; t <= 10; ++t)
        v[static_cast<std::size_t>(174 + 100 * t + 2)] = t % 2 ? 0.0f : 0.5f;
    v[1381] = hasTape ? 1.0f : 0.0f;
    return v;
}

// A quiet sine of n samples, |x| <= 0.5.
inline std::vector<float> testSamples(int n, float hz = 300.0f) {
    std::vector<float> s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        s[static_cast<std::size_t>(i)] = 0.5f * std::sin(6.2831853f * hz * static_cast<float>(i) / 48000.0f);
    return s;
}

struct TapeBlock {
    float basePitch = 300.0f;
    Blob name = Blob{'M', 'Y', ' ', 'S', 'A', 'M', 'P', 'L', 'E'}; // up to 48 bytes
    std::vector<float> samples = testSamples(480);
};

// State11: "KE11", 1384 values, then the tape block when given.
inline Blob state11(const std::vector<float>& values, const TapeBlock* tape = nullptr) {
    Blob b{'K', 'E', '1', '1'};
    for (std::size_t i = 0; i < 1384; ++i)
        putFloat(b, 4 + 4 * i, values[i]);
    if (tape) {
        putFloat(b, 5540, tape->basePitch);
        b.resize(5592, 0);
        std::memcpy(b.data() + 5544, tape->name.data(), tape->name.size() < 48 ? tape->name.size() : 48);
        for (std::size_t i = 0; i < tape->samples.size(); ++i)
            putFloat(b, 5592 + 4 * i, tape->samples[i]);
    }
    return b;
}

// State10: values 0..1381 from offset 0, then the tape block when given.
inline Blob state10(const std::vector<float>& values, const TapeBlock* tape = nullptr) {
    Blob b;
    for (std::size_t i = 0; i < 1382; ++i)
        putFloat(b, 4 * i, values[i]);
    if (tape) {
        putFloat(b, 5528, tape->basePitch);
        b.resize(5580, 0);
        std::memcpy(b.data() + 5532, tape->name.data(), tape->name.size() < 48 ? tape->name.size() : 48);
        for (std::size_t i = 0; i < tape->samples.size(); ++i)
            putFloat(b, 5580 + 4 * i, tape->samples[i]);
    }
    return b;
}

} // namespace lake::test
