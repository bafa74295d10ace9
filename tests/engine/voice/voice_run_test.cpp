// The voice step between two ticks runs its partials in groups of eight samples counted
// from the tick, and its stereo stage in chunks that skip the undelayed Haas tap when the
// delay stays on one side. Neither may make a sample depend on where a host block ends:
// at rates whose tick is not a multiple of eight (44.1 kHz: 44) or longer than a chunk
// (96 kHz: 96), with the pan swept across the middle so the Haas delay changes side, every
// split of the same take gives the same samples to the bit, and so do the two kernels
// (same operations in the same order, no fused products).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_core.h"
#include "engine/presets.h"
#include "engine/voice/control_tick.h"
#include "engine/voice/stereo_stage.h"
#include "engine/voice/voice.h"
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

// Between ticks the partials keep the tick's phasors and gains; settling brings them to the
// last sample rendered, also inside a group a block has cut, and to the same bits for every
// split of the same samples: the phasor rotated once per sample, the gain ramped by its step.
struct SettledBank {
    Partial atTick[kPartialCount];
    Partial settled[kPartialCount];
};

SettledBank settleAfter(const std::vector<int>& slices) {
    auto engine = std::make_unique<Engine>();
    Params p;
    loadPreset(p, 7);
    engine->params = p;
    engine->setSampleRate(44100.0); // a tick of 44 samples: the last group is cut
    engine->noteOn(57, 0.8f, 1, 0);
    float left[64] = {}, right[64] = {};
    engine->process(left, right, 64);
    EngineCore& core = *engine->core;
    Voice& v = core.voices[0];
    EXPECT_TRUE(v.active);
    TickContext c;
    prepareTick(c, core, engine->params, engine->params);
    tickVoice(core, v, c);
    SettledBank out;
    std::memcpy(out.atTick, v.partials, sizeof out.atTick);
    for (int n : slices)
        renderVoice(v, left, right, n);
    for (int j = 0; j < kPartialCount; ++j) {
        EXPECT_EQ(v.partials[j].re, out.atTick[j].re) << j;
        EXPECT_EQ(v.partials[j].im, out.atTick[j].im) << j;
        EXPECT_EQ(v.partials[j].gain, out.atTick[j].gain) << j;
    }
    settlePartialBank(v);
    std::memcpy(out.settled, v.partials, sizeof out.settled);
    return out;
}

TEST(VoiceRunSettle, PartialsSettleToTheLastSampleRenderedWhateverTheSplit) {
    // Splits of 7 samples (inside the first group), 15 (inside the second) and a whole tick.
    const std::vector<std::vector<int>> splits[] = {
        {{7}, {1, 6}, {3, 1, 3}, {1, 1, 1, 1, 1, 1, 1}},
        {{15}, {5, 1, 9}, {2, 2, 11}, {8, 7}},
        {{44}, {1, 1, 1, 41}, {13, 31}, {4, 4, 36}},
    };
    const VoiceKernel best = voiceKernel();
    for (VoiceKernel k : {VoiceKernel::Sse2, VoiceKernel::Avx2}) {
        if (!setVoiceKernel(k))
            continue;
        SCOPED_TRACE(k == VoiceKernel::Sse2 ? "SSE2" : "AVX2");
        for (const auto& same : splits) {
            const SettledBank first = settleAfter(same[0]);
            const int total = same[0][0];
            for (int j = 0; j < kPartialCount; ++j) {
                const Partial& q = first.atTick[j];
                double re = q.re, im = q.im;
                for (int i = 0; i < total; ++i) {
                    const double nr = re * q.cos - im * q.sin;
                    im = re * q.sin + im * q.cos;
                    re = nr;
                }
                SCOPED_TRACE(::testing::Message() << total << " samples, partial " << j);
                EXPECT_NEAR(first.settled[j].re, re, 2e-6);
                EXPECT_NEAR(first.settled[j].im, im, 2e-6);
                EXPECT_NEAR(first.settled[j].gain, q.gain + total * static_cast<double>(q.gainStep),
                            1e-7 + 1e-6 * std::fabs(q.gain));
            }
            for (std::size_t s = 1; s < same.size(); ++s) {
                const SettledBank other = settleAfter(same[s]);
                for (int j = 0; j < kPartialCount; ++j) {
                    SCOPED_TRACE(::testing::Message() << total << " samples, split " << s << ", partial " << j);
                    EXPECT_EQ(other.settled[j].re, first.settled[j].re);
                    EXPECT_EQ(other.settled[j].im, first.settled[j].im);
                    EXPECT_EQ(other.settled[j].gain, first.settled[j].gain);
                }
            }
        }
    }
    setVoiceKernel(best);
}

