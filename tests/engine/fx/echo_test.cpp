#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>

#include "engine/fx/echo.h"
#include "engine/params.h"
#include "tests/support/alloc_counter.h"

namespace lake {
namespace {

bool subnormal(float x) { return std::fpclassify(x) == FP_SUBNORMAL; }

// Echo Y that selects echo-time choice i (0 = 1/4 beat at the bottom .. 6 = 2 beats at the top).
float echoYForChoice(int i) { return 1.0f - static_cast<float>(i) / 6.0f; }

class EchoUnit : public ::testing::Test {
protected:
    std::unique_ptr<Echo> echo = std::make_unique<Echo>();
    Params p{};

    void SetUp() override {
        echo->setSampleRate(48000.0f);
        p[ParamId::EchoOn] = 1.0f;
        p[ParamId::EchoX] = 0.5f;
        p[ParamId::EchoY] = 1.0f;
        p[ParamId::EchoLevel] = 0.62f;
        p[ParamId::Feedback] = 0.0f;
        p[ParamId::Reverse] = 0.0f;
    }
    // One control tick of 48 samples with the input given per sample.
    template <class Input, class Output>
    void run(int samples, float bpm, Input input, Output output) {
        for (int i = 0; i < samples; ++i) {
            if (i % 48 == 0)
                echo->configure(p, bpm);
            float l, r;
            input(i, l, r);
            float inL = l, inR = r;
            echo->process(l, r);
            output(i, inL, inR, l, r);
        }
    }
};

TEST_F(EchoUnit, DelayFollowsTempoAndStriderHeightWithTheFourSecondCap) {
    struct Case {
        float rate;
        float bpm;
        int choice; // beats 1/4, 1/3, 1/2, 3/4, 1, 3/2, 2
        std::int32_t frames;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {48000.0f, 120.0f, 6, 48000},   // top of the lake: 2 beats = 1 s
        {48000.0f, 120.0f, 0, 6000},    // bottom: 1/4 beat = 0.125 s
        {48000.0f, 30.0f, 6, 192000},   // 2 beats at 30 BPM would be 4 s: exactly the cap
        {48000.0f, 20.0f, 5, 192000},   // 4.5 s capped to 4 s
        {48000.0f, 45.0f, 6, 128000},   // 2.667 s
        {48000.0f, 100.0f, 3, 21600},   // 3/4 beat = 0.45 s
        {48000.0f, 90.0f, 1, 10667},    // 1/3 beat = 0.2222 s, rounded to nearest
        {48000.0f, 60.0f, 2, 24000},
        {48000.0f, 180.0f, 4, 16000},
        {44100.0f, 120.0f, 5, 33075},   // 0.75 s
        {44100.0f, 100.0f, 1, 8820},    // 0.2 s
        {96000.0f, 30.0f, 0, 48000},    // 0.5 s
        {768000.0f, 30.0f, 6, 3072000}, // 4 s at the highest rate
        {8000.0f, 360.0f, 0, 333},      // 41.67 ms
        {48000.0f, 0.0f, 6, 192000},    // no tempo: the cap
        {48000.0f, inf, 6, 16},         // zero time: the 16-frame floor
        {48000.0f, 1e6f, 0, 16},        // 0.7 frames: the floor
        {48000.0f, -120.0f, 6, 16},
    };
    for (const Case& c : cases) {
        echo->setSampleRate(c.rate);
        p[ParamId::EchoY] = echoYForChoice(c.choice);
        echo->configure(p, c.bpm);
        EXPECT_EQ(echo->current.delay, c.frames) << c.rate << " Hz, " << c.bpm << " BPM, choice " << c.choice;
        EXPECT_EQ(echo->current.reverse, 0);
        EXPECT_EQ(echo->fade, 1.0f);
    }
    // The default strider (Echo Y 0.55) takes 3/4 beat; Echo Y beyond the lake clamps.
    echo->setSampleRate(48000.0f);
    const float ys[] = {0.55f, 1.5f, -0.5f};
    const std::int32_t expected[] = {21600, 7200, 57600};
    for (int i = 0; i < 3; ++i) {
        echo->reset();
        p[ParamId::EchoY] = ys[i];
        echo->configure(p, 100.0f);
        EXPECT_EQ(echo->current.delay, expected[i]) << ys[i];
    }
    EXPECT_EQ(echoDelayFrames(2.0f, std::numeric_limits<float>::quiet_NaN(), 48000.0f), 192000);
}

TEST_F(EchoUnit, RingHoldsTheLongestDelayAndItsReverseGrainsAtEveryRate) {
    const float rates[] = {8000.0f, 11025.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f, 768000.0f};
    for (float rate : rates) {
        echo->setSampleRate(rate);
        std::int32_t longest = echoDelayFrames(2.0f, 30.0f, rate);
        // A reverse grain reaches back up to 2 A + 2 frames with A <= delay.
        EXPECT_GE(static_cast<std::int64_t>(echo->ring.size()), 2 * static_cast<std::int64_t>(longest) + 2) << rate;
        EXPECT_LE(static_cast<double>(echo->ring.size()), 8.01 * rate + 33.0) << rate;
    }
    echo->setSampleRate(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(echo->sampleRate, 48000.0f);
    echo->setSampleRate(1000.0f);
    EXPECT_EQ(echo->sampleRate, 8000.0f);
}

TEST_F(EchoUnit, ForwardTapRepeatsTheInputAfterExactlyTheDelay) {
    p[ParamId::EchoY] = echoYForChoice(0); // 6000 frames at 120 BPM
    p[ParamId::EchoX] = 0.5f;              // centred: both channels alike
    int firstWet = -1;
    run(7000, 120.0f, [](int i, float& l, float& r) { l = r = (i == 0) ? 1.0f : 0.0f; },
        [&](int i, float inL, float, float l, float) {
            if (firstWet < 0 && l != inL)
                firstWet = i;
        });
    EXPECT_EQ(firstWet, 6000);
}

TEST_F(EchoUnit, ReverseTapReadsTheRecentPastBackwardsInTwoCrossFadedGrains) {
    // A ramp in the ring: the frame written k frames ago holds -k, so a read shows how far
    // back it reached.
    const std::int32_t length = static_cast<std::int32_t>(echo->ring.size());
    echo->filled = length;
    EchoTap tap{100, 0, 1};
    const std::int32_t a = 100;
    for (int t = 0; t < 3 * a; ++t) {
        echo->writeIndex = (1000 + t) % length;
        for (std::int32_t k = 1; k <= 2 * a + 2; ++k) {
            std::int32_t i = (echo->writeIndex - k + length) % length;
            echo->ring[static_cast<std::size_t>(i)] = EchoFrame{-static_cast<float>(k), static_cast<float>(k)};
        }
        EchoFrame f = tap.read(*echo);
        std::int32_t n = (t + 1) % a;
        std::int32_t m = (a / 2 + n) % a;
        double w = 0.5 - 0.5 * std::cos(6.283185307179586 * n / a);
        double expected = -(w * (2 * n + 2) + (1 - w) * (2 * m + 2));
        ASSERT_EQ(tap.phase, n) << t;
        ASSERT_NEAR(f.left, expected, 2e-3 * std::fabs(expected)) << t;
        ASSERT_NEAR(f.right, -expected, 2e-3 * std::fabs(expected)) << t;
    }
    // Halfway through its cycle a grain plays alone (w = 1), moving one frame further back
    // per sample while the write moves one forward: the past runs backwards.
    EchoTap half{100, a / 2 - 1, 1};
    EchoFrame f = half.read(*echo);
    EXPECT_NEAR(f.left, -(2.0f * (a / 2) + 2.0f), 1e-3f);
}

TEST_F(EchoUnit, EchoesPingPongBetweenTheChannels) {
    struct Case {
        float echoX;
        bool firstLeft; // the first echo leans to the left
    };
    const Case cases[] = {{0.0f, true}, {1.0f, false}};
    for (const Case& c : cases) {
        echo->setSampleRate(48000.0f);
        p[ParamId::EchoX] = c.echoX;
        p[ParamId::EchoY] = echoYForChoice(0); // 6000 frames
        p[ParamId::Feedback] = 0.8f;
        double energy[4][2] = {};
        run(4 * 6000, 120.0f, [](int i, float& l, float& r) { l = r = (i < 8) ? 0.5f : 0.0f; },
            [&](int i, float inL, float inR, float l, float r) {
                int pass = i / 6000;
                energy[pass][0] += static_cast<double>(l - inL) * (l - inL);
                energy[pass][1] += static_cast<double>(r - inR) * (r - inR);
            });
        EXPECT_EQ(energy[0][0], 0.0) << c.echoX;
        for (int pass = 1; pass <= 3; ++pass) {
            bool left = (pass % 2 == 1) == c.firstLeft;
            double strong = energy[pass][left ? 0 : 1];
            double weak = energy[pass][left ? 1 : 0];
            EXPECT_GT(strong, 100.0 * weak) << "Echo X " << c.echoX << ", echo " << pass;
            EXPECT_GT(strong, 0.0);
        }
    }
}

TEST_F(EchoUnit, FullFeedbackStaysBoundedForAMinuteAndTheTailEndsInExactZeros) {
    p[ParamId::Feedback] = 1.0f; // 88 %
    p[ParamId::EchoLevel] = 1.0f;
    p[ParamId::EchoX] = 0.0f;
    p[ParamId::EchoY] = echoYForChoice(0);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    // |shaped| < 1/sqrt(0.85) and the gain is at most 0.93 + 0.37 across (1 - pan) + (1 + pan).
    const float wetBound = 1.3f * 2.0f / std::sqrt(0.85f);
    float largestWet = 0.0f;
    bool finite = true;
    run(60 * 48000, 120.0f, [&](int, float& l, float& r) { l = noise(rng); r = noise(rng); },
        [&](int, float inL, float inR, float l, float r) {
            finite = finite && std::isfinite(l) && std::isfinite(r);
            largestWet = std::max(largestWet, std::max(std::fabs(l - inL), std::fabs(r - inR)));
        });
    EXPECT_TRUE(finite);
    EXPECT_LE(largestWet, wetBound);
    EXPECT_GT(largestWet, 0.5f); // the echo did sound

    // Silence in: each pass loses at least 12 %; the states flush below 1e-19, so the
    // tail ends in exact zeros instead of a subnormal drizzle.
    int lastNonZero = -1;
    int subnormals = 0;
    run(120 * 48000, 120.0f, [](int, float& l, float& r) { l = r = 0.0f; },
        [&](int i, float, float, float l, float r) {
            if (l != 0.0f || r != 0.0f)
                lastNonZero = i;
            subnormals += subnormal(l) + subnormal(r) + subnormal(echo->lowpass[0]) +
                          subnormal(echo->highpass[1]) + subnormal(echo->meters[0]);
        });
    EXPECT_GE(lastNonZero, 0);
    EXPECT_LT(lastNonZero, 100 * 48000);
    EXPECT_EQ(subnormals, 0);
    int ringSubnormals = 0;
    for (const EchoFrame& f : echo->ring)
        ringSubnormals += subnormal(f.left) + subnormal(f.right);
    EXPECT_EQ(ringSubnormals, 0);
    EXPECT_EQ(echo->lowpass[0], 0.0f);
    EXPECT_EQ(echo->highpass[0], 0.0f);
    EXPECT_EQ(echo->meters[0], 0.0f);
    EXPECT_EQ(echo->meters[1], 0.0f);
}

TEST_F(EchoUnit, ATimeChangeCrossFadesAndLaterChangesWaitForIt) {
    p[ParamId::EchoY] = echoYForChoice(0);
    run(480, 120.0f, [](int, float& l, float& r) { l = r = 0.1f; }, [](int, float, float, float, float) {});
    ASSERT_EQ(echo->current.delay, 6000);
    ASSERT_EQ(echo->fade, 1.0f);

    p[ParamId::EchoY] = echoYForChoice(4); // 1 beat: 24000
    echo->configure(p, 120.0f);
    EXPECT_EQ(echo->current.delay, 24000);
    EXPECT_EQ(echo->previous.delay, 6000);
    EXPECT_EQ(echo->fade, 0.0f);

    // Held back while the 45 ms cross-fade runs.
    p[ParamId::EchoY] = echoYForChoice(6);
    int heldTicks = 0;
    for (int tick = 0; tick < 100 && echo->current.delay == 24000; ++tick) {
        for (int i = 0; i < 48; ++i) {
            float l = 0.0f, r = 0.0f;
            echo->process(l, r);
        }
        echo->configure(p, 120.0f);
        if (echo->current.delay == 24000)
            ++heldTicks;
    }
    // 0.045 s = 2160 samples = 45 ticks; the change lands at the first tick after it.
    EXPECT_GE(heldTicks, 44);
    EXPECT_LE(heldTicks, 45);
    EXPECT_EQ(echo->current.delay, 48000);
    EXPECT_EQ(echo->previous.delay, 24000);

    // A change of direction alone also cross-fades.
    for (int i = 0; i < 2200; ++i) {
        float l = 0.0f, r = 0.0f;
        echo->process(l, r);
    }
    p[ParamId::Reverse] = 1.0f;
    echo->configure(p, 120.0f);
    EXPECT_EQ(echo->current.reverse, 1);
    EXPECT_EQ(echo->previous.reverse, 0);
    EXPECT_EQ(echo->fade, 0.0f);
}

TEST_F(EchoUnit, SwitchedOffItFadesOutClearsAndStartsEmptyWhenSwitchedOnAgain) {
    p[ParamId::EchoY] = echoYForChoice(0);
    p[ParamId::Feedback] = 0.7f;
    p[ParamId::EchoX] = 0.0f;
    run(20000, 120.0f, [](int i, float& l, float& r) { l = r = (i % 500 < 50) ? 0.5f : 0.0f; },
        [](int, float, float, float, float) {});
    ASSERT_GT(echo->filled, 0);
    ASSERT_NEAR(echo->level, 0.62f, 1e-4f);

    p[ParamId::EchoOn] = 0.0f;
    int clearedAt = -1;
    run(48000, 120.0f, [](int, float& l, float& r) { l = r = 0.0f; },
        [&](int i, float, float, float, float) {
            if (clearedAt < 0 && echo->filled == 0)
                clearedAt = i;
        });
    // The level falls from 0.62 below 0.00005 with 72 per second: ln(12400) / 72 = 0.131 s.
    EXPECT_NEAR(clearedAt, 0.131 * 48000, 200);
    EXPECT_EQ(echo->level, 0.0f);
    EXPECT_EQ(echo->writeIndex, 0);
    EXPECT_EQ(echo->current.delay, 1);
    EXPECT_EQ(echo->meters[0], 0.0f);

    // Off and silent: the signal is untouched and nothing is written.
    float l = 0.3f, r = -0.2f;
    echo->process(l, r);
    EXPECT_EQ(l, 0.3f);
    EXPECT_EQ(r, -0.2f);
    EXPECT_EQ(echo->filled, 0);

    // On again: the old ring contents are not replayed and the pan starts at its target.
    p[ParamId::EchoOn] = 1.0f;
    p[ParamId::EchoX] = 1.0f;
    bool untouched = true;
    run(6000, 120.0f, [](int, float& a, float& b) { a = b = 0.0f; },
        [&](int, float, float, float a, float b) { untouched = untouched && a == 0.0f && b == 0.0f; });
    EXPECT_TRUE(untouched);
    EXPECT_FLOAT_EQ(echo->pan, 0.92f);
}

TEST_F(EchoUnit, OnWithLevelZeroRunsSilently) {
    p[ParamId::EchoLevel] = 0.0f;
    p[ParamId::Feedback] = 0.5f;
    bool untouched = true;
    run(10000, 120.0f, [](int i, float& l, float& r) { l = r = std::sin(0.01f * i); },
        [&](int, float inL, float inR, float l, float r) { untouched = untouched && l == inL && r == inR; });
    EXPECT_TRUE(untouched);
    EXPECT_EQ(echo->meters[0], 0.0f);
    EXPECT_EQ(echo->bouncePeak[1], 0.0f);
    EXPECT_GT(echo->filled, 0);
}

TEST_F(EchoUnit, MetersDecayWhileBouncePeaksHoldUntilCleared) {
    p[ParamId::EchoY] = echoYForChoice(0);
    p[ParamId::EchoX] = 0.0f;
    run(6100, 120.0f, [](int i, float& l, float& r) { l = r = (i < 50) ? 0.8f : 0.0f; },
        [](int, float, float, float, float) {});
    float peak = echo->bouncePeak[0];
    EXPECT_GT(peak, 0.05f);
    EXPECT_GE(peak, echo->meters[0]);
    EXPECT_FLOAT_EQ(echo->activity(0), std::min(1.0f, 11.0f * echo->meters[0]));
    run(48000, 120.0f, [](int, float& l, float& r) { l = r = 0.0f; }, [](int, float, float, float, float) {});
    EXPECT_EQ(echo->bouncePeak[0], peak);
    // exp(-9) after a second.
    EXPECT_LT(echo->meters[0], peak * 2e-4f);
    EXPECT_LT(echo->activity(1), 0.01f);
}

TEST_F(EchoUnit, ResetKeepsTheRingButReadsSilence) {
    p[ParamId::EchoY] = echoYForChoice(0);
    run(8000, 120.0f, [](int, float& l, float& r) { l = r = 0.5f; }, [](int, float, float, float, float) {});
    echo->reset();
    EXPECT_NE(echo->ring[100].left, 0.0f);
    EXPECT_EQ(echo->filled, 0);
    EXPECT_EQ(echo->on, 0);
    bool silentEcho = true;
    run(6000, 120.0f, [](int, float& l, float& r) { l = r = 0.0f; },
        [&](int, float, float, float l, float r) { silentEcho = silentEcho && l == 0.0f && r == 0.0f; });
    EXPECT_TRUE(silentEcho);
}

TEST_F(EchoUnit, ConfigureAndProcessAllocateNothing) {
    p[ParamId::Reverse] = 1.0f;
    p[ParamId::Feedback] = 0.6f;
    test::AllocationScope scope;
    run(20000, 97.0f, [](int i, float& l, float& r) { l = r = std::sin(0.02f * i); },
        [](int, float, float, float, float) {});
    p[ParamId::EchoY] = 0.1f;
    run(20000, 97.0f, [](int i, float& l, float& r) { l = r = std::sin(0.02f * i); },
        [](int, float, float, float, float) {});
    EXPECT_EQ(scope.count(), 0u);
}

} // namespace
} // namespace lake
