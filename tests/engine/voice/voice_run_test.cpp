// The voice step between two ticks runs its partials in groups of eight samples counted
// from the tick, and its stereo stage in chunks that skip the undelayed Haas tap when the
// delay stays on one side. Neither may make a sample depend on where a host block ends:
// at rates whose tick is not a multiple of eight (44.1 kHz: 44) or longer than a chunk
// (96 kHz: 96), with the pan swept across the middle so the Haas delay changes side, every
// split of the same take gives the same samples to the bit, and so do the two kernels
// (same operations in the same order, no fused products).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/presets.h"
#include "engine/voice/voice_synthesis.h"
#include "tests/support/audio_measure.h"

namespace lake {
namespace {

// Eight notes, then Water X swept left and right (every voice's pan follows it), a CORE
// stone for the chorus, a release and the pointer voice pressed on the water.
std::vector<test::TimedAction> sweepScore(int rate) {
    std::vector<test::TimedAction> s;
    for (int k = 0; k < 8; ++k)
        s.push_back({23 * k + 1, [k](Engine& e) { e.noteOn(38 + 6 * k, 0.45f + 0.06f * k, 20 + k, 0); }});
    for (int step = 0; step < 24; ++step) {
        const float x = 0.5f + 0.45f * static_cast<float>(std::sin(0.7 * step));
        s.push_back({rate / 40 * (step + 1) + 7, [x](Engine& e) { e.params[ParamId::WaterX] = x; }});
    }
    s.push_back({rate / 5, [](Engine& e) { e.params[ParamId::ObjectType] = 0.75f; }}); // CORE
    s.push_back({rate / 4, [](Engine& e) { e.noteOff(44, 21, 0); }});
    s.push_back({rate / 3, [](Engine& e) { e.params[ParamId::PlayWater] = 1.0f; }});
    return s;
}

test::Take renderSweep(int rate, int frames, int block) {
    auto engine = std::make_unique<Engine>();
    Params p;
    loadPreset(p, 7);
    engine->params = p;
    engine->setSampleRate(static_cast<double>(rate));
    return test::renderTake(*engine, frames, block, sweepScore(rate));
}

class VoiceRun : public ::testing::TestWithParam<int> {};

TEST_P(VoiceRun, EverySplitGivesTheSameSamplesWithEveryKernel) {
    const int rate = GetParam();
    const int frames = rate / 2;
    const VoiceKernel best = voiceKernel();
    for (VoiceKernel k : {VoiceKernel::Sse2, VoiceKernel::Avx2}) {
        if (!setVoiceKernel(k))
            continue; // not on this processor
        SCOPED_TRACE(k == VoiceKernel::Sse2 ? "SSE2" : "AVX2");
        const test::Take reference = renderSweep(rate, frames, 512);
        ASSERT_GT(test::rms(reference.left), 1e-3);
        ASSERT_GT(test::rms(reference.right), 1e-3);
        for (int block : {1, 5, 8, 13, 61}) {
            const test::Take t = renderSweep(rate, frames, block);
            EXPECT_EQ(test::maxDifference(t.left, reference.left), 0.0) << "block " << block;
            EXPECT_EQ(test::maxDifference(t.right, reference.right), 0.0) << "block " << block;
        }
    }
    setVoiceKernel(best);
}

TEST_P(VoiceRun, BothKernelsGiveTheSameSamples) {
    if (!voiceKernelAvailable(VoiceKernel::Avx2))
        GTEST_SKIP() << "no AVX2";
    const int rate = GetParam();
    const VoiceKernel best = voiceKernel();
    ASSERT_TRUE(setVoiceKernel(VoiceKernel::Sse2));
    const test::Take sse = renderSweep(rate, rate / 2, 256);
    ASSERT_TRUE(setVoiceKernel(VoiceKernel::Avx2));
    const test::Take avx = renderSweep(rate, rate / 2, 256);
    setVoiceKernel(best);
    EXPECT_EQ(test::maxDifference(sse.left, avx.left), 0.0);
    EXPECT_EQ(test::maxDifference(sse.right, avx.right), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, VoiceRun, ::testing::Values(44100, 48000, 96000));

} // namespace
} // namespace lake
