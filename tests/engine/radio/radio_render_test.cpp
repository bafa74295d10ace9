// The Paper Radio heard through the whole engine.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_core.h"
#include "engine/radio/tape.h"
#include "tests/support/alloc_counter.h"

namespace lake {
namespace {

constexpr double kTwoPi = 6.283185307179586;

std::shared_ptr<Tape> sineTape(double hz, int count) {
    std::vector<float> v(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        v[static_cast<std::size_t>(i)] = static_cast<float>(0.5 * std::sin(kTwoPi * hz * i / 48000.0));
    auto t = std::make_shared<Tape>();
    EXPECT_TRUE(t->importSamples(std::move(v)));
    t->name = "SINE";
    return t;
}

void radioOn(Engine& e, float source, float tune) {
    e.params[ParamId::RadioOn] = 1.0f;
    e.params[ParamId::RadioBlend] = 1.0f;
    e.params[ParamId::RadioSource] = source;
    e.params[ParamId::RadioTune] = tune;
    e.params[ParamId::RadioProximity] = 1.0f; // the one-shot only
    e.params[ParamId::RadioFog] = 0.0f;
    e.params[ParamId::RadioScan] = 0.5f;
    e.params[ParamId::RadioPan] = 0.5f;
}

std::vector<float> render(Engine& e, int frames) {
    std::vector<float> mono;
    float l[256], r[256];
    for (int done = 0; done < frames; done += 256) {
        e.process(l, r, 256);
        for (int i = 0; i < 256; ++i)
            mono.push_back(l[i] + r[i]);
    }
    return mono;
}

// Magnitude of one frequency over a stretch of the signal, Hann-weighted.
double magnitude(const std::vector<float>& x, int from, int count, double hz) {
    double re = 0.0, im = 0.0;
    for (int i = 0; i < count; ++i) {
        const double w = 0.5 - 0.5 * std::cos(kTwoPi * i / count);
        const double a = kTwoPi * hz * i / 48000.0;
        re += w * x[static_cast<std::size_t>(from + i)] * std::cos(a);
        im += w * x[static_cast<std::size_t>(from + i)] * std::sin(a);
    }
    return std::sqrt(re * re + im * im);
}

std::vector<float> playWithTune(float tune) {
    auto e = std::make_unique<Engine>();
    radioOn(*e, 1.0f, tune);
    e->setTape(sineTape(220.0, kTapeMaxSamples));
    e->noteOn(57, 0.8f, 57, 0); // A3, 220 Hz
    return render(*e, 48000);
}

// TUNE 0 and 1 move the radio two octaves down and up: with a sine tape the radio's one
// tone lands on f / 4 and 4 f. Against the untransposed radio, the spectrum (on a grid of
// quarter semitones) gains most there.
TEST(RadioRender, TuneMovesThePitchByTwoOctaves) {
    const double f = 440.0 * std::exp2((57 - 69) / 12.0);
    const std::vector<float> plain = playWithTune(0.5f);
    struct Case {
        float tune;
        double ratio;
    };
    const Case cases[] = {{0.0f, 0.25}, {1.0f, 4.0}, {0.5f + 7.0f / 48.0f, std::exp2(7.0 / 12.0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tune);
        const std::vector<float> tuned = playWithTune(c.tune);
        const int from = 9600, count = 14400; // 0.2 .. 0.5 s
        double bestRise = 0.0;
        double bestRatio = 0.0;
        double bestGain = 0.0;
        for (int q = -120; q <= 120; ++q) { // -30 .. +30 semitones
            const double ratio = std::exp2(q / 48.0);
            const double with = magnitude(tuned, from, count, f * ratio);
            const double without = magnitude(plain, from, count, f * ratio);
            if (with - without > bestRise) {
                bestRise = with - without;
                bestRatio = ratio;
                bestGain = with / (without + 1e-3);
            }
        }
        EXPECT_NEAR(std::log2(bestRatio) * 12.0, std::log2(c.ratio) * 12.0, 0.26); // one grid step
        EXPECT_GT(bestGain, 5.0);
    }
}

// A new custom tape at the next block restarts every radio that still plays the old one:
// it cross-fades from the old tape's last contribution into the new tape.
TEST(RadioRender, NewCustomTapeRestartsItsRadios) {
    auto e = std::make_unique<Engine>();
    radioOn(*e, 1.0f, 0.5f);
    auto a = sineTape(220.0, 48000);
    e->setTape(a);
    e->noteOn(57, 0.8f, 57, 0);
    e->noteOn(64, 0.8f, 64, 0);
    render(*e, 4800);
    EngineCore& core = *e->core;
    int playing = 0;
    for (const Voice& v : core.voices)
        if (v.active && v.radio.tape == a.get())
            ++playing;
    ASSERT_EQ(playing, 2);

    auto b = sineTape(330.0, 48000);
    e->setTape(b);
    float l[64], r[64];
    e->process(l, r, 64);
    for (const Voice& v : core.voices) {
        if (!v.active)
            continue;
        EXPECT_EQ(v.radio.tape, b.get());
        EXPECT_GT(v.radio.fade, 0.0f); // still cross-fading after 64 samples
        EXPECT_LT(v.radio.fade, 1.0f);
    }
    // Switching to a built-in source lets go of the custom tape as well.
    e->params[ParamId::RadioSource] = 0.0f;
    e->process(l, r, 64);
    for (const Voice& v : core.voices) {
        if (v.active) {
            EXPECT_EQ(v.radio.tape, builtinTapes());
        }
    }
}

// Radio blend 0 gives the tick no tape: the radios let go and fade out.
TEST(RadioRender, BlendZeroLetsGo) {
    auto e = std::make_unique<Engine>();
    radioOn(*e, 0.0f, 0.5f);
    e->noteOn(60, 0.8f, 60, 0);
    render(*e, 2400);
    const Voice* voice = nullptr;
    for (const Voice& v : e->core->voices)
        if (v.active)
            voice = &v;
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->radio.tape, builtinTapes());
    e->params[ParamId::RadioBlend] = 0.0f;
    render(*e, 512);
    EXPECT_EQ(voice->radio.tape, nullptr);
    EXPECT_FALSE(voice->radio.sounding()); // the 5.6 ms fade is over
}

// Sixteen voices with FOG grains on every built-in tape and on a custom one: the block
// loop allocates nothing.
TEST(RadioRender, RadioVoicesDoNotAllocate) {
    auto e = std::make_unique<Engine>();
    radioOn(*e, 0.0f, 0.6f);
    e->params[ParamId::RadioFog] = 0.7f;
    e->params[ParamId::RadioProximity] = 0.4f;
    e->setTape(sineTape(180.0, 96000));
    for (int n = 0; n < 16; ++n)
        e->noteOn(48 + 2 * n, 0.7f, 48 + 2 * n, 0);
    float l[256], r[256];
    e->process(l, r, 256);
    test::AllocationScope scope;
    for (int s = 0; s <= 6; ++s) {
        e->params[ParamId::RadioSource] = static_cast<float>(s) / 6.0f;
        for (int b = 0; b < 40; ++b) {
            e->process(l, r, 256);
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i]));
        }
    }
    EXPECT_EQ(scope.count(), 0u);
}

} // namespace
} // namespace lake
