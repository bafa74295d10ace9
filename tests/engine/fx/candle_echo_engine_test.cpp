// The candle FX and the echo inside the whole engine: driven by the master chain per
// sample and by the transport per control tick.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_core.h"
#include "engine/params.h"
#include "tests/support/alloc_counter.h"

namespace lake {
namespace {

bool subnormal(float x) { return std::fpclassify(x) == FP_SUBNORMAL; }

// Each test gets a fresh engine. light and strider only write parameters, so a test can still
// override one of them before it calls reset or renders.
class CandleEchoEngine : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::vector<float> left = std::vector<float>(256);
    std::vector<float> right = std::vector<float>(256);

    void light(float drive, float y, float colour, float mix) {
        Params& p = engine->params;
        p[ParamId::FxOn] = 1.0f;
        p[ParamId::FxBypass] = 0.0f;
        p[ParamId::FxDrive] = drive;
        p[ParamId::FxY] = y;
        p[ParamId::FxColor] = colour;
        p[ParamId::FxMix] = mix;
    }
    void strider(float feedback) {
        Params& p = engine->params;
        p[ParamId::EchoOn] = 1.0f;
        p[ParamId::EchoLevel] = 0.8f;
        p[ParamId::Feedback] = feedback;
        p[ParamId::EchoY] = 0.55f;
    }
    // Notes rise from 45 in steps of 3 with ids from 100: play(3) starts 45, 48 and 51 as 100, 101
    // and 102. release rebuilds the same pairs, so it needs the same count to let every note go.
    void play(int notes) {
        for (int n = 0; n < notes; ++n)
            engine->noteOn(45 + 3 * n, 1.0f, 100 + n, 0);
    }
    void release(int notes) {
        for (int n = 0; n < notes; ++n)
            engine->noteOff(45 + 3 * n, 100 + n, 0);
    }
    // Renders seconds of audio; returns the largest magnitude.
    float render(double seconds) {
        float largest = 0.0f;
        // Rounds down to whole blocks: 0.5 s gives 93 blocks, or 23808 samples. The 48000 is
        // fixed, so after a change to 44100 Hz the stretch lasts a little longer than asked.
        const int blocks = static_cast<int>(seconds * 48000.0 / 256.0);
        for (int b = 0; b < blocks; ++b) {
            engine->process(left.data(), right.data(), 256);
            for (int i = 0; i < 256; ++i)
                largest = std::max(largest, std::max(std::fabs(left[i]), std::fabs(right[i])));
        }
        return largest;
    }
};

TEST_F(CandleEchoEngine, TheTransportTimesTheEchoAndTheChainRunsBoth) {
    light(0.6f, 0.3f, 0.5f, 0.8f);
    strider(0.5f);
    engine->params[ParamId::Tempo] = 0.5f; // 120 BPM
    // Has to come after strider, which sets EchoY to 0.55.
    engine->params[ParamId::EchoY] = 0.0f; // 2 beats
    engine->reset();
    play(3);
    render(0.5);
    const EngineCore& core = *engine->core;
    EXPECT_EQ(core.echo.on, 1);
    // 2 beats at 120 BPM last 1 s, 48000 frames. Only half a second was rendered, so the echo has
    // taken in sound but not yet repeated it.
    EXPECT_EQ(core.echo.current.delay, 48000);
    EXPECT_GT(core.echo.filled, 0);
    EXPECT_GT(core.candle.inputPower, 0.0f);
    EXPECT_GT(core.candle.shimmer.hold, 0);
}

TEST_F(CandleEchoEngine, DriveAtTheMaximumStaysBelowTheSoftClipCeiling) {
    light(1.0f, 0.0f, 1.0f, 1.0f);
    strider(1.0f);
    engine->params[ParamId::Level] = 1.0f;
    engine->params[ParamId::Space] = 0.8f;
    engine->reset();
    play(16);
    float largest = render(4.0);
    EXPECT_TRUE(std::isfinite(largest));
    EXPECT_LT(largest, 0.964f);
    // Without a lower bound a silent engine would pass the ceiling check.
    EXPECT_GT(largest, 0.1f);
}

TEST_F(CandleEchoEngine, AfterTheTailsTheOutputIsExactSilence) {
    light(0.9f, 0.1f, 0.7f, 0.82f);
    strider(0.55f);
    engine->params[ParamId::Space] = 0.8f;
    engine->reset();
    play(6);
    render(1.0);
    release(6);
    int silentBlocks = 0, subnormals = 0;
    // Stops at 375 silent blocks in a row (2 s) or gives up after 22500 blocks (two minutes).
    for (int b = 0; b < 120 * 48000 / 256 && silentBlocks < 2 * 48000 / 256; ++b) {
        engine->process(left.data(), right.data(), 256);
        bool silent = true;
        for (int i = 0; i < 256; ++i) {
            silent = silent && left[i] == 0.0f && right[i] == 0.0f;
            subnormals += subnormal(left[i]) + subnormal(right[i]);
        }
        // One non-zero sample restarts the count, so a short gap between echoes is not taken for
        // the end of the tail.
        silentBlocks = silent ? silentBlocks + 1 : 0;
    }
    EXPECT_EQ(subnormals, 0);
    EXPECT_GE(silentBlocks, 2 * 48000 / 256) << "no two seconds of exact zeros within two minutes";
    const EngineCore& core = *engine->core;
    // The filter memories must have reached zero themselves; a tiny leftover here could still feed
    // the output later.
    EXPECT_EQ(core.echo.lowpass[0], 0.0f);
    EXPECT_EQ(core.echo.highpass[1], 0.0f);
    EXPECT_EQ(core.candle.stages[0].dc, 0.0f);
}

TEST_F(CandleEchoEngine, SampleRateChangesResizeOutsideTheAudioPath) {
    light(0.5f, 0.4f, 0.5f, 0.8f);
    strider(0.6f);
    engine->setSampleRate(96000.0);
    // At 96000 Hz this is 768960 + 32 = 768992 frames.
    EXPECT_EQ(engine->core->echo.ring.size(), static_cast<std::size_t>(static_cast<int>(8.01f * 96000.0f) + 32));
    EXPECT_EQ(engine->core->candle.shimmer.lines[0].buffer.size(), static_cast<std::size_t>(4137));
    engine->setSampleRate(44100.0);
    EXPECT_EQ(engine->core->candle.shimmer.lines[7].buffer.size(), static_cast<std::size_t>(4133));
    play(4);
    render(0.2);
    // Counting starts only after the resizes, the note-ons and a first stretch of audio, so what
    // they allocate is not held against the audio path.
    test::AllocationScope scope;
    render(1.0);
    // Changing direction and echo time while sound is running makes the echo cross-fade between
    // two taps, which must not allocate either.
    engine->params[ParamId::Reverse] = 1.0f;
    engine->params[ParamId::EchoY] = 0.1f;
    render(1.0);
    EXPECT_EQ(scope.count(), 0u);
}

} // namespace
} // namespace lake
