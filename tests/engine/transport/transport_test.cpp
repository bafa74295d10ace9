#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_core.h"
#include "engine/transport/path_helpers.h"
#include "engine/presets.h"
#include "engine/transport/transport.h"
#include "tests/support/alloc_counter.h"

namespace lake {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A path whose x runs from 0 to 0.94 over its points 0..47 (x = i / 50), so that a
// position tells the phase: x = 0.96 phase before the closing segment.
void rampPath(Params& p, int pointsIndex, float y) {
    for (int i = 0; i < kPathPoints; ++i) {
        p[pointsIndex + 2 * i] = static_cast<float>(i) / 50.0f;
        p[pointsIndex + 2 * i + 1] = y;
    }
}

class TransportTest : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    Params p; // the block every tick copies

    TransportTest() { loadPreset(p, 7); }

    EngineCore& core() { return *engine->core; }
    Transport& t() { return engine->core->transport; }

    // One control tick as the block loop runs it: a fresh working copy, the transport, then
    // the song position advances by one tick of samples.
    Params tick() {
        Params w = p;
        core().updateTransport(w);
        t().advance(core().controlInterval, core().sampleRate);
        return w;
    }
    Params ticks(int n) {
        Params w = p;
        for (int i = 0; i < n; ++i)
            w = tick();
        return w;
    }
    // Main path on object slot 0 (a GLASS stone), 16 beats unless changed.
    void mainPathOnSlot0() {
        p[ParamId::ObjectType] = 0.5f;
        p[ParamId::PathTarget] = 0.2f;
        p[ParamId::PathOn] = 1.0f;
        rampPath(p, ParamId::PathPoints, 0.3f);
    }
};

TEST(TransportTempo, TempoIsSixtyPlusRoundedHundredTwentyX) {
    struct Case {
        float tempo;
        float bpm;
    };
    const Case cases[] = {
        {0.0f, 60.0f},
        {1.0f, 180.0f},
        {1.0f / 3.0f, 100.0f},
        {0.5f, 120.0f},
        {0.5f / 120.0f, 61.0f},  // 120 x lands on 0.5: away from zero
        {2.5f / 120.0f, 63.0f},  // 2.5 rounds to 3, not to the even 2
        {0.004f, 60.0f},         // 0.48
        {0.996f, 180.0f},        // 119.52
        {0.99f, 179.0f},         // 118.8
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tempoParamBpm(c.tempo), c.bpm) << c.tempo;
        EXPECT_EQ(tickBpm(0.0, c.tempo), c.bpm) << c.tempo;
    }
    EXPECT_EQ(tickBpm(97.5, 0.0f), 97.5f);
}

TEST_F(TransportTest, HostTempoOnlyInsideThirtyToThreeSixty) {
    struct Case {
        double bpm;
        double kept;
    };
    const Case cases[] = {{25.0, 0.0}, {400.0, 0.0},   {kNaN, 0.0},    {kInf, 0.0},  {-kInf, 0.0},
                          {29.999, 0.0}, {30.0, 30.0}, {360.0, 360.0}, {360.01, 0.0}, {133.0, 133.0}};
    for (const Case& c : cases) {
        engine->setHostTransport(c.bpm, 0.0, false, false);
        EXPECT_EQ(t().hostTempo, c.kept) << c.bpm;
        tick();
        EXPECT_EQ(t().bpm, c.kept > 0.0 ? static_cast<float>(c.kept) : 100.0f) << c.bpm;
    }
}

TEST_F(TransportTest, ConstructionAndResetState) {
    EXPECT_EQ(t().transportRunning, 1);
    EXPECT_EQ(t().positionValid, 0);
    EXPECT_EQ(t().loopPreview, 0);
    EXPECT_EQ(t().hostTempo, 0.0);
    EXPECT_EQ(t().mainPath.step, -1);
    EXPECT_EQ(t().mainPath.note, -1);

    // Host state and BPM survive a reset; the rest returns to rest.
    engine->setHostTransport(140.0, 9.0, true, true);
    mainPathOnSlot0();
    tick();
    t().loopPreview = 1;
    t().objectPaths[3].moving = 1;
    t().objectPaths[3].step = 2;
    t().pathDotMoved = 1;
    t().pulsePhases[2] = 0.5f;
    engine->setHostTransport(140.0, 9.0, false, true);
    engine->reset();
    EXPECT_EQ(t().songPosition, 0.0);
    EXPECT_EQ(t().hostTempo, 140.0);
    EXPECT_EQ(t().bpm, 140.0f);
    EXPECT_EQ(t().transportRunning, 0);
    EXPECT_EQ(t().loopPreview, 0);
    EXPECT_EQ(t().mainTarget, 0);
    EXPECT_EQ(t().mainPhase, 0.0f);
    EXPECT_EQ(t().mainPath.step, -1);
    EXPECT_EQ(t().objectPaths[3].moving, 0);
    EXPECT_EQ(t().objectPaths[3].step, -1);
    EXPECT_EQ(t().pathDotMoved, 0);
    EXPECT_EQ(t().pulsePhases[2], 0.0f);
    EXPECT_EQ(t().fxPath.length, 0);
    EXPECT_EQ(core().radio.pathLength, 0.0f);
}