// The AVX2 kernel runs the voices' stages side by side, eight samples at a time (damping
// and head shadow a voice per lane, chorus and Haas delay along each voice's samples, each
// ring taking a block's samples before its taps read them) and takes the sample loop for a
// chunk whose delays a ring cannot serve that way. Either way the voices must come out as rendered one after the other: the same
// output bits, each sample taking the voices in slot order, and the same state after. The
// edits put delays where the sound never takes them: across zero, into the last reach of a
// ring, below zero.
struct GroupEdit {
    const char* name;
    void (*edit)(Voice& v, int k); // k: the voice's place among the active ones
};

const GroupEdit kGroupEdits[] = {
    {"as played", [](Voice&, int) {}},
    {"chorus on every other voice",
     [](Voice& v, int k) {
         v.chorus = k % 2 == 1 ? 0.6f : 0.0f;
         v.chorusDelay[0] = 450.3f + static_cast<float>(k);
         v.chorusDelay[1] = 780.9f;
         v.chorusStep[0] = 0.013f;
         v.chorusStep[1] = -0.021f;
     }},
    {"chorus reaching back almost a whole ring",
     [](Voice& v, int k) {
         v.chorus = 0.5f;
         v.chorusDelay[0] = k == 1 ? 4092.5f : 300.0f; // a chunk of up to 3 samples can take it
         v.chorusDelay[1] = 12.25f;
         v.chorusStep[0] = v.chorusStep[1] = 0.0f;
     }},
    {"chorus delay rising through zero",
     [](Voice& v, int k) {
         v.chorus = 0.4f;
         v.chorusDelay[0] = k == 0 ? -3.25f : 5.5f;
         v.chorusDelay[1] = 0.0f;
         v.chorusStep[0] = 0.1f;
         v.chorusStep[1] = 0.25f;
     }},
    {"Haas delay crossing zero",
     [](Voice& v, int k) {
         v.haasDelay = -1.5f + 0.4f * static_cast<float>(k);
         v.haasStep = k % 2 == 0 ? 0.05f : -0.07f;
     }},
    {"Haas delays held still on either side, the rings about to wrap",
     [](Voice& v, int k) {
         v.haasDelay = (k % 2 == 0 ? 1.0f : -1.0f) * (0.375f + 1.75f * static_cast<float>(k));
         v.haasStep = 0.0f;
         v.haasWrite = (kHaasRingSize - 3 - 5 * k) & (kHaasRingSize - 1);
     }},
    {"Haas delay beyond a chunk's reach",
     [](Voice& v, int k) {
         if (k == 2) {
             v.haasDelay = -507.25f; // a chunk of up to 4 samples can take it
             v.haasStep = 0.0f;
         }
     }},
};

std::unique_ptr<Engine> playedNotes(int notes) {
    auto engine = std::make_unique<Engine>();
    Params p;
    loadPreset(p, 7);
    engine->params = p;
    engine->setSampleRate(48000.0);
    for (int k = 0; k < notes; ++k)
        engine->noteOn(36 + 3 * k, 0.4f + 0.03f * k, 40 + k, 0);
    std::vector<float> left(256), right(256);
    for (int b = 0; b < 8; ++b)
        engine->process(left.data(), right.data(), 256);
    return engine;
}

int activeVoices(Engine& e, Voice** out) {
    int count = 0;
    for (Voice& v : e.core->voices)
        if (v.active)
            out[count++] = &v;
    return count;
}

void expectSameVoice(const Voice& a, const Voice& b) {
    EXPECT_EQ(std::memcmp(a.dampState, b.dampState, sizeof a.dampState), 0);
    EXPECT_EQ(std::memcmp(a.chorusDelay, b.chorusDelay, sizeof a.chorusDelay), 0);
    EXPECT_EQ(a.chorusWrite, b.chorusWrite);
    EXPECT_EQ(std::memcmp(a.chorusRing, b.chorusRing, sizeof a.chorusRing), 0);
    EXPECT_EQ(std::memcmp(&a.haasDelay, &b.haasDelay, sizeof a.haasDelay), 0);
    EXPECT_EQ(a.haasWrite, b.haasWrite);
    EXPECT_EQ(std::memcmp(a.haasLeft, b.haasLeft, sizeof a.haasLeft), 0);
    EXPECT_EQ(std::memcmp(a.haasRight, b.haasRight, sizeof a.haasRight), 0);
    EXPECT_EQ(std::memcmp(&a.shadowLeft, &b.shadowLeft, sizeof a.shadowLeft), 0);
    EXPECT_EQ(std::memcmp(&a.shadowRight, &b.shadowRight, sizeof a.shadowRight), 0);
    EXPECT_EQ(std::memcmp(&a.outLeft, &b.outLeft, sizeof a.outLeft), 0);
    EXPECT_EQ(std::memcmp(&a.outRight, &b.outRight, sizeof a.outRight), 0);
}

