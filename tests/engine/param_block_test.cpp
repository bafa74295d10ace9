// The parameter block as the audio thread takes it: every value it reads lies in 0..1
// (NaN as 0), valid values pass bit for bit, a single hostile value stored into the block
// neither crashes, hangs nor poisons the output, and edits from another thread while
// process runs are no data race.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_core.h"
#include "engine/presets.h"
#include "engine/radio/tape.h"

namespace lake {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::uint32_t bitsOf(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Every sample finite and inside the output stage's range, and the snapshot's positions
// finite.
::testing::AssertionResult soundAndSnapshotSane(Engine& engine, const float* left, const float* right, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(left[i]) || !std::isfinite(right[i]) || std::fabs(left[i]) > 1.0f ||
            std::fabs(right[i]) > 1.0f)
            return ::testing::AssertionFailure() << "sample " << i << ": " << left[i] << ", " << right[i];
    const Snapshot& s = engine.acquireSnapshot();
    for (const VoiceView& v : s.voices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.loudness))
            return ::testing::AssertionFailure() << "voice position " << v.x << ", " << v.y;
    for (int t = 0; t < 11; ++t)
        if (!std::isfinite(s.targetPaths[t].x) || !std::isfinite(s.targetPaths[t].y))
            return ::testing::AssertionFailure() << "path " << t;
    if (!std::isfinite(s.mainPathPosition.x) || !std::isfinite(s.mainPathPosition.y) ||
        !std::isfinite(s.fxPathPosition.x) || !std::isfinite(s.radioPathPosition.x) || !std::isfinite(s.bpm))
        return ::testing::AssertionFailure() << "path positions or BPM";
    for (const auto& row : s.heights)
        for (float h : row)
            if (!std::isfinite(h))
                return ::testing::AssertionFailure() << "water height " << h;
    return ::testing::AssertionSuccess();
}

TEST(ParamBlockForAudio, HostileValuesBecomeValuesInZeroToOne) {
    struct Case {
        float stored;
        float taken;
    };
    const Case cases[] = {
        {kNaN, 0.0f},  {-kNaN, 0.0f}, {kInf, 1.0f}, {-kInf, 0.0f}, {1e30f, 1.0f}, {-1e30f, 0.0f},
        {-5.0f, 0.0f}, {2.0f, 1.0f},  {1.0000001f, 1.0f}, {-1e-30f, 0.0f}, {-0.0f, 0.0f},
        // Values in range pass bit for bit, the smallest ones included.
        {0.0f, 0.0f},  {1e-40f, 1e-40f}, {0.5f, 0.5f}, {0.99999994f, 0.99999994f}, {1.0f, 1.0f},
    };
    Params shared{};
    for (const Case& c : cases) {
        for (int i = 0; i < kParamCount; ++i)
            storeShared(shared, i, c.stored);
        Params taken;
        loadAudioBlock(taken, shared);
        for (int i = 0; i < kParamCount; ++i)
            ASSERT_EQ(bitsOf(taken[i]), bitsOf(c.taken)) << c.stored << " at " << i;
    }
}

// Every factory preset passes unchanged.
TEST(ParamBlockForAudio, ValidBlocksPassBitForBit) {
    for (int n = 0; n < kPresetCount; ++n) {
        Params shared;
        loadPreset(shared, n);
        for (int i = 0; i < kParamCount; ++i)
            shared[i] = clamp01(shared[i]);
        Params taken;
        loadAudioBlock(taken, shared);
        EXPECT_EQ(std::memcmp(taken.values, shared.values, sizeof(taken.values)), 0) << n;
    }
}

// process() renders exactly what the block loop renders from a plain copy of the block, as
// before the block was taken value by value: the same samples, bit for bit, for every
// preset with notes, the pointer on the water and a Keys path.
TEST(ParamBlockForAudio, RenderingOfValidValuesIsUnchanged) {
    for (int n = 0; n < kPresetCount; ++n) {
        auto taken = std::make_unique<Engine>();
        auto plain = std::make_unique<Engine>();
        for (Engine* e : {taken.get(), plain.get()}) {
            loadPreset(e->params, n);
            for (int i = 0; i < kParamCount; ++i)
                e->params[i] = clamp01(e->params[i]);
            e->params[ParamId::RadioOn] = n % 3 == 0 ? 1.0f : e->params[ParamId::RadioOn];
            e->params[ParamId::PlayWater] = n % 2 == 0 ? 1.0f : 0.0f;
            e->reset();
            e->noteOn(50 + n, 0.8f, 7, 0);
            e->noteOn(57 + n, 0.5f, 8, 0);
        }
        float l1[300], r1[300], l2[300], r2[300];
        bool same = true;
        for (int b = 0; b < 40 && same; ++b) {
            const int frames = b % 5 == 4 ? 1 : 300;
            if (b == 20)
                for (Engine* e : {taken.get(), plain.get()}) {
                    e->params[ParamId::Light] = 0.9f;
                    e->params[ParamId::Space] = 0.97f;
                    e->noteOff(50 + n, 7, 0);
                }
            taken->process(l1, r1, frames);
            Params block;
            std::memcpy(block.values, plain->params.values, sizeof(block.values));
            plain->core->render(*plain, block, l2, r2, frames);
            same = std::memcmp(l1, l2, sizeof(float) * frames) == 0 && std::memcmp(r1, r2, sizeof(float) * frames) == 0;
        }
        EXPECT_TRUE(same) << "preset " << n;
    }
}