// Main path: 2 << (length choice + stretch choice) beats; the candle, radio and own
// paths: 2 << bars choice. A position-locked clock shows the length as the phase of a
// known song position.
TEST_F(TransportTest, PathLengthsInBeats) {
    const float lengths[] = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    const float stretches[] = {0.0f, 0.5f, 1.0f};
    mainPathOnSlot0();
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 3; ++b) {
            p[ParamId::PathLength] = lengths[a];
            p[ParamId::PathStretch] = stretches[b];
            float beats = static_cast<float>(2 << (a + b));
            engine->setHostTransport(120.0, 1.25, true, true);
            tick();
            EXPECT_EQ(t().mainPath.length, beats) << a << " " << b;
            EXPECT_FLOAT_EQ(t().mainPhase, static_cast<float>(beatPhase(1.25, beats))) << a << " " << b;
        }
    // Halfway values round up: length 1/6 is choice 1, stretch 0.25 choice 1.
    p[ParamId::PathLength] = 1.0f / 6.0f;
    p[ParamId::PathStretch] = 0.25f;
    tick();
    EXPECT_EQ(t().mainPath.length, 8.0f); // 2 << (1 + 1)

    // Own path of the pointer dot, the candle's and the radio's paths: bars choices.
    p[ParamId::PathOn] = 0.0f;
    const int own = pathBlockIndex(1);
    p[own + BlockHasPath] = 1.0f;
    p[own + BlockOn] = 1.0f;
    rampPath(p, own + BlockPoints, 0.5f);
    p[ParamId::FxOn] = 1.0f;
    p[ParamId::FxPath] = 1.0f;
    p[ParamId::FxPathHasPoints] = 1.0f;
    p[ParamId::RadioOn] = 1.0f;
    p[ParamId::RadioPath] = 1.0f;
    p[ParamId::RadioPathHasPoints] = 1.0f;
    for (int c = 0; c <= 5; ++c) {
        float v = c / 5.0f;
        p[own + BlockLength] = v;
        p[ParamId::FxBars] = v;
        p[ParamId::RadioBars] = v;
        engine->setHostTransport(120.0, 1.25, true, true);
        tick();
        int beats = 2 << c;
        EXPECT_EQ(t().objectPaths[0].length, beats) << c;
        EXPECT_EQ(t().fxPath.length, beats) << c;
        EXPECT_EQ(core().radio.pathLength, static_cast<float>(beats)) << c;
    }
    // The default 0.8 is "8" bars, 32 beats.
    p[ParamId::FxBars] = 0.8f;
    tick();
    EXPECT_EQ(t().fxPath.length, 32);
}

// The engine's own clock: 100 BPM at 48 kHz advances 48 x 100 / (60 x 48000) beats per
// 48-sample tick; a 16-beat path started at position 0 is at phase position / 16.
TEST_F(TransportTest, OwnClockPhaseAfterKnownSamples) {
    mainPathOnSlot0();
    Params w = ticks(4001); // the 4001st tick sees 4000 ticks = 192000 samples = 4 s
    double beats = 4000.0 * 48.0 * 100.0 / (60.0 * 48000.0); // 6.6667
    EXPECT_NEAR(t().mainPhase, beats / 16.0, 1e-6);
    EXPECT_NEAR(w[ParamId::ObjectX], 0.96 * beats / 16.0, 1e-5);
    EXPECT_FLOAT_EQ(w[ParamId::ObjectY], 0.3f);
    EXPECT_NEAR(t().songPosition, 4001.0 * 48.0 * 100.0 / 2880000.0, 1e-9);

    // At 44.1 kHz and 180 BPM: ticks of 44 samples.
    engine->setSampleRate(44100.0);
    p[ParamId::Tempo] = 1.0f;
    ticks(1001);
    double at = 1000.0 * 44.0 * 180.0 / (60.0 * 44100.0);
    EXPECT_NEAR(t().mainPhase, beatPhase(at, 16.0), 1e-6);
}

