/*
 * Checks what a Tape accepts as imported audio and what it derives from its samples. The import
 * and pitch tests feed generated tones, noise or constants to importSamples and read back the
 * samples, gain and basePitch. The prepare tests go round the import: they fill a Tape directly,
 * mostly through customTape, so that samples and pitch are known exactly, then call prepare and
 * inspect levels, sineTable and wavetables. Expected values are worked out by hand or come from
 * referenceAmplitudes, whose result is passed to referenceTableValue. Each test builds its own
 * tapes, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/radio/tape.h"
#include "tests/engine/radio/tape_reference.h"

namespace lake {
namespace {

// The phase starts at 0 on every call, so tones joined end to end may jump at the seam; a count of
// 0 gives an empty vector.
std::vector<float> tone(int count, double hz, double amplitude = 0.5, double offset = 0.0) {
    std::vector<float> v(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        v[static_cast<std::size_t>(i)] = static_cast<float>(offset + amplitude * std::sin(test::kPi2 * hz * i / 48000.0));
    return v;
}

// True for a tape that no import has touched. Empty levels[0] stands for prepare not having run;
// the name and the wavetables are not compared.
bool isFresh(const Tape& t) {
    return t.kind == 0 && !t.custom && t.basePitch == 220.0f && t.gain == 1.0f && t.samples.empty() &&
           t.levels[0].empty();
}

TEST(TapeImport, LengthBoundaries) {
    struct Case {
        int count;
        bool accepted;
    };
    // Both limits are inclusive. At 48 kHz they are 10 ms (480 samples) and 8 s (384000), each
    // tested with its neighbour just outside.
    const Case cases[] = {{0, false}, {479, false}, {480, true}, {384000, true}, {384001, false}};
    for (const Case& c : cases) {
        auto t = std::make_unique<Tape>();
        EXPECT_EQ(t->importSamples(tone(c.count, 440.0)), c.accepted) << c.count;
        if (c.accepted) {
            EXPECT_EQ(t->samples.size(), static_cast<std::size_t>(c.count));
            EXPECT_TRUE(t->custom);
            EXPECT_EQ(t->kind, 1);
        } else {
            EXPECT_TRUE(isFresh(*t)) << c.count;
        }
    }
}

TEST(TapeImport, RejectsValuesThatAreNotUsable) {
    // NaN compares false with everything, so a check written as "greater than 32" would let it
    // through; it needs its own case.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        bool accepted;
    };
    const Case cases[] = {{32.0f, true}, {-32.0f, true}, {32.5f, false}, {-32.5f, false}, {nan, false}, {inf, false}, {-inf, false}};
    for (const Case& c : cases) {
        std::vector<float> v = tone(4800, 220.0);
        // One sample among 4800 good ones must decide, so the whole input has to be scanned.
        v[1000] = c.value;
        auto t = std::make_unique<Tape>();
        EXPECT_EQ(t->importSamples(std::move(v)), c.accepted) << c.value;
        if (!c.accepted) {
            EXPECT_TRUE(isFresh(*t));
        }
    }
}

TEST(TapeImport, RejectsSilenceAndConstants) {
    // The length is valid and the levels lie within the ±32 limit, so only the lack of variation
    // can cause the rejection.
    for (float level : {0.0f, 0.7f, -3.0f}) {
        auto t = std::make_unique<Tape>();
        EXPECT_FALSE(t->importSamples(std::vector<float>(9600, level))) << level;
        EXPECT_TRUE(isFresh(*t));
    }
    // A peak of 1e-6 after conditioning is still a signal.
    auto t = std::make_unique<Tape>();
    // At 1000 Hz a period is 48 samples, so sample 12 of each period lands on the crest and the
    // peak really is 2e-6.
    EXPECT_TRUE(t->importSamples(tone(9600, 1000.0, 2e-6)));
}

TEST(TapeImport, RejectionLeavesAPreparedTapeAsItWas) {
    auto t = std::make_unique<Tape>();
    ASSERT_TRUE(t->importSamples(tone(9600, 330.0)));
    // A copy, not a reference: comparing the vector with itself would pass whatever the failed
    // import did.
    const std::vector<float> before = t->samples;
    const float pitch = t->basePitch;
    const float table = t->wavetables[0][5][100];
    EXPECT_FALSE(t->importSamples(std::vector<float>(100, 0.5f)));
    EXPECT_EQ(t->samples, before);
    EXPECT_EQ(t->basePitch, pitch);
    EXPECT_EQ(t->wavetables[0][5][100], table);
}

// DC removed, 48-sample fade-in, 192-sample fade-out, then the loudness rule.
TEST(TapeImport, ConditionsAndNormalises) {
    const int n = 6000;
    std::vector<float> in = tone(n, 250.0, 0.3, 0.25);
    double mean = 0.0;
    for (float v : in)
        mean += v;
    // 6000 samples hold 31.25 periods of 250 Hz, so the mean is not exactly the 0.25 offset and
    // has to be measured.
    mean /= n;
    std::vector<double> expected(n);
    double peak = 0.0, sum = 0.0;
    for (int i = 0; i < n; ++i) {
        // The fade-in is 0 at sample 0, one half at 24 and 1 from 48. The fade-out is 1 up to n -
        // 193 and 0 at n - 1. The indices checked at the end sit on and beside these corners.
        const double x = (in[static_cast<std::size_t>(i)] - mean) * std::min(i / 48.0, 1.0) * std::min((n - 1 - i) / 192.0, 1.0);
        // Rounded to float before the peak and sum are taken, so the gain is derived from
        // single-precision samples.
        expected[static_cast<std::size_t>(i)] = static_cast<float>(x);
        peak = std::max(peak, std::fabs(static_cast<double>(static_cast<float>(x))));
        sum += static_cast<double>(static_cast<float>(x)) * static_cast<float>(x);
    }
    // The smaller gain wins, so the peak never exceeds 0.89. Here the RMS is about 0.21, which
    // asks for about 1.12, while the peak of about 0.3 would allow nearly 3; the RMS rule decides.
    const double gain = std::min(0.235 / std::sqrt(sum / n), 0.89 / peak);

    auto t = std::make_unique<Tape>();
    t->name = "KEPT";
    ASSERT_TRUE(t->importSamples(std::move(in)));
    EXPECT_EQ(t->name, "KEPT");
    EXPECT_NEAR(t->gain, gain, gain * 1e-6);
    EXPECT_EQ(t->samples.front(), 0.0f);
    EXPECT_EQ(t->samples.back(), 0.0f);
    for (int i : {1, 24, 47, 48, 3000, n - 193, n - 100, n - 2})
        EXPECT_NEAR(t->samples[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)] * gain, 1e-6) << i;
}

TEST(TapePitch, SteadyTonesWithinATenthOfAPercent) {
    for (double hz : {110.0, 220.0, 300.0, 440.0, 880.0}) {
        auto t = std::make_unique<Tape>();
        ASSERT_TRUE(t->importSamples(tone(48000, hz)));
        EXPECT_NEAR(t->basePitch, hz, hz * 0.001) << hz;
    }
}

TEST(TapePitch, ShortOrUnpitchedInputGives220) {
    auto shortTape = std::make_unique<Tape>();
    // One sample short of 70 ms (3360 samples). The import still succeeds: having no pitch
    // estimate is not a reason to reject, and basePitch is then exactly 220.
    ASSERT_TRUE(shortTape->importSamples(tone(3359, 440.0)));
    EXPECT_EQ(shortTape->basePitch, 220.0f);

    // White noise correlates nowhere near 0.63.
    std::vector<float> noise(24000);
    // The fixed seed gives the same noise on every run, so the result cannot vary by chance.
    std::uint32_t s = 12345u;
    for (float& v : noise) {
        s = s * 1664525u + 1013904223u;
        v = static_cast<float>(s >> 8) / 8388608.0f - 1.0f;
    }
    auto noisy = std::make_unique<Tape>();
    ASSERT_TRUE(noisy->importSamples(std::move(noise)));
    EXPECT_EQ(noisy->basePitch, 220.0f);
}

// The loudest 70 ms decide: the first region of maximal energy, not the first region.
TEST(TapePitch, FollowsTheLoudestRegion) {
    // The loud half has 12 times the amplitude and so 144 times the energy, which leaves no doubt
    // about which region is loudest.
    std::vector<float> quietThenLoud = tone(24000, 150.0, 0.05);
    std::vector<float> loud = tone(24000, 600.0, 0.6);
    quietThenLoud.insert(quietThenLoud.end(), loud.begin(), loud.end());
    auto a = std::make_unique<Tape>();
    ASSERT_TRUE(a->importSamples(std::move(quietThenLoud)));
    EXPECT_NEAR(a->basePitch, 600.0f, 1.0f);

    // The reverse order catches an estimate that simply takes the last region.
    std::vector<float> loudThenQuiet = tone(24000, 150.0, 0.6);
    std::vector<float> quiet = tone(24000, 600.0, 0.05);
    loudThenQuiet.insert(loudThenQuiet.end(), quiet.begin(), quiet.end());
    auto b = std::make_unique<Tape>();
    ASSERT_TRUE(b->importSamples(std::move(loudThenQuiet)));
    EXPECT_NEAR(b->basePitch, 150.0f, 0.3f);
}

// Builds a prepared custom tape without importSamples, so no DC removal, fades, gain or pitch
// estimate alters the given values. The caller owns the returned pointer and has to wrap it in a
// unique_ptr.
Tape* customTape(std::vector<float> samples, float pitch) {
    Tape* t = new Tape();
    t->kind = 1;
    t->custom = true;
    t->basePitch = pitch;
    t->samples = std::move(samples);
    t->prepare();
    return t;
}

TEST(TapePrepare, LevelSizesHalveDownToTheSixth) {
    std::unique_ptr<Tape> t(customTape(tone(480, 500.0), 500.0f));
    // Odd sizes round down: 15 samples give 7.
    const std::size_t sizes[6] = {240, 120, 60, 30, 15, 7};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(t->levels[c].size(), sizes[c]) << c;
}

// Each level value is the binomial 1 8 28 56 70 56 28 8 1 / 256 around an even sample,
// with indices clamped at the ends.
TEST(TapePrepare, LevelsUseTheBinomialKernel) {
    // Impulses of 256 cancel the kernel's division, so each level value shows the bare weight and
    // can be compared exactly. Sample 20 reaches only l0[8] to l0[12] and sample 0 only l0[0] to
    // l0[2], so the two do not mix.
    std::vector<float> s(64, 0.0f);
    s[20] = 256.0f;
    s[0] = 256.0f;
    std::unique_ptr<Tape> t(customTape(s, 220.0f));
    const std::vector<float>& l0 = t->levels[0];
    EXPECT_EQ(l0[10], 70.0f);      // centred on sample 20
    EXPECT_EQ(l0[9], 28.0f);       // sample 20 is 2 after 18
    EXPECT_EQ(l0[11], 28.0f);
    EXPECT_EQ(l0[12], 1.0f);       // 4 before 24
    EXPECT_EQ(l0[13], 0.0f);
    // Value 0: indices -4..-1 clamp to sample 0, so it weighs 1 + 8 + 28 + 56 + 70.
    EXPECT_EQ(l0[0], 163.0f);
    EXPECT_EQ(l0[1], 37.0f);       // 1 + 8 + 28: indices -2, -1 and 0
    EXPECT_EQ(l0[2], 1.0f);
    EXPECT_EQ(l0[8], 1.0f);
    // Level 1 is built from level 0 the same way: l0[8..12] = 1, 28, 70, 28, 1.
    EXPECT_EQ(t->levels[1][5], (28.0f * 1 + 56.0f * 28 + 70.0f * 70 + 56.0f * 28 + 28.0f * 1) / 256.0f);
}

TEST(TapePrepare, SineTableInSinglePrecision) {
    std::unique_ptr<Tape> t(customTape(tone(480, 500.0), 500.0f));
    EXPECT_EQ(t->sineTable[0], 0.0f);
    EXPECT_EQ(t->sineTable[256], 1.0f);
    // volatile forces the value to be read at run time, so the compiler cannot fold the sine into
    // a constant that might round differently. The float nearest to two pi is slightly too large,
    // so its sine is about 1.7e-7.
    const volatile float twoPi = 6.28318530717958647692f;
    EXPECT_EQ(t->sineTable[1024], std::sin(twoPi)); // not exactly 0
    for (int q = 0; q <= 1024; q += 37)
        EXPECT_NEAR(t->sineTable[q], std::sin(test::kPi2 * q / 1024.0), 6e-7) << q; // float argument
}

// At most 2304 samples: every frame analyses the whole tape from sample 0.
TEST(TapePrepare, ShortCustomTapeUsesOneWindow) {
    std::vector<float> s = tone(2000, 330.0);
    // With a steady tone, frames taken at different starts could look alike; the rising level
    // would expose a wrong start.
    for (int i = 0; i < 2000; ++i)
        s[static_cast<std::size_t>(i)] *= static_cast<float>(i) / 2000.0f; // not stationary
    std::unique_ptr<Tape> t(customTape(s, 330.0f));
    for (int f = 1; f < 32; ++f)
        for (int q = 0; q <= 1024; q += 64)
            ASSERT_EQ(t->wavetables[0][f][q], t->wavetables[0][0][q]) << f;
    double amp[40];
    test::referenceAmplitudes(*t, 0, amp);
    for (int q = 0; q <= 1024; q += 41)
        EXPECT_NEAR(t->wavetables[1][0][q], test::referenceTableValue(amp, 1, q), 2e-6);
}

TEST(TapePrepare, LongCustomTapeMatchesTheDirectAnalysis) {
    std::vector<float> s = tone(100000, 196.0, 0.4);
    for (int i = 0; i < 100000; ++i)
        s[static_cast<std::size_t>(i)] += static_cast<float>(0.2 * std::sin(test::kPi2 * 589.0 * i / 48000.0) * i / 100000.0);
    std::unique_ptr<Tape> t(customTape(s, 196.0f));
    // First, inner and last frame. Frame 31 starts at 100000 - 2304 = 97696, so its window ends
    // exactly with the tape. The second tone grows along the tape, so a misplaced frame would not
    // match.
    for (int f : {0, 12, 31}) {
        double amp[40];
        test::referenceAmplitudes(*t, f, amp);
        for (int b = 0; b < 4; ++b)
            for (int q = 0; q <= 1024; q += 53)
                ASSERT_NEAR(t->wavetables[b][f][q], test::referenceTableValue(amp, b, q), 2e-6) << f << " " << b << " " << q;
    }
}

// Harmonics above 22 kHz are dropped from an imported tape (band 0 and the norm), kept in a
// built-in one.
TEST(TapePrepare, CustomTapesDropHarmonicsAbove22k) {
    // At 600 Hz harmonics 37..40 lie above 22 kHz; a tone at harmonic 38 carries nothing else.
    const std::vector<float> s = tone(144000, 38 * 600.0, 0.5);
    std::unique_ptr<Tape> custom(customTape(s, 600.0f));
    // Same kind, pitch and samples as the other tape, but custom stays false, which keeps the
    // harmonics above 22 kHz.
    auto builtinLike = std::make_unique<Tape>();
    builtinLike->kind = 1;
    builtinLike->basePitch = 600.0f;
    builtinLike->samples = s;
    builtinLike->prepare();

    // Built-in: harmonic 38 dominates band 0 (about 0.48 x its waveform) and is absent from
    // the narrower bands.
    double builtinPeak = 0.0, builtinNarrow = 0.0;
    for (int q = 0; q <= 1024; ++q) {
        builtinPeak = std::max(builtinPeak, std::fabs(static_cast<double>(builtinLike->wavetables[0][3][q])));
        builtinNarrow = std::max(builtinNarrow, std::fabs(static_cast<double>(builtinLike->wavetables[1][3][q])));
    }
    EXPECT_GT(builtinPeak, 0.3);
    EXPECT_LT(builtinNarrow, 0.01);

    double amp[40];
    test::referenceAmplitudes(*custom, 3, amp);
    // Index 36 is harmonic 37, at 22200 Hz; harmonic 36, at 21600 Hz, is still kept.
    for (int h = 36; h < 40; ++h)
        EXPECT_EQ(amp[h], 0.0);
    for (int b = 0; b < 4; ++b)
        for (int q = 0; q <= 1024; q += 97)
            EXPECT_NEAR(custom->wavetables[b][3][q], test::referenceTableValue(amp, b, q), 2e-6) << b;
}

// Struck kinds crowd their frames towards the attack (frame 31 at 63,360), the sustained
// kinds spread them from 1344 to 129,504.
TEST(TapePrepare, BuiltinFramePlacement) {
    struct Case {
        int kind;
        int lastStart;
        int previousEnd; // end of frame 30's window
    };
    const Case cases[] = {{0, 63360, 59338 + 2304}, {2, 63360, 59338 + 2304}, {1, 129504, 125369 + 2304}, {3, 129504, 125369 + 2304}};
    for (const Case& c : cases) {
        auto t = std::make_unique<Tape>();
        t->kind = c.kind;
        t->samples.assign(144000, 0.0f);
        // Guards the case table: the burst must begin after frame 30's window ends (61642 or
        // 127673), or the zero check on that frame would mean nothing.
        ASSERT_GT(c.lastStart, c.previousEnd);
        for (int j = 0; j < 2304; ++j)
            t->samples[static_cast<std::size_t>(c.lastStart + j)] = static_cast<float>(std::sin(test::kPi2 * 220.0 * j / 48000.0));
        t->prepare();
        double last = 0.0, previous = 0.0;
        for (int q = 0; q <= 1024; ++q) {
            last = std::max(last, std::fabs(static_cast<double>(t->wavetables[0][31][q])));
            previous = std::max(previous, std::fabs(static_cast<double>(t->wavetables[0][30][q])));
        }
        // 220 Hz is the default basePitch, so the burst is harmonic 1 and the table should peak
        // near 0.48.
        EXPECT_GT(last, 0.3) << c.kind;
        EXPECT_EQ(previous, 0.0) << c.kind;
    }
    // Frame 0 of a sustained kind starts at 1344: a burst before it is not seen.
    auto t = std::make_unique<Tape>();
    t->kind = 1;
    t->samples.assign(144000, 0.0f);
    for (int j = 0; j < 1344; ++j)
        t->samples[static_cast<std::size_t>(j)] = 0.5f;
    t->prepare();
    for (int q = 0; q <= 1024; ++q)
        ASSERT_EQ(t->wavetables[0][0][q], 0.0f);
}

// Silent frames give all-zero tables: the norm's floor keeps the division finite.
TEST(TapePrepare, SilenceGivesZeroTables) {
    // Silence has to go through customTape because importSamples refuses it.
    std::unique_ptr<Tape> t(customTape(std::vector<float>(5000, 0.0f), 220.0f));
    for (int b = 0; b < 4; ++b)
        for (int f = 0; f < 32; ++f)
            for (int q = 0; q <= 1024; q += 128)
                ASSERT_EQ(t->wavetables[b][f][q], 0.0f);
}

// Preparing again rebuilds the levels instead of appending.
TEST(TapePrepare, RepeatsGiveTheSameTape) {
    std::unique_ptr<Tape> t(customTape(tone(7000, 260.0), 260.0f));
    // 7000 samples leave 437 values at this level; appending would double that. The copy is taken
    // before prepare runs again.
    const std::vector<float> level3 = t->levels[3];
    const float entry = t->wavetables[2][9][77];
    t->prepare();
    EXPECT_EQ(t->levels[3], level3);
    EXPECT_EQ(t->wavetables[2][9][77], entry);
}

} // namespace
} // namespace lake
