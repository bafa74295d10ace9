// The output effects against direct double-precision evaluations of their formulas
// (fx_reference.h) over tables of settings: each table row would change its output if one
// constant of the effect were read differently.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/fx/candle_fx.h"
#include "engine/fx/echo.h"
#include "engine/fx/shimmer_reverb.h"
#include "engine/fx/space_reverb.h"
#include "engine/params.h"
#include "tests/engine/fx/fx_reference.h"

namespace lake {
namespace {

// A test signal with energy low and high: a slow sine, a fast one and a click at the start.
void testInput(int i, double rate, double amplitude, double& l, double& r) {
    const double t = i / rate;
    l = amplitude * (0.6 * std::sin(test::kRefTwoPi * 43.0 * t) + 0.4 * std::sin(test::kRefTwoPi * 1730.0 * t));
    r = amplitude * (0.5 * std::sin(test::kRefTwoPi * 97.0 * t + 1.0) + 0.5 * std::sin(test::kRefTwoPi * 3110.0 * t));
    if (i == 0)
        l += amplitude;
}

struct Diff {
    double worst = 0.0;
    int at = -1;
    double peak = 0.0; // largest reference magnitude, to see the comparison is not of silence
    void add(int i, double engine, double reference) {
        const double d = std::fabs(engine - reference);
        if (!(d <= worst)) {
            worst = d;
            at = i;
        }
        peak = std::max(peak, std::fabs(reference));
    }
};

TEST(EchoReference, FeedbackHighPassOutputGainAndPingPongFollowTheFormulas) {
    struct Case {
        float rate, bpm, echoX, echoY, level, feedback;
    };
    const Case cases[] = {
        {48000.0f, 360.0f, 0.5f, 1.0f, 0.62f, 0.0f},  // plain echo, centre
        {48000.0f, 360.0f, 0.5f, 1.0f, 0.9f, 0.7f},   // level above 0.76: the smoothstep boost
        {48000.0f, 360.0f, 1.0f, 1.0f, 1.0f, 1.0f},   // full level and feedback, panned right
        {48000.0f, 300.0f, 0.0f, 0.8333334f, 0.4f, 0.85f}, // 1/3 beat, panned left
        {44100.0f, 240.0f, 0.3f, 1.0f, 0.8f, 0.5f},
        {8000.0f, 360.0f, 0.75f, 1.0f, 0.77f, 0.95f}, // a low rate: the high-pass is steep
    };
    for (const Case& c : cases) {
        auto echo = std::make_unique<Echo>();
        echo->setSampleRate(c.rate);
        test::RefEcho ref(c.rate);
        Params p{};
        p[ParamId::EchoOn] = 1.0f;
        p[ParamId::EchoX] = c.echoX;
        p[ParamId::EchoY] = c.echoY;
        p[ParamId::EchoLevel] = c.level;
        p[ParamId::Feedback] = c.feedback;
        p[ParamId::Reverse] = 0.0f;
        const int samples = static_cast<int>(c.rate * 0.75f);
        const int input = static_cast<int>(c.rate * 0.05f);
        Diff dl, dr;
        for (int i = 0; i < samples; ++i) {
            if (i % 48 == 0) {
                echo->configure(p, c.bpm);
                ref.configure(true, c.echoX, c.echoY, c.level, c.feedback, c.bpm);
            }
            double l = 0.0, r = 0.0;
            if (i < input)
                testInput(i, c.rate, 0.5, l, r);
            float fl = static_cast<float>(l), fr = static_cast<float>(r);
            echo->process(fl, fr);
            ref.process(l, r);
            dl.add(i, fl, l);
            dr.add(i, fr, r);
        }
        const auto where = ::testing::Message() << "rate " << c.rate << " bpm " << c.bpm << " x " << c.echoX
                                                << " level " << c.level << " feedback " << c.feedback;
        EXPECT_LT(dl.worst, 2e-5) << where << " left at " << dl.at;
        EXPECT_LT(dr.worst, 2e-5) << where << " right at " << dr.at;
        EXPECT_GT(dl.peak, 0.1) << where;
    }
}

TEST(CandleReference, DriveStageFollowsTheFormulasOverDriveColourAndLevel) {
    struct Case {
        float drive, colour, amplitude;
    };
    const Case cases[] = {
        {0.2f, 0.5f, 0.3f},   // gentle, neutral colour
        {0.48f, 0.0f, 0.6f},  // dark tilt
        {0.6f, 1.0f, 0.1f},   // bright tilt, quiet input
        {0.72f, 0.3f, 0.8f},  // the hard term just off
        {0.85f, 0.8f, 0.5f},  // hard term on
        {1.0f, 0.0f, 0.9f},   // H = 1, darkest
        {1.0f, 1.0f, 0.02f},  // H = 1 on a very quiet input: the gain limits
    };
    const float rate = 48000.0f;
    for (const Case& c : cases) {
        auto fx = std::make_unique<CandleFx>();
        fx->setSampleRate(rate);
        test::RefDrive ref(rate);
        Diff dl, dr;
        for (int i = 0; i < 9600; ++i) {
            double l, r;
            // The level falls half-way through, so the followers and the gain move both ways.
            testInput(i, rate, i < 4800 ? c.amplitude : 0.3 * c.amplitude, l, r);
            float fl = static_cast<float>(l), fr = static_cast<float>(r);
            fx->drive(fl, fr, c.drive, c.colour);
            ref.drive(l, r, c.drive, c.colour);
            dl.add(i, fl, l);
            dr.add(i, fr, r);
        }
        const auto where = ::testing::Message() << "drive " << c.drive << " colour " << c.colour << " amplitude "
                                                << c.amplitude;
        const double tolerance = 2e-5 + 2e-5 * c.amplitude;
        EXPECT_LT(dl.worst, tolerance) << where << " left at " << dl.at;
        EXPECT_LT(dr.worst, tolerance) << where << " right at " << dr.at;
        EXPECT_NEAR(fx->gain, ref.gain, 1e-4) << where;
    }
}

TEST(CandleReference, ShimmerNetworkOutputFollowsTheFormulas) {
    struct Case {
        float shimmer, colour;
    };
    const Case cases[] = {
        {0.05f, 0.5f}, // only a little shimmer: the input share 8x is below 1
        {0.5f, 0.0f},  // dark
        {0.51f, 1.0f}, // bright: gB and gd at their limits
        {0.9f, 0.54f}, // above 0.78: the R' terms
        {1.0f, 0.3f},  // full
    };
    const float rate = 48000.0f;
    for (const Case& c : cases) {
        auto rev = std::make_unique<ShimmerReverb>();
        rev->setSampleRate(rate);
        auto ref = std::make_unique<test::RefShimmer>(rate);
        Diff dl, dr;
        // Input for 0.1 s, then the tail: the octave-up shifters reach the lines only after
        // their window, so the comparison runs well past it.
        for (int i = 0; i < 30000; ++i) {
            double l = 0.0, r = 0.0;
            if (i < 4800)
                testInput(i, rate, 0.5, l, r);
            float fl = static_cast<float>(l), fr = static_cast<float>(r);
            rev->process(fl, fr, c.shimmer, c.colour);
            ref->process(l, r, c.shimmer, c.colour);
            dl.add(i, fl, l);
            dr.add(i, fr, r);
        }
        const auto where = ::testing::Message() << "shimmer " << c.shimmer << " colour " << c.colour;
        EXPECT_LT(dl.worst, 3e-5) << where << " left at " << dl.at;
        EXPECT_LT(dr.worst, 3e-5) << where << " right at " << dr.at;
        EXPECT_GT(dl.peak, 0.05) << where;
    }
}

TEST(SpaceReference, TapsCrossMixAndDecayFollowTheFormulas) {
    struct Case {
        float rate, amount, blend;
    };
    const Case cases[] = {
        {48000.0f, 0.0f, 0.0f},  // the shortest tail, g = 0.64
        {48000.0f, 0.5f, 0.0f},
        {48000.0f, 1.0f, 1.0f},  // the longest, g = 0.952
        {44100.0f, 0.8f, 0.4f},
        {8000.0f, 0.3f, 0.0f},
    };
    for (const Case& c : cases) {
        auto rev = std::make_unique<SpaceReverb>();
        rev->setSampleRate(c.rate);
        auto ref = std::make_unique<test::RefSpace>(c.rate);
        Diff dl, dr;
        const int samples = static_cast<int>(c.rate * 0.5f);
        for (int i = 0; i < samples; ++i) {
            double l = 0.0, r = 0.0;
            if (i < static_cast<int>(c.rate * 0.02f))
                testInput(i, c.rate, 0.5, l, r);
            float tl, tr;
            double rl, rr;
            rev->process(static_cast<float>(l), static_cast<float>(r), c.amount, c.blend, tl, tr);
            ref->process(l, r, c.amount, c.blend, rl, rr);
            dl.add(i, tl, rl);
            dr.add(i, tr, rr);
        }
        const auto where = ::testing::Message() << "rate " << c.rate << " amount " << c.amount << " blend " << c.blend;
        EXPECT_LT(dl.worst, 1e-5) << where << " left at " << dl.at;
        EXPECT_LT(dr.worst, 1e-5) << where << " right at " << dr.at;
        EXPECT_GT(dl.peak, 0.01) << where;
        EXPECT_GT(dr.peak, 0.01) << where;
    }
}

// A click on the left alone reaches the right tap through the cross-mix, and the tail's
// fall (the network's g) matches the reference's: energy in windows of one longest line.
TEST(SpaceReference, LeftClickReachesBothTapsAndTheTailFallsAtTheReferenceRate) {
    const float rate = 48000.0f;
    for (float amount : {0.0f, 0.6f, 1.0f}) {
        auto rev = std::make_unique<SpaceReverb>();
        rev->setSampleRate(rate);
        auto ref = std::make_unique<test::RefSpace>(rate);
        double engineEnergy[12] = {}, refEnergy[12] = {};
        for (int i = 0; i < 12 * 3077; ++i) {
            const double x = i == 0 ? 1.0 : 0.0;
            float tl, tr;
            double rl, rr;
            rev->process(static_cast<float>(x), 0.0f, amount, 0.0f, tl, tr);
            ref->process(x, 0.0, amount, 0.0, rl, rr);
            engineEnergy[i / 3077] += double(tl) * tl + double(tr) * tr;
            refEnergy[i / 3077] += rl * rl + rr * rr;
            if (i < 3077) {
                EXPECT_NEAR(tr, rr, 1e-6) << i;
            }
        }
        for (int w = 1; w < 12; ++w)
            EXPECT_NEAR(engineEnergy[w] / refEnergy[w], 1.0, 1e-3) << "amount " << amount << " window " << w;
        // About 60 dB of fall in roughly 15 passes at g = 0.64 (ten windows are about 14).
        const double fall = 10.0 * std::log10(engineEnergy[1] / engineEnergy[11]);
        EXPECT_GT(fall, amount == 0.0f ? 50.0 : 5.0) << amount;
    }
}

} // namespace
} // namespace lake