TEST_F(TransportTest, HostPositionLocksPathsAndJumpsRestart) {
    mainPathOnSlot0();
    ticks(300); // our own clock has run on
    engine->setHostTransport(120.0, 10.0, true, true);
    EXPECT_EQ(t().positionValid, 1);
    EXPECT_EQ(t().songPosition, 10.0);
    EXPECT_EQ(core().samplesLeftInTick, 0); // a first valid position counts as a jump
    tick();
    EXPECT_FLOAT_EQ(t().mainPhase, 10.0f / 16.0f);
    EXPECT_EQ(t().bpm, 120.0f);
    // 120 BPM, 48 samples: 0.002 beats a tick.
    ticks(99);
    EXPECT_NEAR(t().songPosition, 10.2, 1e-9);

    // Within 1/64 beat the host is followed without a restart.
    engine->setHostTransport(120.0, 12.0, true, true);
    core().samplesLeftInTick = 17;
    t().mainPath.step = 3;
    engine->setHostTransport(120.0, 12.0 + 1.0 / 64.0, true, true);
    EXPECT_EQ(core().samplesLeftInTick, 17);
    EXPECT_EQ(t().mainPath.step, 3);
    EXPECT_EQ(t().songPosition, 12.015625);
    // Beyond it, the path notes stop and a tick runs at once.
    t().objectPaths[4].step = 5;
    t().objectPaths[4].note = 60;
    engine->setHostTransport(120.0, 3.0, true, true);
    EXPECT_EQ(core().samplesLeftInTick, 0);
    EXPECT_EQ(t().mainPath.step, -1);
    EXPECT_EQ(t().mainPath.note, -1);
    EXPECT_EQ(t().mainPath.gateSeconds, 0.0f);
    EXPECT_EQ(t().objectPaths[4].step, -1);
    EXPECT_EQ(t().objectPaths[4].note, -1);
    tick();
    EXPECT_FLOAT_EQ(t().mainPhase, 3.0f / 16.0f);

    // Locked: the phase is (position / L) mod 1, whatever the path did before.
    p[ParamId::PathStretch] = 1.0f; // 64 beats
    engine->setHostTransport(120.0, 100.0, true, true);
    tick();
    EXPECT_FLOAT_EQ(t().mainPhase, static_cast<float>(100.0 / 64.0 - 1.0));
}

// A host whose tempo we do not use: a jump is judged against the host's own timeline (its
// previous position plus its advance since, from the tempo it reports or else from its
// previous advance), and our clock follows that advance between blocks.
TEST_F(TransportTest, HostJumpsWithoutAUsableTempoFollowTheHostsTimeline) {
    mainPathOnSlot0();
    // Host positions 100 ticks (4800 samples) apart; true = a jump (restart).
    struct Call {
        double bpm;
        double ppq;
        bool jump;
    };
    const double a25 = 25.0 * 4800.0 / (60.0 * 48000.0); // 25 BPM's advance in 100 ticks
    const std::vector<Call> reported = {
        {25.0, 4.0, true}, // first valid position
        {25.0, 4.0 + a25, false},
        {25.0, 4.0 + 2.0 * a25 + 0.016, true}, // beyond 1/64 beat
        {25.0, 4.0 + 3.0 * a25 + 0.016, false},
        {25.0, 4.0 + 4.0 * a25 + 0.0155, false}, // within
        {400.0, 1.0, true},
        {400.0, 1.0 + 400.0 * 4800.0 / (60.0 * 48000.0), false},
    };
    const std::vector<Call> absent = {
        {0.0, 10.0, true},
        {0.0, 10.05, false}, // no advance known yet: taken as it comes
        {0.0, 10.10, false}, // 0.05 per 100 ticks, as before
        {0.0, 10.17, true},
        {0.0, 10.22, false}, // the advance across the jump is no measure
        {0.0, 10.27, false},
        {kNaN, 10.32, false},
        {0.0, 10.30, true}, // back
        {0.0, 10.35, false},
        {0.0, 10.40, false},
    };
    for (const std::vector<Call>* list : {&reported, &absent}) {
        engine->setHostTransport(0.0, 0.0, false, false);
        for (const Call& call : *list) {
            core().samplesLeftInTick = 17;
            t().mainPath.step = 3;
            engine->setHostTransport(call.bpm, call.ppq, true, true);
            EXPECT_EQ(core().samplesLeftInTick == 0, call.jump) << call.bpm << " " << call.ppq;
            EXPECT_EQ(t().mainPath.step == -1, call.jump) << call.bpm << " " << call.ppq;
            EXPECT_EQ(t().songPosition, call.ppq);
            EXPECT_EQ(t().hostTempo, 0.0);
            ticks(100);
        }
    }
    // Between blocks our clock ran at the host's 0.05 beats per 100 ticks, not at the Tempo
    // value (100 BPM: 0.1667).
    EXPECT_NEAR(t().songPosition, 10.45, 1e-9);
}

TEST_F(TransportTest, StoppedHostKeepsPositionAndStartRestarts) {
    mainPathOnSlot0();
    engine->setHostTransport(120.0, 8.0, true, true);
    tick();
    t().loopPreview = 1;
    t().mainPath.step = 2;
    double pos = t().songPosition;
    engine->setHostTransport(120.0, 50.0, false, true);
    EXPECT_EQ(t().transportRunning, 0);
    EXPECT_EQ(t().positionValid, 0);
    EXPECT_EQ(t().songPosition, pos);
    EXPECT_EQ(t().loopPreview, 1);
    EXPECT_EQ(t().mainPath.step, 2);
    // Playing again, even without a position, stops path notes and the preview.
    core().samplesLeftInTick = 9;
    engine->setHostTransport(120.0, 0.0, true, false);
    EXPECT_EQ(t().transportRunning, 1);
    EXPECT_EQ(t().positionValid, 0);
    EXPECT_EQ(t().loopPreview, 0);
    EXPECT_EQ(t().mainPath.step, -1);
    EXPECT_EQ(core().samplesLeftInTick, 0);
    EXPECT_EQ(t().songPosition, pos); // no usable position: our own clock runs on
    // A position that is not finite is not usable either.
    engine->setHostTransport(120.0, kNaN, true, true);
    EXPECT_EQ(t().positionValid, 0);
    EXPECT_EQ(t().songPosition, pos);
}

