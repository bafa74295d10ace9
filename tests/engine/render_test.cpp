// The block loop: the control tick runs on its own grid, so the host's block size does not
// change a sample; frames = 0 still does the block-start work; nothing is allocated; the
// caller's floating-point mode survives.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

#include "engine/engine.h"
#include "engine/engine_core.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/audio_measure.h"

namespace lake {
namespace {

using test::TimedAction;

// A score that touches most of the voice code: chords, stealing, releases, pressure, a
// pitch bend, the pointer, Hold, a switch to Legato and back, an object on the lake.
std::vector<TimedAction> busyScore() {
    std::vector<TimedAction> s;
    for (int k = 0; k < 18; ++k)
        s.push_back({37 * k + 3, [k](Engine& e) { e.noteOn(40 + 4 * k, 0.4f + 0.03f * k, 10 + k, 0); }});
    for (int k = 0; k < 6; ++k)
        s.push_back({2000 + 111 * k, [k](Engine& e) { e.noteOff(40 + 4 * k, 10 + k, 0); }});
    s.push_back({2500, [](Engine& e) { e.notePressure(80, 20, 0.7f, 0); }});
    s.push_back({3001, [](Engine& e) { e.params[ParamId::PitchBend] = 0.8f; }});
    s.push_back({3500, [](Engine& e) {
                     e.params[ParamId::ObjectType] = 0.75f; // a CORE stone
                     e.params[ParamId::ObjectX] = 0.4f;
                     e.params[ParamId::ObjectY] = 0.6f;
                 }});
    s.push_back({4100, [](Engine& e) {
                     e.params[ParamId::WaterX] = 0.3f;
                     e.params[ParamId::PlayWater] = 1.0f;
                 }});
    s.push_back({5003, [](Engine& e) { e.params[ParamId::WaterX] = 0.7f; }});
    s.push_back({6000, [](Engine& e) { e.params[ParamId::Hold] = 1.0f; }});
    s.push_back({6007, [](Engine& e) { e.noteOff(76, 19, 0); }});
    s.push_back({7000, [](Engine& e) { e.params[ParamId::VoiceMode] = 0.5f; }});
    s.push_back({7777, [](Engine& e) { e.noteOn(70, 0.9f, 40, 0); }});
    s.push_back({8500, [](Engine& e) {
                     e.params[ParamId::Hold] = 0.0f;
                     e.params[ParamId::PlayWater] = 0.0f;
                 }});
    s.push_back({9000, [](Engine& e) { e.params[ParamId::VoiceMode] = 0.0f; }});
    s.push_back({9999, [](Engine& e) { e.params[ParamId::Water] = 0.8f; }}); // SURF
    return s;
}

TEST(RenderBlocks, HostBlockSizesGiveTheSameSamples) {
    const int frames = 14000;
    std::vector<float> reference;
    std::vector<float> referenceRight;
    for (int block : {256, 1, 7, 64, 300}) {
        auto engine = std::make_unique<Engine>();
        test::Take t = test::renderTake(*engine, frames, block, busyScore());
        ASSERT_GT(test::rms(t.left), 1e-3);
        if (reference.empty()) {
            reference = t.left;
            referenceRight = t.right;
            continue;
        }
        EXPECT_EQ(test::maxDifference(t.left, reference), 0.0) << "block " << block;
        EXPECT_EQ(test::maxDifference(t.right, referenceRight), 0.0) << "block " << block;
    }
}

// At 96 kHz a tick is longer than the voices' inner chunk of samples.
TEST(RenderBlocks, LongTicksGiveTheSameSamplesInAnyBlocks) {
    std::vector<float> reference;
    for (int block : {512, 1, 33}) {
        auto engine = std::make_unique<Engine>();
        engine->setSampleRate(96000.0);
        test::Take t = test::renderTake(*engine, 12000, block, busyScore());
        if (reference.empty())
            reference = t.left;
        else
            EXPECT_EQ(test::maxDifference(t.left, reference), 0.0) << "block " << block;
    }
}

TEST(RenderBlocks, ControlTicksRunEvery48SamplesAcrossBlocks) {
    for (int block : {1, 7, 4096}) {
        auto engine = std::make_unique<Engine>();
        std::vector<float> l(4096), r(4096);
        int done = 0;
        const int frames = 4100;
        while (done < frames) {
            int n = std::min(block, frames - done);
            engine->process(l.data(), r.data(), std::min(n, 4096));
            done += std::min(n, 4096);
        }
        // Ticks at 0, 48, .., 4080: the next one is due 20 samples on.
        EXPECT_EQ(engine->core->samplesLeftInTick, 48 * 86 - frames) << block;
    }
}

TEST(RenderBlocks, ZeroFramesStillStartsThePointerVoice) {
    auto engine = std::make_unique<Engine>();
    engine->params[ParamId::PlayWater] = 1.0f;
    float l[4] = {7.0f, 7.0f, 7.0f, 7.0f}, r[4] = {7.0f, 7.0f, 7.0f, 7.0f};
    engine->process(l, r, 0);
    const Voice* v = engine->core->findVoice(VoiceId::PointerVoice);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->note, 62);
    EXPECT_FLOAT_EQ(v->velocity, 0.84f);
    EXPECT_EQ(l[0], 7.0f);
    EXPECT_EQ(r[3], 7.0f);
    EXPECT_EQ(v->age, 0.0f); // no tick ran
    engine->params[ParamId::PlayWater] = 0.0f;
    engine->process(l, r, 0);
    EXPECT_EQ(engine->core->findVoice(VoiceId::PointerVoice), nullptr);
}

TEST(RenderBlocks, TwoEnginesRenderTheSameSamples) {
    auto a = std::make_unique<Engine>();
    auto b = std::make_unique<Engine>();
    test::Take ta = test::renderTake(*a, 9000, 128, busyScore());
    test::Take tb = test::renderTake(*b, 9000, 128, busyScore());
    EXPECT_EQ(test::maxDifference(ta.left, tb.left), 0.0);
    EXPECT_EQ(test::maxDifference(ta.right, tb.right), 0.0);
}

TEST(RenderBlocks, ProcessAllocatesNothing) {
    auto engine = std::make_unique<Engine>();
    std::vector<float> l(512), r(512);
    engine->process(l.data(), r.data(), 512);
    test::AllocationScope scope;
    for (int k = 0; k < 20; ++k)
        engine->noteOn(30 + 4 * k, 0.7f, k, 0); // sixteen voices and stealing
    engine->params[ParamId::PlayWater] = 1.0f;
    engine->params[ParamId::Water] = 0.2f;
    engine->params[ParamId::ObjectType] = 0.25f;
    for (int i = 0; i < 40; ++i) {
        if (i == 20)
            engine->params[ParamId::VoiceMode] = 1.0f;
        engine->process(l.data(), r.data(), 300);
    }
    for (int k = 0; k < 20; ++k)
        engine->postEvent(NoteEvent{30 + 4 * k, k, 0.0f, 0});
    engine->process(l.data(), r.data(), 512);
    EXPECT_EQ(scope.count(), 0u);
}

#if defined(__SSE__) || defined(_M_X64)
TEST(RenderBlocks, TheCallersFloatingPointModeIsRestored) {
    auto engine = std::make_unique<Engine>();
    engine->noteOn(60, 0.8f, 1, 0);
    std::vector<float> l(256), r(256);
    const unsigned before = _mm_getcsr();
    engine->process(l.data(), r.data(), 256);
    EXPECT_EQ(_mm_getcsr(), before);
}
#endif

} // namespace
} // namespace lake
