// Skipping the work of an engine at rest (the still water field, the idle master chain)
// changes no sample and no display snapshot: the same script is rendered by an engine that
// skips and by one that does everything, and the two are compared block by block, bit for
// bit. The script lets every tail die out to silence, then wakes the engine again in each
// way it can be woken while idle.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_core.h"
#include "engine/presets.h"
#include "engine/water/water_field.h"

namespace lake {
namespace {

constexpr int kBlock = 256;
constexpr int kBlocksPerSecond = 48000 / kBlock; // 187, a little under a second

// Two engines, one skipping and one not, driven with the same calls.
class RestPair {
public:
    explicit RestPair(int preset = 7) {
        skipping = std::make_unique<Engine>();
        full = std::make_unique<Engine>();
        for (Engine* e : {skipping.get(), full.get()}) {
            Params p;
            loadPreset(p, preset);
            e->params = p;
            e->setSampleRate(48000.0);
        }
        full->core->skipAtRest = false;
        full->core->water.skipWhenStill = false;
    }

    void both(const std::function<void(Engine&)>& f) {
        f(*skipping);
        f(*full);
    }

    // One block of each; false (with a failure) as soon as they differ.
    bool block(const std::string& where) {
        std::vector<float> l1(kBlock), r1(kBlock), l2(kBlock), r2(kBlock);
        restSlicesBefore = skipping->core->restSlices;
        skipping->process(l1.data(), r1.data(), kBlock);
        full->process(l2.data(), r2.data(), kBlock);
        ++blocks;
        if (std::memcmp(l1.data(), l2.data(), sizeof(float) * kBlock) != 0 ||
            std::memcmp(r1.data(), r2.data(), sizeof(float) * kBlock) != 0) {
            ADD_FAILURE() << where << ": samples differ in block " << blocks;
            return false;
        }
        const Snapshot& a = skipping->acquireSnapshot();
        const Snapshot& b = full->acquireSnapshot();
        if (std::memcmp(&a, &b, sizeof(Snapshot)) != 0) {
            ADD_FAILURE() << where << ": snapshots differ after block " << blocks;
            return false;
        }
        if (skipping->core->water.still)
            ++stillBlocks;
        if (outputAtRest())
            ++quietBlocks;
        return true;
    }

    bool blocks_(int n, const std::string& where) {
        for (int i = 0; i < n; ++i)
            if (!block(where))
                return false;
        return true;
    }

    // The master chain of the skipping engine skipped its last slice.
    bool outputAtRest() const { return skipping->core->restSlices != restSlicesBefore; }

    // Renders until the skipping engine's master chain is skipped, then a second more; false when
    // it does not settle within maxSeconds.
    bool settle(int maxSeconds, const std::string& where) {
        for (int i = 0; i < maxSeconds * kBlocksPerSecond; ++i) {
            if (!block(where))
                return false;
            if (outputAtRest())
                return blocks_(kBlocksPerSecond, where + " (at rest)");
        }
        ADD_FAILURE() << where << ": no rest within " << maxSeconds << " s";
        return false;
    }