// Without a host position the clock counts from where the path started; a change of length
// keeps the phase and a new main target starts again at point 0.
TEST_F(TransportTest, LengthChangeKeepsPhaseTargetChangeRestarts) {
    mainPathOnSlot0();
    p[ParamId::ObjectType + 3] = 0.75f; // slot 1: a CORE stone
    ticks(200);
    t().songPosition = 5.0; // force a known place; the path started at 0
    tick();
    EXPECT_FLOAT_EQ(t().mainPhase, 5.0f / 16.0f);
    p[ParamId::PathStretch] = 0.5f; // 32 beats
    tick();
    EXPECT_NEAR(t().mainPhase, 5.0 / 16.0, 1e-3); // the phase is kept (one tick later)
    double before = t().mainPhase;
    tick();
    EXPECT_NEAR(t().mainPhase - before, (100.0 * 48.0 / 2880000.0) / 32.0, 1e-6); // now at 32 beats a cycle

    p[ParamId::PathTarget] = 0.3f; // slot 1
    Params w = tick();
    EXPECT_EQ(t().mainTarget, 3);
    EXPECT_EQ(t().mainPhase, 0.0f);
    EXPECT_FLOAT_EQ(w[ParamId::ObjectX + 3], 0.0f); // point 0 of the ramp
    EXPECT_FLOAT_EQ(w[ParamId::ObjectY + 3], 0.3f);
    EXPECT_EQ(w[ParamId::ObjectX], p[ParamId::ObjectX]); // slot 0 is no longer moved

    // A target that is not on the lake does not run: the origin stays while paused.
    p[ParamId::ObjectType + 3] = 0.0f;
    tick();
    EXPECT_EQ(t().mainTarget, 0);
}

TEST_F(TransportTest, MainPathMovesItsTarget) {
    struct Case {
        float targetValue;
        int target;
        int xIndex;
    };
    const Case cases[] = {{0.1f, 1, ParamId::WaterX}, {0.2f, 2, 15}, {0.9f, 9, 36}, {1.0f, 10, ParamId::EchoX}};
    rampPath(p, ParamId::PathPoints, 0.7f);
    p[ParamId::PathOn] = 1.0f;
    p[ParamId::EchoOn] = 1.0f;
    p[ParamId::ObjectType] = 0.25f;
    p[ParamId::ObjectType + 21] = 1.0f; // slot 7
    for (const Case& c : cases) {
        p[ParamId::PathTarget] = c.targetValue;
        engine->setHostTransport(120.0, 4.0, true, true);
        Params w = tick();
        EXPECT_EQ(t().mainTarget, c.target);
        EXPECT_NEAR(w[c.xIndex], 0.96f * 0.25f, 1e-6) << c.target;
        EXPECT_FLOAT_EQ(w[c.xIndex + 1], 0.7f) << c.target;
        EXPECT_EQ(t().pathDotMoved, 1);
        EXPECT_NEAR(t().pathDotPosition.x, 0.24f, 1e-6);
    }
    // The candle follows the main path when no target is chosen and it has no own points.
    p[ParamId::PathTarget] = 0.0f;
    p[ParamId::FxOn] = 1.0f;
    p[ParamId::FxPath] = 1.0f;
    engine->setHostTransport(120.0, 4.0, true, true);
    Params w = tick();
    EXPECT_EQ(t().mainTarget, 11);
    EXPECT_NEAR(w[ParamId::FxDrive], 0.24f, 1e-6);
    EXPECT_FLOAT_EQ(w[ParamId::FxY], 0.7f);
    EXPECT_EQ(t().pathDotMoved, 0); // the candle is no dot
    // Path on off: nothing moves.
    p[ParamId::PathOn] = 0.0f;
    w = tick();
    EXPECT_EQ(t().mainTarget, 0);
    EXPECT_EQ(w[ParamId::FxDrive], p[ParamId::FxDrive]);
}

TEST_F(TransportTest, CandleAndRadioPaths) {
    p[ParamId::FxOn] = 1.0f;
    p[ParamId::FxPath] = 1.0f;
    p[ParamId::FxPathHasPoints] = 1.0f;
    p[ParamId::FxBars] = 0.4f; // "2" bars, 8 beats
    rampPath(p, ParamId::FxPathPoints, 0.6f);
    p[ParamId::RadioOn] = 1.0f;
    p[ParamId::RadioPath] = 1.0f;
    p[ParamId::RadioPathHasPoints] = 1.0f;
    p[ParamId::RadioBars] = 0.2f; // "1" bar, 4 beats
    rampPath(p, ParamId::RadioPathPoints, 0.4f);
    engine->setHostTransport(120.0, 3.0, true, true);
    Params w = tick();
    EXPECT_NEAR(t().fxPath.position.x, 0.96f * 3.0f / 8.0f, 1e-6);
    EXPECT_FLOAT_EQ(t().fxPath.position.y, 0.6f);
    EXPECT_EQ(w[ParamId::FxDrive], p[ParamId::FxDrive]); // the candle FX reads the position itself
    EXPECT_EQ(t().mainTarget, 0);
    EXPECT_NEAR(w[ParamId::RadioPan], 0.96f * 0.75f, 1e-6);
    EXPECT_FLOAT_EQ(w[ParamId::RadioProximity], 0.4f);
    EXPECT_NEAR(t().radioPathPosition.x, 0.72f, 1e-6);

    // Switched off: lengths 0, the boat stays where it is.
    p[ParamId::RadioPath] = 0.0f;
    p[ParamId::FxOn] = 0.0f;
    w = tick();
    EXPECT_EQ(t().fxPath.length, 0);
    EXPECT_EQ(core().radio.pathLength, 0.0f);
    EXPECT_EQ(w[ParamId::RadioPan], p[ParamId::RadioPan]);
}

