/*
 * Drives a stereo reverb one sample at a time and checks both what it returns and the buffers and
 * counters it keeps. Setting the rate sizes the buffers, so it comes before processing; one case
 * leaves it out to see the samples pass through. Process overwrites the two samples it is given,
 * and sounding input arms a hold counter that runs down in silence and ends the tail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include "engine/fx/shimmer_reverb.h"
#include "tests/support/alloc_counter.h"

namespace lake {
namespace {

bool subnormal(float x) { return std::fpclassify(x) == FP_SUBNORMAL; }

// Power of x at frequency f (Goertzel), normalised by the length.
double tonePower(const std::vector<float>& x, double f, double rate) {
    double w = 2.0 * 3.141592653589793 * f / rate;
    double c = 2.0 * std::cos(w), s1 = 0.0, s2 = 0.0;
    for (float v : x) {
        double s0 = v + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The squared magnitude of the tone follows from the last two states alone. Divided by the
    // length squared, a sine of amplitude A gives about A * A / 4 at its own frequency, whatever
    // the length.
    double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return power / (static_cast<double>(x.size()) * x.size());
}

TEST(ShimmerReverb, BuffersAreSizedFromTheRate) {
    auto r = std::make_unique<ShimmerReverb>();
    r->setSampleRate(48000.0f);
    // Half the rate times 0.2897 is 6952.8, cut to 6952 and made odd as 6953. Both shift buffers
    // hold two windows and 626 samples more: 2 x 6953 + 626 = 14532.
    EXPECT_EQ(r->shifters[0].window.size(), 6953u);
    EXPECT_EQ(r->shifters[1].window.size(), 8115u);
    EXPECT_EQ(r->shifters[0].buffer.size(), 14532u);
    EXPECT_EQ(r->shifters[1].buffer.size(), 16856u);
    const std::size_t allpasses[6] = {207, 297, 567, 697, 989, 877};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(r->allpasses[i].buffer.size(), allpasses[i]) << i;
    const std::size_t lines[8] = {2069, 2337, 2559, 2875, 3279, 3633, 3951, 4497};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(r->lines[i].buffer.size(), lines[i]) << i;
    EXPECT_EQ(r->holdLength, 528000);

    // The window rises from 0 as a half-cosine; the middle value is 0.5.
    const std::vector<float>& w = r->shifters[0].window;
    EXPECT_EQ(w[0], 0.0f);
    // 6953 / 2 is 3476, the exact centre of the indices 0 to 6952; an even length would have no
    // such middle value.
    EXPECT_NEAR(w[6953 / 2], 0.5f, 2e-4f);
    EXPECT_NEAR(w[6952], 1.0f, 1e-6f);

    // Non-finite rates fall back to 48000; others are clamped. Lengths stay odd.
    r->setSampleRate(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(r->lines[7].buffer.size(), 4497u);
    r->setSampleRate(1000.0f); // 8000
    EXPECT_EQ(r->shifters[0].window.size(), 1159u); // int(0.2897 x 4000) = 1158, made odd
    EXPECT_EQ(r->allpasses[0].buffer.size(), 35u);  // int(34.48) = 34, made odd
    EXPECT_EQ(r->holdLength, 88000);
    r->setSampleRate(44100.0f);
    for (const FeedbackLine& l : r->lines)
        EXPECT_EQ(l.buffer.size() % 2, 1u);
    EXPECT_EQ(r->shifters[1].window.size(), 7455u); // int(7455.1) odd already
}

TEST(ShimmerReverb, UnpreparedItDoesNothing) {
    ShimmerReverb r;
    float l = 0.5f, rr = -0.5f;
    // Full shimmer is asked for, so the samples pass because no rate was set and not because the
    // amount is 0.
    r.process(l, rr, 1.0f, 0.5f);
    EXPECT_EQ(l, 0.5f);
    EXPECT_EQ(rr, -0.5f);
}

TEST(ShimmerReverb, ZeroShimmerLeavesTheSampleAndArmsNoTail) {
    auto r = std::make_unique<ShimmerReverb>();
    r->setSampleRate(48000.0f);
    for (int i = 0; i < 4800; ++i) {
        float l = std::sin(0.03f * i), rr = std::cos(0.02f * i);
        float inL = l, inR = rr;
        r->process(l, rr, 0.0f, 0.7f);
        ASSERT_EQ(l, inL);
        ASSERT_EQ(rr, inR);
    }
    // Loud input alone must not start the tail: at a shimmer of 0 neither the hold nor the
    // follower may move.
    EXPECT_EQ(r->hold, 0);
    EXPECT_EQ(r->follower, 0.0f);
}

TEST(ShimmerReverb, TheTailIsShiftedUpAnOctave) {
    auto r = std::make_unique<ShimmerReverb>();
    r->setSampleRate(48000.0f);
    const double f = 440.0;
    std::vector<float> wet;
    for (int i = 0; i < 3 * 48000; ++i) {
        float x = 0.3f * static_cast<float>(std::sin(2.0 * 3.141592653589793 * f * i / 48000.0));
        float l = x, rr = x;
        r->process(l, rr, 0.6f, 0.6f);
        // The dry gain is 1 - 0.105 x 0.6 = 0.937. It has to match the reverb's own, or a rest of
        // the 440 Hz input stays in wet and raises the unison reading.
        float dry = 1.0f - 0.105f * 0.6f; // below 0.78 the rise term is 0
        // The first second is left out while the tail builds up. The 96000 samples kept hold whole
        // cycles of both tones, 880 and 1760, so neither leaks into the other's reading.
        if (i >= 48000)
            wet.push_back(l - x * dry);
    }
    double octave = tonePower(wet, 2 * f, 48000.0);
    double unison = tonePower(wet, f, 48000.0);
    EXPECT_GT(octave, 20.0 * unison);
    // Rules out a ratio won by near silence: 1e-6 corresponds to an amplitude of about 0.002.
    EXPECT_GT(octave, 1e-6);
}

TEST(ShimmerReverb, TheTailRunsForTheHoldTimeThenLeavesExactZeros) {
    auto r = std::make_unique<ShimmerReverb>();
    r->setSampleRate(48000.0f);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (int i = 0; i < 24000; ++i) {
        float l = noise(rng), rr = noise(rng);
        r->process(l, rr, 1.0f, 0.9f);
    }
    // The last noise sample has just rearmed the hold, so the count below starts from its full
    // length.
    ASSERT_EQ(r->hold, r->holdLength);
    int lastNonZero = -1, subnormals = 0;
    for (int i = 0; i < 12 * 48000; ++i) {
        float l = 0.0f, rr = 0.0f;
        r->process(l, rr, 1.0f, 0.9f);
        if (l != 0.0f || rr != 0.0f)
            lastNonZero = i;
        subnormals += subnormal(l) + subnormal(rr) + subnormal(r->follower) + subnormal(r->damped[3]) +
                      subnormal(r->shifters[0].filters[1]);
    }
    // The tail sounds (about -120 dB at the end) for exactly the 11 s hold after the last
    // input, then the reverb stands still and the samples pass untouched.
    EXPECT_EQ(lastNonZero, 528000 - 1);
    EXPECT_EQ(r->hold, 0);
    EXPECT_EQ(subnormals, 0);
    for (const FeedbackLine& l : r->lines)
        for (float v : l.buffer)
            ASSERT_FALSE(subnormal(v));
}

TEST(ShimmerReverb, ClearZeroesEverythingButTheWindows) {
    auto r = std::make_unique<ShimmerReverb>();
    r->setSampleRate(48000.0f);
    for (int i = 0; i < 20000; ++i) {
        float l = std::sin(0.05f * i), rr = l;
        r->process(l, rr, 0.9f, 0.3f);
    }
    r->clear();
    for (const PitchShifter& s : r->shifters) {
        for (float v : s.buffer)
            ASSERT_EQ(v, 0.0f);
        EXPECT_EQ(s.write, 0);
        EXPECT_EQ(s.index, 0);
        EXPECT_EQ(s.filters[0], 0.0f);
        EXPECT_GT(s.window.back(), 0.99f);
    }
    for (const FeedbackLine& l : r->lines) {
        for (float v : l.buffer)
            ASSERT_EQ(v, 0.0f);
    }
    for (float d : r->damped)
        EXPECT_EQ(d, 0.0f);
    EXPECT_EQ(r->allpasses[2].position, 0);
    EXPECT_EQ(r->hold, 0);
    EXPECT_EQ(r->follower, 0.0f);
    float l = 0.0f, rr = 0.0f;
    r->process(l, rr, 1.0f, 0.5f);
    EXPECT_EQ(l, 0.0f); // nothing left to replay
}

TEST(ShimmerReverb, ProcessAllocatesNothing) {
    auto r = std::make_unique<ShimmerReverb>();
    r->setSampleRate(96000.0f);
    // Opened after setSampleRate, which sizes the buffers, so that the count covers process alone.
    test::AllocationScope scope;
    for (int i = 0; i < 50000; ++i) {
        float l = std::sin(0.01f * i), rr = -l;
        r->process(l, rr, 0.8f, 0.5f);
    }
    EXPECT_EQ(scope.count(), 0u);
}

} // namespace
} // namespace lake