    std::unique_ptr<Engine> skipping, full;
    int blocks = 0;
    int stillBlocks = 0; // blocks after which the water was still
    int quietBlocks = 0; // blocks in which the master chain was skipped
    std::uint32_t restSlicesBefore = 0;
};

// Once disturbed, the water field hums on below 1e-35 and is never all zero again, so it
// rests only until its first disturbance after a reset: the script resets the engines to
// bring it back to rest.
TEST(RestSkip, AScriptThroughSilenceRendersAsWithoutSkipping) {
    RestPair pair;
    // The start-up preset, untouched: silent at once, the water still.
    ASSERT_TRUE(pair.blocks_(kBlocksPerSecond, "start"));
    EXPECT_TRUE(pair.skipping->core->water.still);
    EXPECT_TRUE(pair.outputAtRest());

    // Changes while idle that leave the water alone: the master level and SPACE glide to
    // new values; the echo is turned on and the candle's mix moves, and both go back.
    const float echoOn = pair.skipping->params[ParamId::EchoOn];
    const float fxMix = pair.skipping->params[ParamId::FxMix];
    pair.both([](Engine& e) {
        e.params[ParamId::Level] = 0.3f;
        e.params[ParamId::Space] = 0.95f;
        e.params[ParamId::EchoOn] = 1.0f;
        e.params[ParamId::FxMix] = 0.6f;
    });
    ASSERT_TRUE(pair.blocks_(kBlocksPerSecond, "idle changes"));
    pair.both([&](Engine& e) {
        e.params[ParamId::EchoOn] = echoOn;
        e.params[ParamId::FxMix] = fxMix;
    });
    ASSERT_TRUE(pair.blocks_(kBlocksPerSecond, "echo and candle back"));
    EXPECT_TRUE(pair.skipping->core->water.still);

    // A note, its release and its tails; then a new note out of the silence.
    pair.both([](Engine& e) { e.noteOn(60, 0.8f, 1, 0); });
    EXPECT_TRUE(pair.blocks_(kBlocksPerSecond / 2, "note"));
    EXPECT_FALSE(pair.skipping->core->water.still);
    pair.both([](Engine& e) { e.noteOff(60, 1, 0); });
    ASSERT_TRUE(pair.settle(60, "first release"));
    pair.both([](Engine& e) { e.noteOn(67, 0.5f, 2, 0); });
    ASSERT_TRUE(pair.blocks_(kBlocksPerSecond / 3, "second note"));
    pair.both([](Engine& e) { e.noteOff(67, 2, 0); });
    ASSERT_TRUE(pair.blocks_(kBlocksPerSecond, "second release"));

    // Back to rest; the pointer moves over the idle lake and its wake wakes the field.
    pair.both([](Engine& e) { e.reset(); });
    ASSERT_TRUE(pair.blocks_(kBlocksPerSecond / 2, "reset"));
    EXPECT_TRUE(pair.skipping->core->water.still);
    pair.both([](Engine& e) {
        e.params[ParamId::WaterX] = 0.3f;
        e.params[ParamId::WaterY] = 0.7f;
    });
    ASSERT_TRUE(pair.blocks_(kBlocksPerSecond, "pointer moved"));
    EXPECT_FALSE(pair.skipping->core->water.still);

    // Play water starts the pointer voice out of a still lake, and ends it.
    pair.both([](Engine& e) { e.reset(); });
    ASSERT_TRUE(pair.blocks_(kBlocksPerSecond / 2, "reset"));
    pair.both([](Engine& e) { e.params[ParamId::PlayWater] = 1.0f; });
    ASSERT_TRUE(pair.blocks_(kBlocksPerSecond / 2, "play water"));
    pair.both([](Engine& e) { e.params[ParamId::PlayWater] = 0.0f; });
    ASSERT_TRUE(pair.blocks_(kBlocksPerSecond, "play water off"));

    // A lily, then a BASS stone (whose mask the step rebuilds), each set on a still lake
    // and taken away again.
    for (float kind : {1.0f, 0.25f}) {
        pair.both([](Engine& e) { e.reset(); });
        ASSERT_TRUE(pair.blocks_(kBlocksPerSecond / 2, "reset"));
        pair.both([kind](Engine& e) {
            e.params[ParamId::ObjectType] = kind;
            e.params[ParamId::ObjectX] = 0.6f;
            e.params[ParamId::ObjectY] = 0.4f;
            e.params[ParamId::ObjectStrength] = 0.8f;
        });
        ASSERT_TRUE(pair.blocks_(kBlocksPerSecond, "object"));
        EXPECT_FALSE(pair.skipping->core->water.still);
        pair.both([](Engine& e) { e.params[ParamId::ObjectType] = 0.0f; });
        ASSERT_TRUE(pair.blocks_(kBlocksPerSecond, "object removed"));
    }

    // The skipping was taken for long stretches of the script.
    EXPECT_GT(pair.stillBlocks, 3 * kBlocksPerSecond);
    EXPECT_GT(pair.quietBlocks, 6 * kBlocksPerSecond);
}

// Presets with the echo on (forward or reversed) and the candle lit (with and without its
// shimmer; the start-up preset above has both off): a chord dies out, the echo, the candle and the reverb come to rest and the master
// chain is skipped while the lake's stones keep the water moving; changes of the echo time
// and the candle's drive while idle run the chain again until it is back at rest.
TEST(RestSkip, TheEchoAndTheCandleRestAsTheyWouldSound) {
    struct Case {
        int preset;
        float candleY; // 1: no shimmer
        const char* what;
    };
    const Case cases[] = {
        {0, 0.34f, "echo forward, candle with shimmer"},
        {3, 1.0f, "echo reversed, candle without shimmer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestPair pair(c.preset);
        // A short release and feedback, so that the tails die out within seconds.
        pair.both([&c](Engine& e) {
            e.params[ParamId::Feedback] = 0.15f;
            e.params[ParamId::Release] = 0.0f;
            e.params[ParamId::FxY] = c.candleY;
        });
        pair.both([](Engine& e) {
            for (int k = 0; k < 4; ++k)
                e.noteOn(48 + 7 * k, 0.9f, 1 + k, 0);
        });
        ASSERT_TRUE(pair.blocks_(kBlocksPerSecond / 2, "chord"));
        pair.both([](Engine& e) {
            for (int k = 0; k < 4; ++k)
                e.noteOff(48 + 7 * k, 1 + k, 0);
        });
        ASSERT_TRUE(pair.settle(90, "chord released"));
        const int quiet = pair.quietBlocks;

        pair.both([](Engine& e) { e.params[ParamId::EchoY] = 0.9f; });
        ASSERT_TRUE(pair.settle(30, "echo time changed"));
        pair.both([](Engine& e) { e.params[ParamId::FxDrive] = 0.8f; });
        ASSERT_TRUE(pair.settle(30, "candle moved"));
        EXPECT_GT(pair.quietBlocks, quiet + 2 * kBlocksPerSecond);
        // A note out of the silence, through every effect's skipped stretch of time.
        pair.both([](Engine& e) { e.noteOn(60, 0.7f, 9, 0); });
        ASSERT_TRUE(pair.blocks_(kBlocksPerSecond / 4, "new note"));
        pair.both([](Engine& e) { e.noteOff(60, 9, 0); });
        ASSERT_TRUE(pair.blocks_(3 * kBlocksPerSecond, "new note released"));
    }
}

// A field at rest: zero planes, and every excitation (with a finite amplitude) wakes it.
TEST(RestSkip, TheFieldKnowsWhenItIsStill) {
    auto field = std::make_unique<WaterField>();
    EXPECT_TRUE(field->still);
    EXPECT_TRUE(field->checkStill());

    const std::function<void(WaterField&)> wakes[] = {
        [](WaterField& f) { f.splash(0.5f, 0.5f, 0.2f); },
        [](WaterField& f) { f.addRing(0.2f, 0.8f, 2.0f, 0.1f); },
        [](WaterField& f) { f.stampObject(40 * kFieldWidth + 40, 2, 0.3f); },
    };
    for (const auto& wake : wakes) {
        field->clear();
        wake(*field);
        EXPECT_FALSE(field->still);
        EXPECT_FALSE(field->checkStill());
    }

    // A NaN or infinite amplitude adds nothing and leaves the field at rest.
    field->clear();
    field->splash(0.5f, 0.5f, std::numeric_limits<float>::quiet_NaN());
    field->addRing(0.5f, 0.5f, 2.0f, std::numeric_limits<float>::infinity());
    EXPECT_TRUE(field->still);

    // A negative zero is motion to the check: a step would turn it into +0.
    field->clear();
    field->height[70][100] = -0.0f;
    EXPECT_FALSE(field->checkStill());
    field->clear();
    field->velocity[143][223] = -0.0f;
    EXPECT_FALSE(field->checkStill());
}

// A skipped step still hands the display the zero plane, even in a copy target that held
// another picture before.
TEST(RestSkip, ASkippedStepCopiesTheZeroPlane) {
    auto field = std::make_unique<WaterField>();
    Params p;
    std::memset(p.values, 0, sizeof(p.values));
    static float copy[kFieldHeight][kFieldWidth];
    for (auto& row : copy)
        for (float& v : row)
            v = 1.0f;
    field->step(p, 0.0f, 0.0f, copy);
    EXPECT_TRUE(field->still);
    static const float zero[kFieldHeight][kFieldWidth] = {};
    EXPECT_EQ(std::memcmp(copy, zero, sizeof(copy)), 0);

    // Written again while the field moves, the target is no longer taken for zero.
    field->splash(0.5f, 0.5f, 0.3f);
    field->step(p, 0.0f, 0.0f, copy);
    EXPECT_NE(std::memcmp(copy, zero, sizeof(copy)), 0);
    field->clear();
    field->step(p, 0.0f, 0.0f, copy);
    EXPECT_EQ(std::memcmp(copy, zero, sizeof(copy)), 0);
}

// A disturbed field dies out to rest again (its tiny values stored as 0), so an idle engine
// after playing skips its step as a fresh one does.
TEST(RestSkip, ASplashDiesOutToAStillField) {
    auto field = std::make_unique<WaterField>();
    Params p;
    std::memset(p.values, 0, sizeof(p.values));
    field->splash(0.5f, 0.5f, 0.3f);
    field->addRing(0.3f, 0.6f, 2.0f, 0.2f);
    constexpr int kStepsPerSecond = 72;
    int steps = 0;
    while (!field->still && steps < 300 * kStepsPerSecond) {
        field->step(p, 0.0f, 0.0f);
        ++steps;
    }
    EXPECT_TRUE(field->still);
    EXPECT_LT(steps, 120 * kStepsPerSecond) << "the field still moves after two minutes";
    EXPECT_TRUE(field->checkStill());
}

} // namespace
} // namespace lake