TEST_F(TransportTest, OwnPathsAndWhichDotWins) {
    // Slot 0 has its own path; the main path drives slot 1.
    p[ParamId::ObjectType] = 0.25f;
    p[ParamId::ObjectType + 3] = 0.25f;
    const int b2 = pathBlockIndex(2);
    p[b2 + BlockHasPath] = 1.0f;
    p[b2 + BlockOn] = 1.0f;
    p[b2 + BlockLength] = 0.6f; // 16 beats
    rampPath(p, b2 + BlockPoints, 0.2f);
    engine->setHostTransport(120.0, 2.0, true, true);
    Params w = tick();
    EXPECT_EQ(t().objectPaths[1].moving, 1);
    EXPECT_NEAR(w[ParamId::ObjectX], 0.96f * 2.0f / 16.0f, 1e-6);
    EXPECT_FLOAT_EQ(w[ParamId::ObjectY], 0.2f);
    EXPECT_EQ(t().pathDotMoved, 1);
    EXPECT_NEAR(t().pathDotPosition.x, 0.12f, 1e-6);

    // The main path on slot 1 wins the dot over slot 0's own path.
    rampPath(p, ParamId::PathPoints, 0.9f);
    p[ParamId::PathTarget] = 0.3f;
    p[ParamId::PathOn] = 1.0f;
    w = tick();
    EXPECT_FLOAT_EQ(t().pathDotPosition.y, 0.9f);
    // The pointer dot's own path wins over both.
    const int b1 = pathBlockIndex(1);
    p[b1 + BlockHasPath] = 1.0f;
    p[b1 + BlockOn] = 1.0f;
    rampPath(p, b1 + BlockPoints, 0.55f);
    w = tick();
    EXPECT_FLOAT_EQ(t().pathDotPosition.y, 0.55f);
    EXPECT_FLOAT_EQ(w[ParamId::WaterY], 0.55f);

    // A block the main path claims does not run, even while the main path is off.
    p[ParamId::PathTarget] = 0.2f;
    p[ParamId::PathOn] = 0.0f;
    w = tick();
    EXPECT_EQ(t().objectPaths[1].moving, 0);
    EXPECT_EQ(t().objectPaths[1].length, 0);
    EXPECT_EQ(w[ParamId::ObjectX], p[ParamId::ObjectX]);
    // An empty slot's path does not run.
    p[ParamId::PathTarget] = 0.0f;
    p[ParamId::ObjectType] = 0.0f;
    w = tick();
    EXPECT_EQ(t().objectPaths[1].moving, 0);
    // The echo's own path runs only with the strider on the lake.
    const int b10 = pathBlockIndex(10);
    p[b10 + BlockHasPath] = 1.0f;
    p[b10 + BlockOn] = 1.0f;
    rampPath(p, b10 + BlockPoints, 0.45f);
    tick();
    EXPECT_EQ(t().objectPaths[9].moving, 0);
    p[ParamId::EchoOn] = 1.0f;
    w = tick();
    EXPECT_EQ(t().objectPaths[9].moving, 1);
    EXPECT_FLOAT_EQ(w[ParamId::EchoY], 0.45f);
}

// Loading a preset and starting from song position 0 leaves every path-driven object at
// its stored place: each path's point 0 is where its object stands.
TEST_F(TransportTest, EveryPresetsPathStartsAtItsObject) {
    const int moved[] = {ParamId::WaterX, 15, 18, 21, 24, 27, 30, 33, 36, ParamId::EchoX,
                         ParamId::FxDrive, ParamId::RadioPan};
    int driven = 0;
    for (int i = 0; i < kPresetCount; ++i) {
        loadPreset(p, i);
        engine->params = p;
        engine->reset();
        Params w = tick();
        int main = t().mainTarget;
        for (int xi : moved) {
            if (xi == ParamId::WaterX && (main == 1 || t().objectPaths[0].moving))
                continue; // the pointer dot is not an object: its path starts where it was drawn
            EXPECT_NEAR(w[xi], p[xi], 2e-6) << "preset " << i << " index " << xi;
            EXPECT_NEAR(w[xi + 1], p[xi + 1], 2e-6) << "preset " << i << " index " << xi + 1;
        }
        if (t().fxPath.length != 0) {
            EXPECT_NEAR(t().fxPath.position.x, p[ParamId::FxDrive], 2e-6) << i;
            EXPECT_NEAR(t().fxPath.position.y, p[ParamId::FxY], 2e-6) << i;
        }
        driven += (main > 1) + (t().fxPath.length != 0) + (core().radio.pathLength != 0.0f);
        for (const PathSequencer& s : t().objectPaths)
            driven += s.moving;
    }
    // 11 main paths of which 2 drive the pointer dot, 6 candle paths, 3 radio paths, 1 own.
    EXPECT_EQ(driven, 9 + 6 + 3 + 1);
}

