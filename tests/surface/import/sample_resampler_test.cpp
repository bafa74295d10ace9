// The 48 kHz resampler: each output sample against the kernel evaluated directly, a sine
// keeping its frequency and level from every rate, content above 24 kHz removed, a
// constant kept constant up to both ends, and the output length.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "surface/sample_resampler.h"
#include "tests/support/audio_measure.h"

namespace {

// Compares lake::SampleResampler and lake::resampleTo48k with expected values worked out in the
// test itself. sine supplies the input and direct recomputes one output sample from a windowed
// sinc, which the first test holds against the resampler's output at spread positions. The
// remaining tests check the kernel's weights, or measure whole outputs by frequency, level, value
// and length.
constexpr double kPi = 3.14159265358979323846;

std::vector<float> sine(double rate, double hz, double amplitude, int count) {
    std::vector<float> x(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        x[static_cast<std::size_t>(i)] = static_cast<float>(amplitude * std::sin(2.0 * kPi * hz * i / rate));
    return x;
}

// One output sample straight from the definition, the weight computed on the spot.
double direct(const std::vector<float>& in, double rate, std::size_t i) {
    const double ratio = rate / 48000.0;
    // The cutoff is a fraction of the input's Nyquist frequency and drops only when the rate is
    // reduced: 0.94 for 44100 Hz (ratio 0.91875), but 0.47 for 96000 Hz (ratio 2).
    const double c = 0.94 / std::max(ratio, 1.0);
    const int half = static_cast<int>(std::ceil(16.0 / c));
    const double pos = i * ratio;
    const long long p = static_cast<long long>(pos);
    // The fraction is rounded to 1/512 of a sample. For 44100 Hz and i = 1, pos is 0.91875, so k
    // is 470. A fraction close to 1 rounds to k = 512, a full sample on.
    const int k = static_cast<int>(std::lround((pos - p) * 512));
    const long long n = static_cast<long long>(in.size());
    double sum = 0.0, weights = 0.0;
    // The limits keep p + j inside 0..n - 1, so near either end the kernel loses the taps that
    // have no input.
    for (long long j = std::max<long long>(1 - half, -p); j <= std::min<long long>(half, n - 1 - p); ++j) {
        const double x = (j - k / 512.0) * kPi;
        const double cx = c * x;
        const double s = std::fabs(cx) < 1e-12 ? 1.0 : std::sin(cx) / cx;
        const float w = static_cast<float>(s * (0.42 + 0.5 * std::cos(x / half) + 0.08 * std::cos(2 * x / half)));
        sum += in[static_cast<std::size_t>(p + j)] * static_cast<double>(w);
        weights += w;
    }
    // Dividing by the weights actually used makes up for taps cut off at the ends; without it the
    // level would sag there.
    return sum / weights;
}

TEST(SampleResampler, MatchesTheDirectEvaluation) {
    for (double rate : {8000.0, 44100.0, 96000.0, 384000.0}) {
        std::vector<float> in = sine(rate, 1234.5, 0.7, static_cast<int>(rate / 20));
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] += static_cast<float>(0.2 * std::sin(i * 0.37)); // something off the grid
        lake::SampleResampler r(rate);
        std::vector<float> out;
        r.run(in, out, 384000);
        ASSERT_EQ(out.size(), static_cast<std::size_t>(std::lround(in.size() / (rate / 48000.0)))) << rate;
        // Each rate gives 2400 output samples, so the step is 24 and the last index visited is
        // 2376; the final sample needs its own check. The size assertion must come first, since
        // fewer than 97 samples would make the step 0.
        for (std::size_t i = 0; i < out.size(); i += out.size() / 97)
            EXPECT_NEAR(out[i], direct(in, rate, i), 1e-6) << rate << " sample " << i;
        EXPECT_NEAR(out.back(), direct(in, rate, out.size() - 1), 1e-6) << rate;
        EXPECT_NEAR(out.front(), direct(in, rate, 0), 1e-6) << rate;
    }
}

TEST(SampleResampler, KernelSize) {
    EXPECT_EQ(lake::SampleResampler(44100.0).halfTaps(), 18);   // ceil(16 / 0.94)
    EXPECT_EQ(lake::SampleResampler(384000.0).halfTaps(), 137); // ceil(16 / 0.1175)
    const lake::SampleResampler r(44100.0);
    EXPECT_EQ(r.weight(0, 0), 1.0f);
    EXPECT_EQ(r.weight(512, 1), 1.0f);
    EXPECT_NEAR(r.weight(256, 0), r.weight(256, 1), 1e-7); // symmetric about the half sample
}

TEST(SampleResampler, ASineKeepsItsFrequencyAndLevel) {
    for (double rate : {8000.0, 11025.0, 22050.0, 44100.0, 88200.0, 96000.0, 192000.0, 384000.0}) {
        for (double hz : {220.0, 1000.0, 2500.0, 9000.0}) {
            // At 8000 Hz the limit is 2800 Hz, so 2500 Hz is tested and 9000 Hz is skipped.
            if (hz > 0.35 * rate) // the filter's transition band starts below the Nyquist frequency
                continue;
            const std::vector<float> in = sine(rate, hz, 0.5, static_cast<int>(rate / 2));
            const std::vector<float> out = lake::resampleTo48k(std::vector<float>(in), rate, 384000);
            // The tolerance covers the halved odd rate: 11025 / 2 truncates to 5512 samples, which
            // become 23998.
            ASSERT_NEAR(static_cast<double>(out.size()), 24000.0, 2.0) << rate;
            const lake::test::SpectrumPeak peak = lake::test::strongestPeak(out, 48000.0, 50.0, 20000.0);
            EXPECT_NEAR(peak.frequency, hz, hz * 0.002) << rate << " Hz in, " << hz;
            EXPECT_NEAR(lake::test::toneLevel(out.data(), static_cast<int>(out.size()), 48000.0, hz), 0.5, 0.01) << rate << " " << hz;
        }
    }
}

TEST(SampleResampler, ContentAboveTheOutputNyquistIsRemoved) {
    // At this rate the cutoff is 0.47 * 48000 = 22560 Hz, well below the tone.
    const std::vector<float> in = sine(96000.0, 30000.0, 0.5, 48000);
    const std::vector<float> out = lake::resampleTo48k(std::vector<float>(in), 96000.0, 384000);
    // The 30 kHz tone would alias to 18 kHz.
    EXPECT_LT(lake::test::toneLevel(out.data() + 200, 23600, 48000.0, 18000.0), 1e-3);
    EXPECT_LT(lake::test::rms(out, 200, 23800), 1e-3);
}

TEST(SampleResampler, AConstantStaysConstantToBothEnds) {
    for (double rate : {8000.0, 44100.0, 384000.0}) {
        const std::vector<float> out = lake::resampleTo48k(std::vector<float>(4000, 0.25f), rate, 384000);
        for (float v : out)
            ASSERT_NEAR(v, 0.25f, 1e-6) << rate;
    }
}

TEST(SampleResampler, FortyEightKilohertzPassesThroughAndTheOutputIsCut) {
    const std::vector<float> in = sine(48000.0, 440.0, 0.5, 1000);
    EXPECT_EQ(lake::resampleTo48k(std::vector<float>(in), 48000.0, 384000), in);
    // Uncut, 1000 samples at 44100 Hz would become 1088.
    EXPECT_EQ(lake::resampleTo48k(std::vector<float>(in), 44100.0, 700).size(), 700u);
}

} // namespace
