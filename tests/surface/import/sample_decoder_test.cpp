// One sample of every stored format turned into a float: the byte orders, the unsigned
// 8-bit samples of WAV files against the signed ones of AIFF, the scale of each width and
// the bit patterns of floats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "surface/sample_decoder.h"

namespace {

// Feeds the raw bytes of single samples to SampleDecoder and compares the floats that come back. A
// table row holds a format's settings, the stored bytes and the value wanted; the loop copies the
// settings into a fresh decoder, so no row depends on the one before. A second test checks float
// patterns that are not finite numbers.
struct DecodeCase {
    const char* what;
    int bytes;
    bool little;
    bool isFloat;
    int bits;
    bool riff;
    std::vector<std::uint8_t> data;
    float want;
};

TEST(SampleDecoder, EveryFormat) {
    const DecodeCase cases[] = {
        {"wav 8-bit 0", 1, true, false, 8, true, {0x00}, -1.0f},
        {"wav 8-bit 128", 1, true, false, 8, true, {0x80}, 0.0f},
        {"wav 8-bit 255", 1, true, false, 8, true, {0xFF}, 127.0f / 128.0f},
        {"aiff 8-bit 0x80", 1, false, false, 8, false, {0x80}, -1.0f},
        {"aiff 8-bit 0x7F", 1, false, false, 8, false, {0x7F}, 127.0f / 128.0f},
        {"aiff 8-bit 0x00", 1, false, false, 8, false, {0x00}, 0.0f},
        {"16 le min", 2, true, false, 16, true, {0x00, 0x80}, -1.0f},
        {"16 le 1", 2, true, false, 16, true, {0x01, 0x00}, 1.0f / 32768.0f},
        {"16 be -1", 2, false, false, 16, false, {0xFF, 0xFF}, -1.0f / 32768.0f},
        {"16 be max", 2, false, false, 16, false, {0x7F, 0xFF}, 32767.0f / 32768.0f},
        {"24 le half", 3, true, false, 24, true, {0x00, 0x00, 0x40}, 0.5f},
        {"24 be -half", 3, false, false, 24, false, {0xC0, 0x00, 0x00}, -0.5f},
        {"24 le min", 3, true, false, 24, true, {0x00, 0x00, 0x80}, -1.0f},
        {"32 le min", 4, true, false, 32, true, {0x00, 0x00, 0x00, 0x80}, -1.0f},
        {"32 be quarter", 4, false, false, 32, false, {0x20, 0x00, 0x00, 0x00}, 0.25f},
        {"sowt 16 (little, not riff)", 2, true, false, 16, false, {0x00, 0xC0}, -0.5f},
        {"float32 le 1.5", 4, true, true, 32, true, {0x00, 0x00, 0xC0, 0x3F}, 1.5f},
        {"float32 be -2", 4, false, true, 32, false, {0xC0, 0x00, 0x00, 0x00}, -2.0f},
        {"float64 le 0.1", 8, true, true, 64, true, {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}, 0.1f},
        {"float64 be 40", 8, false, true, 64, false, {0x40, 0x44, 0, 0, 0, 0, 0, 0}, 40.0f},
    };
    for (const DecodeCase& c : cases) {
        lake::SampleDecoder d;
        d.bytesPerSample = c.bytes;
        d.littleEndian = c.little;
        d.isFloat = c.isFloat;
        d.bits = c.bits;
        d.riff = c.riff;
        // The comparison is exact. The integer scales are powers of two, so the quotients fit a
        // float without rounding: 00 00 40 read low byte first is 4194304, and over 8388608 that
        // is 0.5. The 64-bit 0.1 rounds to the same float as 0.1f.
        EXPECT_EQ(d.decode(c.data.data()), c.want) << c.what;
    }
}

TEST(SampleDecoder, FloatPatternsArePassedOnForTheReaderToJudge) {
    lake::SampleDecoder d;
    d.bytesPerSample = 4;
    d.isFloat = true;
    d.bits = 32;
    // littleEndian keeps its default here, and the bytes are low byte first: 0x7FC00000 is a quiet
    // NaN, 0x7F800000 is infinity. Read the other way round, both would be tiny finite numbers.
    const std::uint8_t nan[4] = {0x00, 0x00, 0xC0, 0x7F};
    const std::uint8_t inf[4] = {0x00, 0x00, 0x80, 0x7F};
    EXPECT_TRUE(std::isnan(d.decode(nan)));
    EXPECT_EQ(d.decode(inf), std::numeric_limits<float>::infinity());
}

} // namespace
