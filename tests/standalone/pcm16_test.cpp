// Float samples to 16-bit PCM: scaled by 32767, saturated, truncated toward zero.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "standalone/pcm16.h"

namespace {

// Scaling by 32767 makes full scale symmetric: -1 gives -32767, and -32768 appears for values
// beyond it. 0.5 x 32767 = 16383.5 shows the truncation for both signs. Infinities and 1e30 have
// to saturate before the integer conversion, which C++ leaves undefined out of range, and NaN has
// to become 0.
TEST(Pcm16, ConversionTable) {
    struct Case {
        float x;
        std::int16_t pcm;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {1.0f, 32767},      {-1.0f, -32767},   {1.5f, 32767},      {-1.5f, -32768},
        {0.99999f, 32766},  {-0.99999f, -32766}, // truncation, not rounding
        {0.5f, 16383},      {-0.5f, -16383},   {0.0f, 0},          {-0.0f, 0},
        {1e-5f, 0},         {-1e-5f, 0},       {inf, 32767},       {-inf, -32768},
        {1e30f, 32767},     {-1e30f, -32768},
        {std::numeric_limits<float>::quiet_NaN(), 0}, {-std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lake::toPcm16(c.x), c.pcm) << c.x;
}

TEST(Pcm16, InterleavesLeftFirstForEveryLength) {
    // Lengths around the four-frame step, so the remainder is covered.
    for (int frames = 0; frames <= 11; ++frames) {
        float left[11], right[11];
        // Eleven frames fill 22 values; the last two places catch a write past the end.
        std::int16_t out[24];
        for (int i = 0; i < 11; ++i) {
            // Opposite signs and different sizes make swapped channels show up.
            left[i] = 0.01f * static_cast<float>(i + 1);
            right[i] = -0.02f * static_cast<float>(i + 1);
        }
        // No converted sample equals 12345: the left ones stay below 3605 and the right ones are
        // negative.
        for (std::int16_t& v : out)
            v = 12345;
        lake::convertToPcm16(left, right, out, frames);
        for (int i = 0; i < frames; ++i) {
            EXPECT_EQ(out[2 * i], lake::toPcm16(left[i])) << frames << " frames, frame " << i;
            EXPECT_EQ(out[2 * i + 1], lake::toPcm16(right[i])) << frames << " frames, frame " << i;
        }
        for (int i = 2 * frames; i < 24; ++i)
            EXPECT_EQ(out[i], 12345) << "written past " << frames << " frames";
    }
}

} // namespace