TEST_F(TransportTest, PulsePhasesFollowTheBeat) {
    const double periods[] = {4.0, 2.0, 1.0, 0.75, 0.5, 1.0 / 3.0, 0.25};
    for (int c = 0; c <= 6; ++c) {
        for (int k = 0; k < kObjectSlots; ++k)
            p[ParamId::ObjectPulse + k] = c / 6.0f;
        engine->setHostTransport(120.0, 1.3, true, true);
        tick();
        for (int k = 0; k < kObjectSlots; ++k) {
            double v = 1.3 / periods[c] + 0.19 * k;
            EXPECT_NEAR(t().pulsePhases[k], v - std::floor(v), 1e-6) << c << " " << k;
        }
        // Equal periods: each slot is 0.19 of a cycle after the one before.
        for (int k = 0; k + 1 < kObjectSlots; ++k) {
            double d = t().pulsePhases[k + 1] - t().pulsePhases[k];
            EXPECT_NEAR(d - std::floor(d + 1e-7), 0.19, 1e-6);
        }
    }
}

// Any finite host position, however far, gives finite phases and positions.
TEST_F(TransportTest, FarHostPositionsStayFinite) {
    mainPathOnSlot0();
    p[ParamId::RadioOn] = 1.0f;
    p[ParamId::RadioPath] = 1.0f;
    p[ParamId::RadioPathHasPoints] = 1.0f;
    rampPath(p, ParamId::RadioPathPoints, 0.4f);
    for (int k = 0; k < kObjectSlots; ++k)
        p[ParamId::ObjectPulse + k] = 5.0f / 6.0f; // 1/3 beat: position x 3 overflows
    const double positions[] = {1.7e308, -1.7e308, 1e20, 16777217.25, -3.5};
    for (double pos : positions) {
        engine->setHostTransport(120.0, pos, true, true);
        Params w = tick();
        EXPECT_TRUE(std::isfinite(t().mainPhase)) << pos;
        EXPECT_TRUE(std::isfinite(w[ParamId::ObjectX])) << pos;
        EXPECT_TRUE(std::isfinite(w[ParamId::RadioPan])) << pos;
        for (float ph : t().pulsePhases)
            EXPECT_TRUE(ph >= 0.0f && ph <= 1.0f) << pos;
        // Our own clock continues from there without a host position.
        engine->setHostTransport(120.0, 0.0, true, false);
        tick();
        EXPECT_TRUE(std::isfinite(t().mainPhase)) << pos;
    }
}

