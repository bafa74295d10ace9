#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/params.h"
#include "engine/radio/radio_voice.h"
#include "engine/radio/tape.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/audio_measure.h"

namespace lake {
namespace {

constexpr float kRate = 48000.0f;
constexpr int kInterval = 48;
constexpr float kTick = 0.001f;

std::unique_ptr<Tape> makeCustom(int count, double hz) {
    std::vector<float> v(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        v[static_cast<std::size_t>(i)] = static_cast<float>(0.5 * std::sin(6.283185307179586 * hz * i / 48000.0));
    auto t = std::make_unique<Tape>();
    EXPECT_TRUE(t->importSamples(std::move(v)));
    return t;
}

class RadioVoiceTest : public ::testing::Test {
protected:
    Params p{};
    RadioVoice radio;
    const Tape* brass = builtinTapes() + 0;
    const Tape* wire = builtinTapes() + 2;

    void SetUp() override {
        p[ParamId::RadioOn] = 1.0f;
        p[ParamId::RadioPan] = 0.5f;
        p[ParamId::RadioProximity] = 0.5f;
        p[ParamId::RadioFog] = 0.0f;
        p[ParamId::RadioBlend] = 1.0f;
        p[ParamId::RadioTune] = 0.5f;
        p[ParamId::RadioScan] = 0.5f;
    }

    void tick(const Tape* tape, float frequency = 220.0f, float age = kTick, double song = 0.0) {
        radio.configure(tape, p, kRate, frequency, 0.5f, kInterval, age, 0.0f, 0.3f, 0.0f, song);
    }
};

// Radio scan 1 pins the scan at the end: the one-shot starts at 97.5 % of the sample and
// the wavetable plays frame 31 (frame 30 blended fully into 31).
TEST_F(RadioVoiceTest, ScanOnePinsTheEnd) {
    p[ParamId::RadioScan] = 1.0f;
    tick(brass);
    EXPECT_EQ(radio.tape, brass);
    EXPECT_FLOAT_EQ(radio.samplePos, 0.975f * 144000.0f);
    EXPECT_EQ(radio.frame, 30);
    EXPECT_FLOAT_EQ(radio.frameFraction, 1.0f);
    EXPECT_EQ(radio.fade, 0.0f); // a voice's first tick starts the radio without a fade

    p[ParamId::RadioScan] = 0.0f;
    RadioVoice other;
    other.configure(brass, p, kRate, 220.0f, 0.5f, kInterval, kTick, 0.0f, 0.3f, 0.0f, 0.0);
    EXPECT_EQ(other.samplePos, 0.0f);
    EXPECT_EQ(other.frame, 0);
    EXPECT_EQ(other.frameFraction, 0.0f);
}

TEST_F(RadioVoiceTest, TuneStepsInSemitonesUpToTheCap) {
    struct Case {
        float tune;
        float frequency;
        float semitones;
        float transposed;
    };
    const Case cases[] = {
        {0.0f, 440.0f, -24.0f, 110.0f},
        {0.5f, 440.0f, 0.0f, 440.0f},
        {1.0f, 440.0f, 24.0f, 1760.0f},
        {0.52f, 440.0f, 1.0f, 440.0f * std::exp2(1.0f / 12.0f)}, // int(25.46) - 24
        {1.0f, 8000.0f, 24.0f, 0.455f * kRate},                  // capped
    };
    for (const Case& c : cases) {
        p[ParamId::RadioTune] = c.tune;
        RadioVoice r;
        r.configure(wire, p, kRate, c.frequency, 0.5f, kInterval, kTick, 0.0f, 0.3f, 0.0f, 0.0);
        EXPECT_EQ(r.tune, c.semitones) << c.tune;
        EXPECT_NEAR(r.tableInc, c.transposed / kRate, 1e-6f) << c.tune;
        EXPECT_NEAR(r.sampleInc, c.transposed / 110.0f, c.transposed / 110.0f * 1e-5f) << c.tune; // WIRE's base pitch
    }
}

TEST_F(RadioVoiceTest, TuneGlidesOnAContinuingTape) {
    tick(wire);
    p[ParamId::RadioTune] = 1.0f;
    tick(wire, 220.0f, 2 * kTick);
    EXPECT_NEAR(radio.tune, 0.095f * 24.0f, 1e-5f);
}

TEST_F(RadioVoiceTest, BandFollowsThePhaseIncrement) {
    struct Case {
        float increment;
        int band;
    };
    const Case cases[] = {{0.0089f, 0}, {0.0091f, 1}, {0.0179f, 1}, {0.0181f, 2}, {0.0359f, 2}, {0.0361f, 3}};
    for (const Case& c : cases) {
        RadioVoice r;
        r.configure(brass, p, kRate, c.increment * kRate, 0.5f, kInterval, kTick, 0.0f, 0.3f, 0.0f, 0.0);
        EXPECT_EQ(r.band, c.band) << c.increment;
    }
}

TEST_F(RadioVoiceTest, FogZeroLeavesTheGrainsOut) {
    const float age = 0.25f;
    tick(brass, 220.0f, age);
    EXPECT_EQ(radio.grainCount, 0);
    EXPECT_EQ(radio.grainMix, 0.0f);
    const float rise = std::exp(-2.1f * age);
    EXPECT_NEAR(radio.tableGain, 2.0f * 0.5f * (0.5f + 0.48f * (1.0f - rise)) * 0.93f, 1e-6f);
    EXPECT_NEAR(radio.sampleGain, 2.0f * 0.5f * std::exp(-0.82f * age) * 0.87f, 1e-6f);
}

// FOG spreads four grains over their windows; they are seeded from the voice's phase and
// the transposed frequency, and re-seeded only when FOG turns on.
TEST_F(RadioVoiceTest, FogStartsFourGrains) {
    p[ParamId::RadioFog] = 0.6f;
    tick(brass, 220.0f);
    ASSERT_EQ(radio.grainCount, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(radio.grains[i].phase, (i + 0.1f) / 4.0f) << i;
    EXPECT_NEAR(radio.grainMix, 1.52f * 0.93f * 0.6f, 1e-6f);

    // The seed: int(0.3 x 16071) + int(220 x 919) + 49157, then six xorshift steps a grain.
    std::uint32_t x = static_cast<std::uint32_t>(static_cast<int>(0.3f * 16071.0f)) +
                      static_cast<std::uint32_t>(static_cast<int>(220.0f * 919.0f)) + 49157u;
    for (int i = 0; i < 24; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
    }
    EXPECT_EQ(radio.seed, x);

    // Continuing: the grains run on.
    const float phase0 = radio.grains[0].phase;
    tick(brass, 220.0f, 2 * kTick);
    EXPECT_EQ(radio.seed, x);
    EXPECT_EQ(radio.grains[0].phase, phase0);
}

TEST_F(RadioVoiceTest, FogTurningOnRestartsTheGrains) {
    tick(brass);
    EXPECT_EQ(radio.grainCount, 0);
    p[ParamId::RadioFog] = 0.5f;
    tick(brass, 220.0f, 2 * kTick);
    EXPECT_NEAR(radio.fog, 0.095f * 0.5f, 1e-7f);
    EXPECT_EQ(radio.grainCount, 4);
    EXPECT_FLOAT_EQ(radio.grains[3].phase, 3.1f / 4.0f);
}

TEST_F(RadioVoiceTest, GrainFollowsItsSixRandomValues) {
    p[ParamId::RadioFog] = 0.5f;
    tick(brass, 293.6648f); // sampleInc 1
    radio.seed = 1u;
    Grain g;
    const bool ownOctave = radio.spawnGrain(g, 0.0f);
    std::uint32_t v = 1u;
    float u[6];
    for (float& ui : u) {
        v ^= v << 13;
        v ^= v >> 17;
        v ^= v << 5;
        ui = static_cast<float>(v >> 8) / 8388608.0f - 1.0f;
    }
    const float h = u[1] > 0.77f ? 2.0f : (u[1] < -0.73f ? 0.5f : 1.0f);
    EXPECT_EQ(ownOctave, h == 1.0f);
    const float len = 0.178f * kRate * (1.0f + 0.23f * u[0]);
    EXPECT_NEAR(g.phaseInc, 1.0f / len, 1e-9f);
    EXPECT_NEAR(g.rate, (1.0f + 0.011f * u[2]) * radio.sampleInc * h, 1e-6f);
    EXPECT_NEAR(g.pan, 0.79f * u[4], 1e-6f);
    EXPECT_NEAR(g.gain, (h == 1.0f ? 1.0f : 0.73f) * (0.88f + 0.12f * u[5]), 1e-6f);
    EXPECT_EQ(g.phase, 0.0f);
    EXPECT_GE(g.pos, 36.0f);
    EXPECT_EQ(radio.seed, v);
}

// Switching the radio off lets go with a 5.6 ms fade of the last contribution.
TEST_F(RadioVoiceTest, LettingGoFadesTheLastContribution) {
    tick(brass);
    for (int i = 0; i < 500; ++i) {
        float mid = 0.1f, side = 0.0f;
        radio.process(mid, side);
    }
    const float held = radio.lastDelta[0];
    ASSERT_NE(held, 0.0f);
    tick(nullptr, 220.0f, 2 * kTick);
    EXPECT_EQ(radio.tape, nullptr);
    EXPECT_EQ(radio.fade, 1.0f);
    EXPECT_FLOAT_EQ(radio.fadeStep, 180.0f / kRate);
    EXPECT_EQ(radio.hold[0], held);
    EXPECT_EQ(radio.grainCount, 0);
    EXPECT_EQ(radio.gain, 0.0f);

    float mid = 0.0f, side = 0.0f;
    radio.process(mid, side);
    EXPECT_EQ(mid, held);
    int samples = 1;
    while (radio.sounding() && samples < 1000) {
        float m = 0.0f, s = 0.0f;
        radio.process(m, s);
        ++samples;
    }
    EXPECT_EQ(samples, 267); // ceil(48000 / 180)
    EXPECT_FALSE(radio.sounding());

    // A radio without a tape stays off.
    tick(nullptr, 220.0f, 3 * kTick);
    EXPECT_FALSE(radio.sounding());
}

TEST_F(RadioVoiceTest, ChangingTheSourceCrossFadesFromTheOldOne) {
    tick(brass);
    for (int i = 0; i < 200; ++i) {
        float mid = 0.1f, side = 0.0f;
        radio.process(mid, side);
    }
    const float held = radio.lastDelta[0];
    tick(wire, 220.0f, 0.3f);
    EXPECT_EQ(radio.tape, wire);
    EXPECT_EQ(radio.fade, 1.0f);
    EXPECT_EQ(radio.hold[0], held);
    float mid = 0.1f, side = 0.0f;
    radio.process(mid, side);
    EXPECT_NEAR(mid, 0.1f + held, 1e-6f); // fully the old contribution at the first sample
}

// A radio joining a voice that already sounds fades in over the voice's own sound.
TEST_F(RadioVoiceTest, LateStartFadesIn) {
    tick(brass, 220.0f, 1.5f * kInterval / kRate); // not older than 1.5 ticks
    EXPECT_EQ(radio.fade, 0.0f);
    RadioVoice late;
    late.configure(brass, p, kRate, 220.0f, 0.5f, kInterval, 0.5f, 0.0f, 0.3f, 0.0f, 0.0);
    EXPECT_EQ(late.fade, 1.0f);
    EXPECT_EQ(late.hold[0], 0.0f);
    float mid = 0.4f, side = 0.2f;
    late.process(mid, side);
    EXPECT_FLOAT_EQ(mid, 0.4f);
    EXPECT_FLOAT_EQ(side, 0.2f);
}

// Proximity 1 and FOG 0: once the one-shot has played through, the radio adds nothing and
// the voice keeps its dry level; BLEND then mixes back towards the voice's own sound.
TEST_F(RadioVoiceTest, PlayedThroughLeavesTheDryLevel) {
    auto custom = makeCustom(480, 100.0);
    p[ParamId::RadioProximity] = 1.0f;
    const float base = custom->basePitch;
    radio.configure(custom.get(), p, kRate, base, 0.5f, kInterval, kTick, 0.0f, 0.3f, 0.0f, 0.0);
    EXPECT_EQ(radio.tableGain, 0.0f);
    EXPECT_NEAR(radio.sampleInc, 1.0f, 1e-6f);
    for (int i = 0; i < 600; ++i) {
        float mid = 0.0f, side = 0.0f;
        radio.process(mid, side);
    }
    float mid = 1.0f, side = 0.5f;
    radio.process(mid, side);
    EXPECT_FLOAT_EQ(mid, 0.21f);
    EXPECT_FLOAT_EQ(side, 0.105f);

    p[ParamId::RadioBlend] = 0.5f;
    RadioVoice half;
    half.configure(custom.get(), p, kRate, base, 0.5f, kInterval, kTick, 0.0f, 0.3f, 0.0f, 0.0);
    half.samplePos = 1000.0f;
    mid = 1.0f;
    side = 0.5f;
    half.process(mid, side);
    EXPECT_FLOAT_EQ(mid, 1.0f + 0.5f * (0.21f - 1.0f));
    EXPECT_FLOAT_EQ(side, 0.5f + 0.5f * (0.105f - 0.5f));
    EXPECT_FLOAT_EQ(half.lastDelta[0], mid - 1.0f);
}

TEST_F(RadioVoiceTest, WireKeepsMoreOfTheVoice) {
    p[ParamId::RadioProximity] = 1.0f;
    radio.configure(wire, p, kRate, 110.0f, 0.0f, kInterval, kTick, 0.0f, 0.3f, 0.0f, 0.0);
    radio.samplePos = 200000.0f; // past the end
    float mid = 1.0f, side = 0.0f;
    radio.process(mid, side);
    EXPECT_FLOAT_EQ(mid, 0.58f);
}

// Fast playback of a custom tape reads the decimated copy that keeps the rate below 3.2.
TEST_F(RadioVoiceTest, FastCustomPlaybackReadsDecimatedLevels) {
    auto custom = makeCustom(48000, 300.0);
    radio.configure(custom.get(), p, kRate, 300.0f, 0.5f, kInterval, kTick, 0.0f, 0.3f, 0.0f, 0.0);
    auto at = [](const std::vector<float>& a, float pos) {
        int i = static_cast<int>(pos);
        return a[static_cast<std::size_t>(i)] + (pos - i) * (a[static_cast<std::size_t>(i) + 1] - a[static_cast<std::size_t>(i)]);
    };
    const float pos = 10001.5f;
    struct Case {
        float rate;
        int level; // -1: the sample itself
    };
    const Case cases[] = {{1.0f, -1}, {1.59f, -1}, {1.6f, 0}, {3.19f, 0}, {3.2f, 1}, {4.0f, 1}, {7.0f, 2}, {100.0f, 5}, {1000.0f, 5}};
    for (const Case& c : cases) {
        const float expected = c.level < 0 ? at(custom->samples, pos)
                                           : at(custom->levels[c.level], pos / static_cast<float>(2 << c.level));
        EXPECT_FLOAT_EQ(radio.readSample(pos, c.rate), expected) << c.rate;
    }
    // Built-in tapes carry no levels and always read the sample.
    RadioVoice b;
    b.configure(brass, p, kRate, 220.0f, 0.5f, kInterval, kTick, 0.0f, 0.3f, 0.0f, 0.0);
    EXPECT_FLOAT_EQ(b.readSample(pos, 4.0f), at(brass->samples, pos));
}

TEST_F(RadioVoiceTest, ReadsOutsideTheSampleAreSilent) {
    tick(brass);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float pos : {-0.5f, 143999.0f, 144000.0f, 1e9f, nan, std::numeric_limits<float>::infinity()})
        EXPECT_EQ(radio.readSample(pos, 1.0f), 0.0f) << pos;
    EXPECT_NE(radio.readSample(50000.25f, 1.0f), 0.0f);
}

// The sweep is reduced in double, so any song position gives a frame in range.
TEST_F(RadioVoiceTest, SweepStaysFiniteForAnySongPosition) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double song : {0.0, 8.0, 1e9, 1e18, 1e300, -1e300, inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
        RadioVoice r;
        r.configure(brass, p, kRate, 220.0f, 0.5f, kInterval, kTick, 0.0f, 0.3f, 0.0f, song);
        EXPECT_GE(r.frame, 0) << song;
        EXPECT_LE(r.frame, 30) << song;
        EXPECT_TRUE(r.frameFraction >= 0.0f && r.frameFraction <= 1.0f) << song;
        EXPECT_TRUE(std::isfinite(r.modDepth) && std::isfinite(r.scatter)) << song;
    }
}

// Half-way through the 16-beat sweep cycle the scan reaches 0.065 + 0.84.
TEST_F(RadioVoiceTest, SweepFollowsTheSong) {
    tick(brass, 220.0f, 1e-6f, 8.0);
    EXPECT_EQ(radio.frame, 28);
    EXPECT_NEAR(radio.frameFraction, 31.0f * 0.905f - 28.0f, 1e-4f);
    RadioVoice start;
    start.configure(brass, p, kRate, 220.0f, 0.5f, kInterval, 1e-6f, 0.0f, 0.3f, 0.0f, 16.0);
    EXPECT_NEAR(31.0f * 0.065f, start.frame + start.frameFraction, 1e-4f);
}

// A long custom tape keeps its pitch to the end: the one-shot's read position is stepped
// in double, so late in an 8-second tape (past 262,144 samples) the step is not rounded
// to 1/32 of a sample. A 113.3 Hz sine played at 0.9713 of its speed sounds at 110.05 Hz
// in the first second and after six seconds alike.
TEST_F(RadioVoiceTest, LongCustomTapeKeepsItsPitch) {
    constexpr int kLength = 8 * 48000;
    auto custom = makeCustom(kLength, 113.3);
    p[ParamId::RadioProximity] = 1.0f; // the one-shot alone: no wavetable, FOG 0
    const float ratio = 0.9713f;
    const float frequency = custom->basePitch * ratio;
    std::vector<float> out(7 * 48000);
    for (int t = 0; t * kInterval < static_cast<int>(out.size()); ++t) {
        radio.configure(custom.get(), p, kRate, frequency, 0.5f, kInterval, (t + 1) * kTick, 0.0f, 0.3f, 0.0f, 0.0);
        for (int i = 0; i < kInterval; ++i) {
            float mid = 0.0f, side = 0.0f;
            radio.process(mid, side);
            out[static_cast<std::size_t>(t * kInterval + i)] = mid;
        }
    }
    const double expected = 113.3 * static_cast<double>(ratio);
    const double early = test::strongestPeak(out.data() + 48000, 48000, kRate, 60.0, 200.0).frequency;
    const double late = test::strongestPeak(out.data() + 6 * 48000, 48000, kRate, 60.0, 200.0).frequency;
    EXPECT_NEAR(early, expected, 0.05);
    EXPECT_NEAR(late, expected, 0.05);
    EXPECT_NEAR(1200.0 * std::log2(late / early), 0.0, 0.5); // cents
    // The position is the sum of its steps.
    EXPECT_NEAR(radio.samplePos, static_cast<double>(out.size()) * radio.sampleInc, 1e-3);
}

// A grain late in a long custom tape moves by its rate every sample, exactly.
TEST_F(RadioVoiceTest, GrainsLateInALongTapeMoveByTheirRate) {
    auto custom = makeCustom(8 * 48000, 113.3);
    p[ParamId::RadioFog] = 1.0f;
    p[ParamId::RadioScan] = 1.0f; // grains near the end of the tape
    radio.configure(custom.get(), p, kRate, custom->basePitch * 0.9713f, 0.5f, kInterval, kTick, 0.0f, 0.3f, 0.0f,
                    0.0);
    for (const Grain& g : radio.grains)
        ASSERT_GT(g.pos, 262144.0);
    Grain start[4];
    std::copy(std::begin(radio.grains), std::end(radio.grains), start);
    constexpr int kSteps = 500; // shorter than what is left of any grain: none restarts
    for (int i = 0; i < kSteps; ++i) {
        float mid = 0.0f, side = 0.0f;
        radio.process(mid, side);
    }
    for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(radio.grains[k].rate, start[k].rate) << k;
        EXPECT_NEAR(radio.grains[k].pos - start[k].pos, kSteps * static_cast<double>(start[k].rate), 1e-6) << k;
    }
}

TEST_F(RadioVoiceTest, PlaysWithoutAllocating) {
    p[ParamId::RadioFog] = 0.8f;
    auto custom = makeCustom(4800, 220.0);
    test::AllocationScope scope;
    float peak = 0.0f;
    for (int t = 0; t < 200; ++t) {
        radio.configure(t < 100 ? brass : custom.get(), p, kRate, 330.0f, 0.5f, kInterval, (t + 1) * kTick, 0.1f,
                        0.3f, 0.2f, t * 0.002);
        for (int i = 0; i < kInterval; ++i) {
            float mid = 0.0f, side = 0.0f;
            radio.process(mid, side);
            ASSERT_TRUE(std::isfinite(mid) && std::isfinite(side));
            peak = std::max(peak, std::fabs(mid));
        }
    }
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_GT(peak, 0.01f);
}

} // namespace
} // namespace lake