// One hostile value in the block, stored while the engine plays: each of these once
// crashed, hung, read out of bounds or latched NaN output. The output stays finite and in
// range, and once the value is valid again the engine plays on.
TEST(ParamBlockForAudio, OneHostileValueCannotHurtTheAudioThread) {
    struct Case {
        const char* what;
        int index;
        float value;
        void (*setUp)(Params&);
    };
    auto radioOn = [](Params& p) {
        p[ParamId::RadioOn] = 1.0f;
        p[ParamId::RadioBlend] = 1.0f;
    };
    auto ice = [](Params& p) { p[ParamId::Water] = 0.6f; };
    auto loopPath = [](Params& p) {
        p[ParamId::ObjectType] = 0.5f;
        p[ParamId::PathTarget] = 0.2f;
        p[ParamId::PathOn] = 1.0f;
        p[ParamId::PathMode] = 1.0f;
        for (int i = 0; i < kPathPoints; ++i) {
            p[ParamId::PathPoints + 2 * i] = static_cast<float>(i) / 50.0f;
            p[ParamId::PathPoints + 2 * i + 1] = 0.4f;
        }
    };
    auto candle = [](Params& p) {
        p[ParamId::FxOn] = 1.0f;
        p[ParamId::FxMix] = 0.8f;
    };
    auto none = [](Params&) {};
    const Case cases[] = {
        {"Pitch Bend NaN, radio on", ParamId::PitchBend, kNaN, radioOn},
        {"Light NaN on ICE", ParamId::Light, kNaN, ice},
        {"Release NaN on ICE", ParamId::Release, kNaN, ice},
        {"path point 1e30", ParamId::PathPoints + 2, 1e30f, loopPath},
        {"step point NaN", ParamId::PathPoints, kNaN, loopPath},
        {"Level NaN", ParamId::Level, kNaN, none},
        {"FX colour -1", ParamId::FxColor, -1.0f, candle},
        {"Glide time inf", ParamId::GlideTime, kInf, none},
        {"Water X -1e30", ParamId::WaterX, -1e30f, none},
        {"Tempo NaN", ParamId::Tempo, kNaN, loopPath},
        {"Space 1e30", ParamId::Space, 1e30f, none},
    };
    for (const Case& c : cases) {
        auto engine = std::make_unique<Engine>();
        c.setUp(engine->params);
        engine->params[ParamId::PlayWater] = 1.0f;
        engine->noteOn(60, 0.9f, 5, 0);
        float left[512], right[512];
        for (int b = 0; b < 20; ++b)
            engine->process(left, right, 512);
        const float before = engine->params[c.index];
        storeShared(engine->params, c.index, c.value);
        for (int b = 0; b < 30; ++b) {
            engine->process(left, right, 512);
            ASSERT_TRUE(soundAndSnapshotSane(*engine, left, right, 512)) << c.what << ", block " << b;
        }
        engine->noteOn(64, 0.9f, 6, 0);
        storeShared(engine->params, c.index, before);
        float peak = 0.0f;
        for (int b = 0; b < 40; ++b) {
            engine->process(left, right, 512);
            ASSERT_TRUE(soundAndSnapshotSane(*engine, left, right, 512)) << c.what << ", after, block " << b;
            for (int i = 0; i < 512; ++i)
                peak = std::fmax(peak, std::fabs(left[i]));
        }
        EXPECT_GT(peak, 1e-3f) << c.what << ": the engine plays on";
    }
}

// The UI thread edits the block (and posts notes and reset requests) while the audio
// thread renders: under ThreadSanitizer no access of the block is a data race.
TEST(ParamBlockThreadSafety, EditsWhileProcessRuns) {
    auto engine = std::make_unique<Engine>();
    std::atomic<bool> done{false};
    bool sane = true;
    std::thread audio([&] {
        std::vector<float> l(256), r(256);
        for (int b = 0; b < 400; ++b) {
            engine->process(l.data(), r.data(), 256);
            for (int i = 0; i < 256; ++i)
                sane = sane && std::isfinite(l[i]) && std::fabs(l[i]) <= 1.0f;
        }
        done.store(true);
    });
    std::uint32_t x = 12345;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    int edits = 0;
    while (!done.load()) {
        const int index = static_cast<int>(next() % kParamCount);
        storeShared(engine->params, index, static_cast<float>(next() % 1001) / 1000.0f);
        storeParam(engine->params, ParamId::WaterX, static_cast<float>(next() % 100) / 100.0f);
        if (++edits % 64 == 0)
            engine->postEvent(NoteEvent{static_cast<int>(40 + next() % 40), 1, 0.7f, 0});
        if (edits % 1000 == 0)
            engine->requestReset();
        (void)loadShared(engine->params, ParamId::Level);
    }
    audio.join();
    EXPECT_TRUE(sane);
    EXPECT_GT(edits, 0);
}

} // namespace
} // namespace lake