TEST(VoiceGroup, StagesSideBySideGiveWhatOneByOneGives) {
    if (!voiceKernelAvailable(VoiceKernel::Avx2))
        GTEST_SKIP() << "no AVX2";
    const VoiceKernel best = voiceKernel();
    ASSERT_TRUE(setVoiceKernel(VoiceKernel::Avx2));
    for (int notes : {1, 8, 9, 16}) {
        for (const GroupEdit& e : kGroupEdits) {
            SCOPED_TRACE(::testing::Message() << notes << " notes, " << e.name);
            auto together = playedNotes(notes);
            auto alone = playedNotes(notes);
            Voice* a[kVoiceCount];
            Voice* b[kVoiceCount];
            const int count = activeVoices(*together, a);
            ASSERT_EQ(count, activeVoices(*alone, b));
            ASSERT_EQ(count, notes);
            for (int k = 0; k < count; ++k) {
                e.edit(*a[k], k);
                e.edit(*b[k], k);
            }
            // Lengths short enough to go one voice at a time, inside one chunk, across two
            // (one with a single sample in the second), and cutting the bank's groups.
            for (int len : {1, 7, 8, 45, 64, 65, 100, 13}) {
                SCOPED_TRACE(::testing::Message() << len << " samples");
                std::vector<float> la(static_cast<std::size_t>(len)), ra(la.size());
                for (int i = 0; i < len; ++i) {
                    la[static_cast<std::size_t>(i)] = 0.25f * std::sin(0.3f * static_cast<float>(i));
                    ra[static_cast<std::size_t>(i)] = -0.125f * std::cos(0.2f * static_cast<float>(i));
                }
                const std::vector<float> before = la;
                std::vector<float> lb = la, rb = ra;
                renderVoices(a, count, la.data(), ra.data(), len);
                for (int k = 0; k < count; ++k)
                    renderVoice(*b[k], lb.data(), rb.data(), len);
                EXPECT_EQ(std::memcmp(la.data(), lb.data(), sizeof(float) * la.size()), 0);
                EXPECT_EQ(std::memcmp(ra.data(), rb.data(), sizeof(float) * ra.size()), 0);
                EXPECT_GT(test::maxDifference(la, before), 0.0); // the voices sound
                for (int k = 0; k < count; ++k) {
                    SCOPED_TRACE(::testing::Message() << "voice " << k);
                    expectSameVoice(*a[k], *b[k]);
                }
            }
        }
    }
    setVoiceKernel(best);
}

// A tick keeps the head shadow's coefficients when the cut-offs and rate they came from are
// unchanged; any change of those, or coefficients set from elsewhere (a voice's rest state),
// makes them again: always what a voice that never kept any would get.
TEST(StereoStage, KeptShadowCoefficientsAreTheOnesMadeAfresh) {
    Params work;
    TickContext c{};
    c.work = &work;
    c.interval = 64;
    VoiceTickValues t{};
    t.a = 0.3f;
    t.f = 220.0f;
    struct Step {
        const char* name;
        float pan, pullDepth, rate;
        bool rest; // coefficients set to the rest state's before the tick
    };
    const Step steps[] = {
        {"first", 0.4f, 0.2f, 48000.0f, false},  {"same again", 0.4f, 0.2f, 48000.0f, false},
        {"pan", -0.3f, 0.2f, 48000.0f, false},   {"pull", -0.3f, 0.7f, 48000.0f, false},
        {"rate", -0.3f, 0.7f, 44100.0f, false},  {"rest state", -0.3f, 0.7f, 44100.0f, true},
        {"back", 0.4f, 0.2f, 48000.0f, false},
    };
    auto kept = std::make_unique<Voice>();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        c.sampleRate = s.rate;
        auto fresh = std::make_unique<Voice>();
        for (Voice* v : {kept.get(), fresh.get()}) {
            v->pan = s.pan;
            v->pullDepth = s.pullDepth;
            if (s.rest)
                v->shadowCoefLeft = v->shadowCoefRight = 0.8f;
            setupStereoStage(*v, t, c);
        }
        EXPECT_EQ(kept->shadowCoefLeft, fresh->shadowCoefLeft);
        EXPECT_EQ(kept->shadowCoefRight, fresh->shadowCoefRight);
        EXPECT_GT(kept->shadowCoefLeft, 0.0f);
        EXPECT_LT(kept->shadowCoefLeft, 1.0f);
    }
}

} // namespace
} // namespace lake
