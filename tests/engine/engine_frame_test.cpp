/*
 * Checks the engine's frame around the sound: its starting state, sample rate, event ring, reset
 * requests, snapshot exchange and output buffers. Most tests post events or raise a request, run a
 * block through process and then read the engine's indices and flags directly. The ring's indices
 * count events and are masked only to find a slot, and a post to a full ring becomes a reset
 * request. One test runs process on a second thread; the others stay on the test's own thread.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_core.h"
#include "engine/presets.h"
#include "tests/support/alloc_counter.h"

namespace lake {
namespace {

class EngineFrame : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    // Holds the largest block run() may ask for: 512 frames.
    float left[512];
    float right[512];

    void run(int frames) { engine->process(left, right, frames); }
    NoteEvent note(int n, float v) { return NoteEvent{n, n, v, 0}; }
};

TEST_F(EngineFrame, ConstructionHoldsPresetSevenAt48k) {
    Params p{};
    loadPreset(p, 7);
    // The expected value is clamped too, so a preset value outside 0 to 1 must appear in the
    // engine at its limit.
    for (int i = 0; i < kParamCount; ++i)
        ASSERT_EQ(engine->params[i], clamp01(p[i])) << i;
    EXPECT_EQ(engine->sampleRate(), 48000.0f);
    EXPECT_EQ(engine->core->controlInterval, 48);
    EXPECT_EQ(engine->readIndex.load(), 0u);
    EXPECT_EQ(engine->writeIndex.load(), 0u);
    EXPECT_EQ(engine->resetRequest.load(), 0);
    EXPECT_EQ(engine->loopPreviewRequest.load(), 0);
}

TEST_F(EngineFrame, SampleRateIsClampedAndSetsTheControlTick) {
    struct Case {
        double rate;
        float stored;
        int interval;
    };
    // Rates that are not finite fall back to 48000, finite ones are held between 8000 and 768000.
    // The interval is the whole number of samples in a millisecond: 44100 gives 44, a tick of 44 /
    // 44100 s, slightly under 1 ms.
    const Case cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), 48000.0f, 48},
        {std::numeric_limits<double>::infinity(), 48000.0f, 48},
        {4000.0, 8000.0f, 8},
        {8000.0, 8000.0f, 8},
        {8999.0, 8999.0f, 8},   // int(8.999) = 8, below 9: 8
        {9000.0, 9000.0f, 9},
        {44100.0, 44100.0f, 44},
        {48000.0, 48000.0f, 48},
        {96000.0, 96000.0f, 96},
        {1e6, 768000.0f, 768},
    };
    for (const Case& c : cases) {
        // One engine goes through all the rates, so each case must also replace everything the one
        // before it set.
        engine->setSampleRate(c.rate);
        EXPECT_EQ(engine->sampleRate(), c.stored) << c.rate;
        EXPECT_EQ(engine->core->controlInterval, c.interval) << c.rate;
        EXPECT_FLOAT_EQ(engine->core->tickSeconds, static_cast<float>(c.interval) / c.stored) << c.rate;
        EXPECT_FLOAT_EQ(engine->core->tailCoef, std::exp(-440.0f / c.stored)) << c.rate;
    }
}

TEST_F(EngineFrame, RingDeliversEveryQueuedEventAtTheNextBlock) {
    for (int i = 0; i < kEventRingSize; ++i)
        engine->postEvent(note(40 + (i % 40), i % 2 ? 0.0f : 0.8f));
    // The index counts posts and does not return to 0 after the last slot. A full ring thus
    // differs by 256 and an empty one by 0. The last event sits in slot 255 with note 40 + 15 =
    // 55.
    EXPECT_EQ(engine->writeIndex.load(), 256u);
    EXPECT_EQ(engine->resetRequest.load(), 0);
    EXPECT_EQ(engine->events[255].note, 40 + (255 % 40));
    run(64);
    EXPECT_EQ(engine->readIndex.load(), 256u);
}

TEST_F(EngineFrame, FullRingTurnsThePostIntoAResetRequest) {
    // Each of these is moved away from its reset value first, so the checks below can tell a reset
    // from a value that was never touched.
    engine->params[ParamId::Expression] = 0.3f;
    engine->params[ParamId::PlayWater] = 1.0f;
    engine->params[ParamId::Hold] = 1.0f;
    engine->params[ParamId::PathMode] = 1.0f;
    engine->params[pathBlockIndex(5) + BlockMode] = 0.5f;
    engine->params[ParamId::PitchBend] = 0.9f;
    for (int i = 0; i < kEventRingSize; ++i)
        engine->postEvent(note(60, 0.8f));
    engine->postEvent(note(61, 0.8f)); // the 257th

    EXPECT_EQ(engine->writeIndex.load(), 256u); // dropped
    EXPECT_EQ(engine->resetRequest.load(), 1);
    EXPECT_EQ(engine->loopPreviewRequest.load(), -1);
    EXPECT_EQ(engine->params[ParamId::Expression], 1.0f);
    EXPECT_EQ(engine->params[ParamId::PlayWater], 0.0f);
    EXPECT_EQ(engine->params[ParamId::Hold], 0.0f);
    EXPECT_EQ(engine->params[ParamId::PathMode], 0.0f);
    // Only block 5 was switched on; the loop also shows that the others stay off.
    for (int t = 1; t <= kPathBlocks; ++t)
        EXPECT_EQ(engine->params[pathBlockIndex(t) + BlockMode], 0.0f);
    EXPECT_EQ(engine->params[ParamId::PitchBend], 0.9f); // not a reset value

    run(0); // even an empty block takes the reset and drops the queue
    EXPECT_EQ(engine->resetRequest.load(), 0);
    EXPECT_EQ(engine->readIndex.load(), engine->writeIndex.load());
}

TEST_F(EngineFrame, RingIndicesWrapPastTwoToThe32) {
    // Start is 4294967290. The first six posts use slots 250 to 255, the next six slots 0 to 5,
    // and the write index ends at 6. Masking stays continuous across the wrap because 256 divides
    // 2 to the 32nd. The twelfth event, note 50 + 11 = 61, is in slot 5.
    const std::uint32_t start = 0xFFFFFFFFu - 5u;
    engine->readIndex.store(start);
    engine->writeIndex.store(start);
    for (int i = 0; i < 12; ++i)
        engine->postEvent(note(50 + i, 0.5f));
    EXPECT_EQ(engine->writeIndex.load(), start + 12u); // wrapped
    EXPECT_LT(engine->writeIndex.load(), start);
    EXPECT_EQ(engine->resetRequest.load(), 0);
    EXPECT_EQ(engine->events[(start + 11u) & 255u].note, 61);
    run(16);
    EXPECT_EQ(engine->readIndex.load(), start + 12u);
    // And the ring is still full at exactly 256 queued across the wrap.
    for (int i = 0; i < kEventRingSize; ++i)
        engine->postEvent(note(60, 0.5f));
    EXPECT_EQ(engine->resetRequest.load(), 0);
    engine->postEvent(note(60, 0.5f));
    EXPECT_EQ(engine->resetRequest.load(), 1);
}

// The request is a flag and not a count: the first block clears both requests, and the second
// block finds nothing left.
TEST_F(EngineFrame, TwoRequestsBeforeABlockGiveOneReset) {
    engine->requestReset();
    engine->requestReset();
    run(32);
    EXPECT_EQ(engine->resetRequest.load(), 0);
    run(32);
    EXPECT_EQ(engine->resetRequest.load(), 0);
}

TEST_F(EngineFrame, ADirectResetTakesAPendingRequest) {
    engine->requestReset();
    EXPECT_EQ(engine->resetRequest.load(), 1);
    // Without taking the request here, the next block would reset a second time.
    engine->reset();
    EXPECT_EQ(engine->resetRequest.load(), 0);
}

// A request raised while a block's reset runs survives to the next block: the block takes
// the request once, before the reset begins, and nothing clears it afterwards. The UI
// thread raises its request as soon as it sees the block take the pending one, while the
// reset (clearing about 1.3 MB) is still running.
TEST(ResetRequestThreadSafety, RequestRaisedWhileAResetRunsSurvivesToTheNextBlock) {
    auto engine = std::make_unique<Engine>();
    float left[64], right[64];
    for (int round = 0; round < 20; ++round) {
        engine->requestReset();
        std::thread audio([&] { engine->process(left, right, 64); });
        // Spins until the audio thread takes the first request. How far its reset has come by then
        // varies from run to run, hence the 20 rounds.
        while (engine->resetRequest.load() != 0) {
        }
        engine->requestReset();
        // Joining first makes sure the block has ended, so a 1 here means that nothing in it
        // cleared the later request. It also frees the engine and buffers for use on this thread.
        audio.join();
        EXPECT_EQ(engine->resetRequest.load(), 1) << round;
        engine->process(left, right, 64);
        EXPECT_EQ(engine->resetRequest.load(), 0) << round;
    }
}

TEST_F(EngineFrame, ResetPublishesAClearedSnapshot) {
    // No block runs before the acquire, so reset itself must have published the snapshot. A step
    // or note of -1 stands for none.
    engine->reset();
    const Snapshot& s = engine->acquireSnapshot();
    EXPECT_EQ(s.bpm, 100.0f);
    EXPECT_EQ(s.mainPathStep, -1);
    EXPECT_EQ(s.mainPathNote, -1);
    for (const VoiceView& v : s.voices)
        EXPECT_EQ(v.note, -1);
    for (int t = 0; t < 11; ++t)
        EXPECT_EQ(s.targetPaths[t].step, -1);
    EXPECT_EQ(engine->core->samplesLeftInTick, 0);
    EXPECT_EQ(engine->core->samplesToWaterTick, 0.0);
}

TEST_F(EngineFrame, ResetRereadsLevelSpaceAndPointer) {
    engine->params[ParamId::Space] = 0.95f;
    engine->params[ParamId::Level] = 0.6f;
    engine->params[ParamId::WaterX] = 0.25f;
    engine->params[ParamId::WaterY] = 0.75f;
    // The states must equal the parameters at once, with no block in between to glide towards
    // them.
    engine->reset();
    EXPECT_FLOAT_EQ(engine->core->spaceState, 0.95f);
    EXPECT_FLOAT_EQ(engine->core->spaceBlend, 0.5f); // g = 0.5: 3/4 - 2/8
    EXPECT_FLOAT_EQ(engine->core->levelState, 0.6f);
    EXPECT_FLOAT_EQ(engine->core->lastPointer.x, 0.25f);
    EXPECT_FLOAT_EQ(engine->core->lastPointer.y, 0.75f);
    // Level is still 0.6 here; bypass alone brings the state to 0.
    engine->params[ParamId::Bypass] = 1.0f;
    engine->reset();
    EXPECT_EQ(engine->core->levelState, 0.0f);
}

TEST_F(EngineFrame, SnapshotSlotsStayAPermutation) {
    // Two publications without an acquire: the UI gets the second.
    engine->snapshots[engine->snapshotWrite].bpm = 111.0f;
    engine->publishSnapshot();
    // Publishing gives away the slot just written and takes another, so snapshotWrite has to be
    // read again for each write.
    engine->snapshots[engine->snapshotWrite].bpm = 122.0f;
    engine->publishSnapshot();
    EXPECT_EQ(engine->acquireSnapshot().bpm, 122.0f);
    // No new publication: the same slot and data.
    const Snapshot* held = &engine->acquireSnapshot();
    EXPECT_EQ(held, &engine->acquireSnapshot());
    // The low two bits of the shared value are its slot number. With slots 0 to 2, a sum of 3
    // means either all different or 1, 1, 1, and the inequalities exclude the latter.
    int slots[3] = {engine->snapshotWrite, engine->snapshotRead, engine->snapshotShared.load() & 3};
    EXPECT_EQ(slots[0] + slots[1] + slots[2], 3);
    EXPECT_NE(slots[0], slots[1]);
    EXPECT_NE(slots[1], slots[2]);
}

TEST_F(EngineFrame, ProcessOverwritesTheBuffersAndAllocatesNothing) {
    // The fill values lie far outside the accepted range, so a sample that process skips, or adds
    // to instead of overwriting, fails the check.
    std::vector<float> l(300, 123.0f), r(300, -123.0f);
    engine->process(l.data(), r.data(), 300);
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(std::isfinite(l[i]) && std::fabs(l[i]) < 1.0f);
        ASSERT_TRUE(std::isfinite(r[i]) && std::fabs(r[i]) < 1.0f);
    }
    engine->postEvent(note(60, 0.9f));
    // Left pending so that the first counted block also goes through the reset.
    engine->requestReset();
    // Opened after the vectors are built, so their memory is not counted. The posts in the loop
    // are, along with the blocks.
    test::AllocationScope scope;
    for (int b = 0; b < 50; ++b) {
        engine->postEvent(note(48 + b % 24, b % 3 ? 0.7f : 0.0f));
        engine->process(l.data(), r.data(), 256);
    }
    EXPECT_EQ(scope.count(), 0u);
}

} // namespace
} // namespace lake
