/*
 * Checks a reverb that takes a stereo sample and returns two taps, through its output and its
 * inner lines, allpasses and filter states. The rate is set first, because it fixes the delay
 * lengths and filter coefficients; reset then empties the reverb and keeps the lengths. The later
 * cases follow a sound down to exact zeros, since a reverb that holds nothing may skip silent
 * samples in place of processing them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/fx/space_reverb.h"

namespace lake {
namespace {

// The eight lines come first and the four allpasses after them, so index 7 below is the last line,
// 8 the first allpass and 10 the third.
std::vector<int> lengths(const SpaceReverb& r) {
    std::vector<int> out;
    for (const auto& l : r.lines)
        out.push_back(static_cast<int>(l.buffer.size()));
    for (const auto& a : r.allpasses)
        out.push_back(static_cast<int>(a.buffer.size()));
    return out;
}

TEST(SpaceReverb, LineLengthsFollowTheRate) {
    struct Case {
        float rate;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {48000.0f, {1435, 1617, 1839, 1973, 2241, 2443, 2769, 3077, 225, 293, 523, 399}},
        {44100.0f, {1319, 1487, 1689, 1813, 2059, 2245, 2545, 2827, 207, 269, 481, 367}},
    };
    for (const Case& c : cases) {
        SpaceReverb r;
        r.setSampleRate(c.rate);
        EXPECT_EQ(lengths(r), c.expected) << c.rate;
        for (int n : lengths(r))
            EXPECT_EQ(n % 2, 1);
    }
    SpaceReverb low, high;
    low.setSampleRate(8000.0f);
    high.setSampleRate(768000.0f);
    EXPECT_EQ(lengths(low).front(), 239);
    // Lengths scale with the rate before they are cut and made odd. A sixth of 48000 turns 3077
    // into about 512.8, cut to 512 and made odd as 513.
    EXPECT_EQ(lengths(low)[7], 513);
    EXPECT_EQ(lengths(low)[8], 37);
    EXPECT_EQ(lengths(low)[10], 87);
    EXPECT_EQ(lengths(high).front(), 22963);
    EXPECT_EQ(lengths(high)[7], 49229);
    EXPECT_EQ(lengths(high)[8], 3609);
    EXPECT_EQ(lengths(high)[10], 8371);
    EXPECT_EQ(SpaceReverb::lineLength(0.0001f, 8000.0f), 3); // int(0.8) | 1 = 1, below 4
    // One-pole coefficients, 1 - exp(-2 pi f / rate): at 8000 the 6200 Hz corner gives about 0.992
    // and the 210 Hz corner about 0.152.
    EXPECT_NEAR(low.damping, 1.0f - std::exp(-2.0f * 3.14159265f * 6200.0f / 8000.0f), 1e-6f);
    EXPECT_NEAR(low.tilt, 1.0f - std::exp(-2.0f * 3.14159265f * 210.0f / 8000.0f), 1e-6f);
}

TEST(SpaceReverb, AnImpulseOnTheLeftReachesBothTaps) {
    SpaceReverb r;
    r.setSampleRate(48000.0f);
    float peakL = 0.0f, peakR = 0.0f;
    for (int n = 0; n < 48000; ++n) {
        float tl, tr;
        // Only the left input gets the impulse, so sound in the right tap must have crossed over
        // inside the reverb.
        r.process(n == 0 ? 1.0f : 0.0f, 0.0f, 0.5f, 0.0f, tl, tr);
        peakL = std::fmax(peakL, std::fabs(tl));
        peakR = std::fmax(peakR, std::fabs(tr));
    }
    EXPECT_GT(peakL, 1e-3f);
    EXPECT_GT(peakR, 1e-3f);
}

// Samples until every tap, state and line value is exactly 0 after a burst.
long samplesToSilence(float amount, float blend) {
    SpaceReverb r;
    r.setSampleRate(48000.0f);
    for (int n = 0; n < 4800; ++n) {
        float tl, tr;
        r.process(std::sin(0.05f * n), std::cos(0.031f * n), amount, blend, tl, tr);
    }
    for (long n = 0; n < 48000L * 120; ++n) {
        float tl, tr;
        r.process(0.0f, 0.0f, amount, blend, tl, tr);
        // The scan of all buffers runs on every 4096th sample at most, so the result is a multiple
        // of 4096, or -1 if the tail outlasts the 120 s limit.
        if (n % 4096 != 0 || tl != 0.0f || tr != 0.0f)
            continue;
        // Zero taps are not enough, as sound may still travel in the lines or the filter states.
        bool silent = r.tiltLeft == 0.0f && r.tiltRight == 0.0f;
        for (float st : r.states)
            silent = silent && st == 0.0f;
        for (const auto& l : r.lines) {
            for (float v : l.buffer)
                silent = silent && v == 0.0f;
        }
        for (const auto& a : r.allpasses)
            for (float v : a.buffer)
                silent = silent && v == 0.0f;
        if (silent)
            return n;
    }
    return -1;
}

TEST(SpaceReverb, SilenceInGivesExactSilenceAfterTheTail) {
    const long shortTail = samplesToSilence(0.0f, 0.0f);
    const long longTail = samplesToSilence(1.0f, 1.0f);
    // A tail that never died gives -1, and 0 would mean that the burst left nothing behind; both
    // fail here.
    ASSERT_GT(shortTail, 0);
    ASSERT_GT(longTail, 0);
    // By feedback alone, ln 0.64 / ln 0.952 is about 9, so the factor 4 leaves room.
    EXPECT_GT(longTail, 4 * shortTail); // the feedback 0.952 rings far longer than 0.64
}

TEST(SpaceReverb, ResetSilencesAndKeepsTheLengths) {
    SpaceReverb r;
    r.setSampleRate(44100.0f);
    float tl, tr;
    for (int n = 0; n < 3000; ++n)
        r.process(0.3f, -0.2f, 0.8f, 0.2f, tl, tr);
    const auto before = lengths(r);
    r.reset();
    EXPECT_EQ(lengths(r), before);
    // One silent sample brings out anything left at the read points, and moves each line from
    // position 0 to the 1 checked below.
    r.process(0.0f, 0.0f, 0.8f, 0.2f, tl, tr);
    EXPECT_EQ(tl, 0.0f);
    EXPECT_EQ(tr, 0.0f);
    for (const auto& l : r.lines)
        EXPECT_EQ(l.position, 1);
    for (float st : r.states)
        EXPECT_EQ(st, 0.0f);
}

TEST(SpaceReverb, FeedbackFollowsAmountAndBlend) {
    // The taps of a longer tail hold more energy one second after the impulse.
    auto energyAfter = [](float amount, float blend) {
        SpaceReverb r;
        r.setSampleRate(48000.0f);
        double e = 0.0;
        for (int n = 0; n < 96000; ++n) {
            float tl, tr;
            r.process(n == 0 ? 1.0f : 0.0f, n == 0 ? 1.0f : 0.0f, amount, blend, tl, tr);
            if (n >= 48000)
                e += static_cast<double>(tl) * tl + static_cast<double>(tr) * tr;
        }
        return e;
    };
    const double dry = energyAfter(0.0f, 0.0f);
    const double full = energyAfter(1.0f, 0.0f);
    const double blended = energyAfter(1.0f, 1.0f);
    EXPECT_GT(full, 1e6 * dry);
    EXPECT_GT(blended, full);
}

} // namespace
} // namespace lake

namespace lake {
namespace {

// A reverb at rest skips its silent samples: skipping n samples and processing n zeros
// leave it in states that give bit-identical taps for whatever follows.
TEST(SpaceReverbRest, SkippedSilenceEqualsProcessedSilence) {
    SpaceReverb a, b;
    a.setSampleRate(48000.0f);
    b.setSampleRate(48000.0f);
    EXPECT_TRUE(a.atRest()); // a fresh reverb holds nothing
    float l = 0.0f, r = 0.0f;
    a.process(0.5f, -0.25f, 0.6f, 0.2f, l, r);
    b.process(0.5f, -0.25f, 0.6f, 0.2f, l, r);
    EXPECT_FALSE(a.atRest());
    // Decay to rest, then 1000 further silent samples: processed in a, skipped in b.
    int toRest = 0;
    // Bounded at 60 s, so that a reverb that never settles fails the check below instead of
    // looping for ever.
    while (!a.atRest() && toRest < 48000 * 60) {
        a.process(0.0f, 0.0f, 0.6f, 0.2f, l, r);
        b.process(0.0f, 0.0f, 0.6f, 0.2f, l, r);
        ++toRest;
    }
    ASSERT_TRUE(a.atRest());
    ASSERT_TRUE(b.atRest());
    EXPECT_GE(toRest, a.restLength); // every line was overwritten with zeros
    for (int i = 0; i < 1000; ++i) {
        // A negative zero counts as silence too and must not surface in the tap; since -0.0 == 0.0
        // holds, the sign is tested by itself.
        a.process(-0.0f, 0.0f, 0.6f, 0.2f, l, r);
        EXPECT_EQ(l, 0.0f);
        EXPECT_EQ(r, 0.0f);
        EXPECT_FALSE(std::signbit(l));
    }
    b.skipSilence(1000);
    // 6000 samples exceed the longest line at 48000, 3077, so a line position that came out wrong
    // in the skip would show in the taps.
    for (int i = 0; i < 6000; ++i) {
        const float in = i < 3 ? 0.7f - 0.3f * static_cast<float>(i) : 0.0f;
        float al, ar, bl, br;
        a.process(in, 0.5f * in, 0.6f, 0.2f, al, ar);
        b.process(in, 0.5f * in, 0.6f, 0.2f, bl, br);
        ASSERT_EQ(al, bl) << i;
        ASSERT_EQ(ar, br) << i;
    }
}

// Any sound in the reverb, or any input, ends the rest.
TEST(SpaceReverbRest, SoundEndsTheRest) {
    SpaceReverb a;
    a.setSampleRate(44100.0f);
    float l, r;
    a.process(0.0f, 0.0f, 0.5f, 0.0f, l, r);
    EXPECT_TRUE(a.atRest());
    // So small an input on one channel alone is enough.
    a.process(0.0f, 1e-6f, 0.5f, 0.0f, l, r);
    EXPECT_FALSE(a.atRest());
    a.reset();
    EXPECT_TRUE(a.atRest());
}

} // namespace
} // namespace lake
