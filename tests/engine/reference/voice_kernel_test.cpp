// The partial bank's kernels: a chord rendered in blocks of every size, down to single
// frames that cut the bank's groups, gives the same samples to the bit with each kernel, so
// the host's block size never changes a sample, whichever kernel runs.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/presets.h"
#include "engine/voice/voice_synthesis.h"
#include "tests/support/audio_measure.h"

namespace lake {
namespace {

std::vector<test::TimedAction> chordScore() {
    std::vector<test::TimedAction> s;
    for (int k = 0; k < 8; ++k)
        s.push_back({29 * k + 1, [k](Engine& e) { e.noteOn(40 + 5 * k, 0.5f + 0.05f * k, 10 + k, 0); }});
    s.push_back({3000, [](Engine& e) { e.params[ParamId::ObjectType] = 0.75f; }}); // a CORE stone: chorus
    s.push_back({5000, [](Engine& e) { e.noteOff(45, 11, 0); }});
    return s;
}

TEST(VoiceKernels, EveryKernelGivesTheSameSamplesInAnyBlocks) {
    const VoiceKernel best = voiceKernel();
    for (VoiceKernel k : {VoiceKernel::Sse2, VoiceKernel::Avx2}) {
        if (!setVoiceKernel(k))
            continue; // not on this processor
        SCOPED_TRACE(k == VoiceKernel::Sse2 ? "SSE2" : "AVX2");
        test::Take reference;
        for (int block : {256, 1, 2, 3, 61}) {
            auto engine = std::make_unique<Engine>();
            Params p;
            loadPreset(p, 3);
            engine->params = p;
            engine->setSampleRate(48000.0);
            test::Take t = test::renderTake(*engine, 8000, block, chordScore());
            ASSERT_GT(test::rms(t.left), 1e-3);
            if (reference.left.empty()) {
                reference = t;
                continue;
            }
            EXPECT_EQ(test::maxDifference(t.left, reference.left), 0.0) << "block " << block;
            EXPECT_EQ(test::maxDifference(t.right, reference.right), 0.0) << "block " << block;
        }
    }
    setVoiceKernel(best);
}

TEST(VoiceKernels, OnlyAvailableKernelsCanBeChosen) {
    EXPECT_TRUE(voiceKernelAvailable(VoiceKernel::Sse2));
    const VoiceKernel best = voiceKernel();
    EXPECT_TRUE(voiceKernelAvailable(best));
    EXPECT_EQ(setVoiceKernel(VoiceKernel::Avx2), voiceKernelAvailable(VoiceKernel::Avx2));
    setVoiceKernel(best);
    EXPECT_EQ(voiceKernel(), best);
}

} // namespace
} // namespace lake