TEST(TransportBeatPhase, FractionOfTheCycleForAnyFinitePosition) {
    struct Case {
        double position, cycle, phase;
    };
    const Case cases[] = {
        {0.0, 16.0, 0.0},
        {8.0, 16.0, 0.5},
        {16.0, 16.0, 0.0},
        {-4.0, 16.0, 0.75},
        {16777216.25, 1.0, 0.25},  // 2^24 + 1/4: beyond float, exact in double
        {1e15 + 0.5, 1.0, 0.5},
        {1.0, 1.0 / 3.0, 0.0},
        {1.5, 4.0, 0.375},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(beatPhase(c.position, c.cycle), c.phase, 1e-9) << c.position;
    const double far[] = {1.7e308, -1.7e308, 1e300, std::numeric_limits<double>::max(),
                          -std::numeric_limits<double>::denorm_min()};
    for (double pos : far)
        for (double cycle : {16.0, 1.0 / 3.0, 0.25}) {
            double ph = beatPhase(pos, cycle);
            EXPECT_TRUE(ph >= 0.0 && ph < 1.0) << pos << " " << cycle;
        }
    EXPECT_EQ(beatPhase(kNaN, 16.0), 0.0);
    EXPECT_EQ(beatPhase(kInf, 16.0), 0.0);
    EXPECT_EQ(beatPhase(5.0, 0.0), 0.0);
    EXPECT_EQ(beatPhase(5.0, -1.0), 0.0);
    EXPECT_EQ(beatPhase(5.0, kNaN), 0.0);
}

TEST(TransportPathClock, OriginRules) {
    double origin = 3.0;
    // Locked to the host: origin 0 whatever it was.
    EXPECT_FLOAT_EQ(pathClockPhase(origin, 16.0, 16.0, 20.0, true, false), 0.25f);
    EXPECT_EQ(origin, 0.0);
    // Just started: counts from here.
    EXPECT_EQ(pathClockPhase(origin, 0.0, 8.0, 7.5, false, false), 0.0f);
    EXPECT_EQ(origin, 7.5);
    EXPECT_EQ(pathClockPhase(origin, 8.0, 8.0, 9.5, false, true), 0.0f);
    EXPECT_EQ(origin, 9.5);
    // Running: 2 beats into 8.
    EXPECT_FLOAT_EQ(pathClockPhase(origin, 8.0, 8.0, 11.5, false, false), 0.25f);
    // Length 8 -> 32 at the same place keeps phase 0.25.
    EXPECT_FLOAT_EQ(pathClockPhase(origin, 8.0, 32.0, 11.5, false, false), 0.25f);
    EXPECT_DOUBLE_EQ(origin, 11.5 - 8.0);
    EXPECT_FLOAT_EQ(pathClockPhase(origin, 32.0, 32.0, 19.5, false, false), 0.5f);
}

TEST(TransportPathClock, PositionInterpolatesAndWraps) {
    Params p{};
    rampPath(p, ParamId::PathPoints, 0.5f);
    PointXY a = pathPosition(p, ParamId::PathPoints, 0.5f);
    EXPECT_FLOAT_EQ(a.x, 0.48f);
    PointXY b = pathPosition(p, ParamId::PathPoints, 10.5f / 48.0f);
    EXPECT_NEAR(b.x, 0.21f, 1e-6);
    // The last segment closes the loop from point 47 back to point 0.
    PointXY c = pathPosition(p, ParamId::PathPoints, 47.5f / 48.0f);
    EXPECT_NEAR(c.x, 0.47f, 1e-6);
    PointXY d = pathPosition(p, ParamId::PathPoints, 1.0f);
    EXPECT_EQ(d.x, 0.0f);
    PointXY e = pathPosition(p, ParamId::PathPoints, std::nextafter(1.0f, 0.0f));
    EXPECT_TRUE(e.x >= 0.0f && e.x <= 0.94f);
}

TEST_F(TransportTest, LoopPreviewOnlyWhileTheHostIsStopped) {
    // A Loop path on the main path, slot 0.
    mainPathOnSlot0();
    p[ParamId::PathMode] = 1.0f;
    // The standalone program's transport always runs: a request starts no preview.
    t().takeLoopPreviewRequest(1);
    EXPECT_EQ(t().loopPreview, 0);
    engine->setHostTransport(120.0, 0.0, false, false);
    t().takeLoopPreviewRequest(1);
    EXPECT_EQ(t().loopPreview, 1);
    t().takeLoopPreviewRequest(0);
    EXPECT_EQ(t().loopPreview, 1);
    tick();
    EXPECT_EQ(t().loopPreview, 1); // a Loop path runs
    t().takeLoopPreviewRequest(-1);
    EXPECT_EQ(t().loopPreview, 0);
    // Cleared as soon as no running path is in Loop mode ...
    t().takeLoopPreviewRequest(1);
    p[ParamId::PathMode] = 0.5f; // Keys
    tick();
    EXPECT_EQ(t().loopPreview, 0);
    // ... when the host plays ...
    p[ParamId::PathMode] = 1.0f;
    t().takeLoopPreviewRequest(1);
    engine->setHostTransport(120.0, 0.0, true, false);
    EXPECT_EQ(t().loopPreview, 0);
    // ... and by a reset.
    engine->setHostTransport(120.0, 0.0, false, false);
    t().takeLoopPreviewRequest(1);
    engine->reset();
    EXPECT_EQ(t().loopPreview, 0);
}

// Through the block loop: the clock runs on the tick grid, whatever the host's blocks.
TEST(TransportRender, BlockSizesDoNotChangeTheClock) {
    const int sizes[] = {1, 7, 64, 300, 4096};
    float expectedPhase = -1.0f;
    for (int size : sizes) {
        auto engine = std::make_unique<Engine>();
        engine->params[ParamId::ObjectType] = 0.5f;
        engine->params[ParamId::PathTarget] = 0.2f;
        engine->params[ParamId::PathOn] = 1.0f;
        rampPath(engine->params, ParamId::PathPoints, 0.3f);
        std::vector<float> left(4096), right(4096);
        for (int done = 0; done < 48000;) {
            int n = std::min(size, 48000 - done);
            engine->process(left.data(), right.data(), n);
            done += n;
        }
        const Transport& t = engine->core->transport;
        EXPECT_NEAR(t.songPosition, 48000.0 * 100.0 / (60.0 * 48000.0), 1e-9) << size;
        // The last tick ran at sample 47952.
        EXPECT_NEAR(t.mainPhase, 47952.0 * 100.0 / (60.0 * 48000.0) / 16.0, 1e-6) << size;
        if (expectedPhase < 0.0f)
            expectedPhase = t.mainPhase;
        EXPECT_EQ(t.mainPhase, expectedPhase) << size;
    }
}

TEST(TransportRender, HostJumpTicksAtOnceAndPreviewFollowsTheHost) {
    auto engine = std::make_unique<Engine>();
    Params& p = engine->params;
    p[ParamId::ObjectType] = 0.5f;
    p[ParamId::PathTarget] = 0.2f;
    p[ParamId::PathOn] = 1.0f;
    p[ParamId::PathMode] = 1.0f; // Loop
    rampPath(p, ParamId::PathPoints, 0.3f);
    float left[256], right[256];
    engine->process(left, right, 100);
    engine->setHostTransport(120.0, 5.0, true, true);
    engine->process(left, right, 10);
    const Transport& t = engine->core->transport;
    EXPECT_FLOAT_EQ(t.mainPhase, 5.0f / 16.0f);
    EXPECT_NEAR(t.songPosition, 5.0 + 10.0 * 120.0 / (60.0 * 48000.0), 1e-12);
    EXPECT_EQ(t.mainPath.step, 2);
    EXPECT_NE(engine->core->findVoice(VoiceId::MainPathVoice), nullptr);

    // While the host plays, a preview request changes nothing.
    engine->loopPreviewRequest.exchange(1);
    engine->process(left, right, 10);
    EXPECT_EQ(t.loopPreview, 0);
    EXPECT_EQ(engine->loopPreviewRequest.load(), 0);
    // Stopped: the Loop path falls silent until the surface asks for the preview.
    engine->setHostTransport(120.0, 5.0, false, true);
    engine->process(left, right, 100);
    EXPECT_EQ(t.mainPath.step, -1);
    engine->loopPreviewRequest.exchange(1);
    engine->process(left, right, 100);
    EXPECT_EQ(t.loopPreview, 1);
    EXPECT_GE(t.mainPath.step, 0);
    // A reset request stops it again.
    engine->requestReset();
    engine->process(left, right, 100);
    EXPECT_EQ(t.loopPreview, 0);
}

// A host whose timeline runs steadily at any tempo plays a 16-beat Loop path once per
// pass: one note per 2-beat step reached, whether or not its tempo is one we use. The
// host's blocks are 1024 frames at 48 kHz; the position at a block start is where its own
// timeline stands.
TEST(TransportRender, SteadyHostTimelinePlaysEachStepOnce) {
    struct Case {
        double hostBpm;  // the host's timeline
        bool tempoValid; // false: the host gives a position but no tempo
        float tempo;     // our Tempo parameter
    };
    const Case cases[] = {
        {25.0, true, 1.0f / 3.0f}, {400.0, true, 1.0f / 3.0f}, {140.0, false, 0.0f},
        {59.0, false, 1.0f},       {30.0, true, 1.0f},          {360.0, true, 0.0f},
    };
    constexpr int kBlock = 1024;
    constexpr int kBlocks = 375; // 8 s
    for (const Case& c : cases) {
        auto engine = std::make_unique<Engine>();
        Params& p = engine->params;
        p[ParamId::ObjectType] = 0.5f;
        p[ParamId::PathTarget] = 0.2f;
        p[ParamId::PathOn] = 1.0f;
        p[ParamId::PathMode] = 1.0f; // Loop
        p[ParamId::VoiceMode] = 0.0f;
        p[ParamId::Tempo] = c.tempo;
        rampPath(p, ParamId::PathPoints, 0.3f);
        std::vector<float> left(kBlock), right(kBlock);
        int starts = 0;
        int lastStep = -1;
        int stepChanges = 0;
        for (int b = 0; b < kBlocks; ++b) {
            const double ppq = static_cast<double>(b) * kBlock * c.hostBpm / (60.0 * 48000.0);
            engine->setHostTransport(c.tempoValid ? c.hostBpm : 0.0, ppq, true, true);
            const auto before = engine->core->voicing.voiceStarts;
            engine->process(left.data(), right.data(), kBlock);
            starts += static_cast<int>(engine->core->voicing.voiceStarts - before);
            const int step = engine->core->transport.mainPath.step;
            if (step >= 0 && step != lastStep)
                ++stepChanges;
            lastStep = step;
        }
        // Steps of 2 beats from position 0: every step the timeline reaches before the
        // end sounds once.
        const double endBeats = static_cast<double>(kBlocks) * kBlock * c.hostBpm / (60.0 * 48000.0);
        const int expected = static_cast<int>(std::ceil(endBeats / 2.0));
        EXPECT_EQ(starts, expected) << c.hostBpm << " BPM, tempo " << (c.tempoValid ? "given" : "absent");
        EXPECT_EQ(stepChanges, expected) << c.hostBpm;
    }
}

TEST(TransportRender, RunningPathsAllocateNothing) {
    auto engine = std::make_unique<Engine>();
    loadPreset(engine->params, 16); // main path and an own path
    engine->params[ParamId::PathMode] = 1.0f;
    engine->params[pathBlockIndex(3) + BlockMode] = 1.0f;
    float left[512], right[512];
    engine->process(left, right, 512);
    test::AllocationScope scope;
    for (int i = 0; i < 400; ++i)
        engine->process(left, right, 512);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_GE(engine->core->transport.mainPath.step, 0);
    EXPECT_GE(engine->core->transport.objectPaths[2].step, 0);
}

} // namespace
} // namespace lake
