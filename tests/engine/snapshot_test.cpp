/*
 * Checks how snapshots pass from the rendering side to a reader through three slots that swap
 * roles instead of being copied. The producer fills the slot at snapshotWrite and publishes it,
 * which trades it for the shared slot; acquiring trades the reader's slot for the shared one if
 * something new is there. A reference from acquireSnapshot is therefore good only until the next
 * acquire that finds a new publication. The tests cover the cleared state, the swapping, the
 * publishing rate and the filled content on one thread, then wholeness and order with two threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_core.h"

namespace lake {
namespace {

void expectCleared(const Snapshot& s) {
    EXPECT_EQ(s.bpm, 100.0f);
    EXPECT_EQ(s.meanShape, 0.5f);
    EXPECT_EQ(s.hostPlaying, 1);
    EXPECT_EQ(s.hostTempo, 0);
    EXPECT_EQ(s.mainPathStep, -1);
    EXPECT_EQ(s.mainPathNote, -1);
    EXPECT_EQ(s.mainTarget, 0);
    for (const TargetPathState& t : s.targetPaths) {
        EXPECT_EQ(t.step, -1);
        EXPECT_EQ(t.note, -1);
        EXPECT_EQ(t.moving, 0);
    }
    for (const VoiceView& v : s.voices)
        EXPECT_EQ(v.note, -1);
    for (const DropView& d : s.drops) {
        EXPECT_EQ(d.tag, -1);
        EXPECT_EQ(d.level, 0.0f);
    }
    // The assertion leaves this helper at the first nonzero cell, so a bad grid gives one failure
    // instead of thousands; the calling test goes on.
    for (const auto& row : s.heights)
        for (float h : row)
            ASSERT_EQ(h, 0.0f);
    for (const auto& trail : s.trails)
        for (const TrailPoint& p : trail)
            ASSERT_EQ(p.w, 0.0f);
}

TEST(SnapshotExchange, FirstAcquireGivesAClearedSnapshot) {
    auto engine = std::make_unique<Engine>();
    expectCleared(engine->acquireSnapshot());
}

// Suppose write, shared and read are 0, 1, 2: the publications make them 1, 0, 2 and then 0, 1, 2,
// and the acquire leaves 0, 2, 1.
TEST(SnapshotExchange, TheNewestOfTwoPublicationsWinsAndSlotsStayAPermutation) {
    auto engine = std::make_unique<Engine>();
    engine->acquireSnapshot(); // takes the reset's snapshot
    const int first = engine->snapshotWrite;
    engine->snapshots[first].bpm = 111.0f;
    engine->publishSnapshot();
    const int second = engine->snapshotWrite;
    EXPECT_NE(second, first);
    engine->snapshots[second].bpm = 122.0f;
    engine->publishSnapshot();
    // The first slot came back to the producer as its next slot.
    EXPECT_EQ(engine->snapshotWrite, first);
    const Snapshot& s = engine->acquireSnapshot();
    EXPECT_EQ(s.bpm, 122.0f);
    EXPECT_EQ(&s, &engine->snapshots[second]);
    // No new publication: the same slot and data.
    const Snapshot& again = engine->acquireSnapshot();
    EXPECT_EQ(&again, &s);
    // The bit of value 4 marks a publication not yet taken, so it must be clear after an acquire;
    // the two bits below it hold the slot index.
    EXPECT_EQ(engine->snapshotShared.load() & 4, 0);
    const int shared = engine->snapshotShared.load() & 3;
    // A sum of 3 fits the slots 0, 1, 2 in any order but also 1, 1, 1, which the next check rules
    // out.
    EXPECT_EQ(engine->snapshotWrite + engine->snapshotRead + shared, 3);
    EXPECT_NE(engine->snapshotWrite, engine->snapshotRead);
}

TEST(SnapshotExchange, ResetPublishesAClearedSnapshot) {
    auto engine = std::make_unique<Engine>();
    std::vector<float> l(4800), r(4800);
    engine->noteOn(60, 1.0f, 1, 0);
    engine->process(l.data(), r.data(), 4800);
    const Snapshot& busy = engine->acquireSnapshot();
    EXPECT_EQ(busy.voices[0].note, 60);
    engine->reset();
    expectCleared(engine->acquireSnapshot());
}

// Every water tick publishes one snapshot: 72 per second of audio, whatever the block.
TEST(SnapshotExchange, PublishedAt72HzWhateverTheBlockSize) {
    for (double rate : {48000.0, 44100.0})
        for (int block : {1, 7, 64, 256, 4096}) {
            auto engine = std::make_unique<Engine>();
            engine->setSampleRate(rate);
            const long total = static_cast<long>(rate) * 2; // two seconds
            std::vector<float> l(static_cast<std::size_t>(block)), r(static_cast<std::size_t>(block));
            int published = 0;
            const Snapshot* last = &engine->acquireSnapshot();
            std::uint32_t ticks = engine->core->waterCounters.waterTicks;
            for (long done = 0; done < total; done += block) {
                engine->process(l.data(), r.data(), block);
                // A block of 4096 spans about six ticks at 48 kHz and the reader gets only the
                // last, so publications are counted from the tick counter and not from acquires.
                const Snapshot* now = &engine->acquireSnapshot();
                std::uint32_t t = engine->core->waterCounters.waterTicks;
                if (t != ticks) {
                    ASSERT_NE(now, last); // a tick always hands over a fresh slot
                    published += static_cast<int>(t - ticks);
                }
                ticks = t;
                last = now;
            }
            // 144 ticks in two seconds, the first at sample 0.
            const long samples = ((total + block - 1) / block) * block;
            const int expected = static_cast<int>(samples * 72 / static_cast<long>(rate));
            EXPECT_NEAR(published, expected, 1) << rate << " " << block;
        }
}

TEST(SnapshotExchange, AWaterTickFillsVoicesDropsAndMeters) {
    auto engine = std::make_unique<Engine>();
    engine->params[ParamId::Spray] = 1.0f;
    engine->params[ParamId::Drops] = 1.0f;
    engine->noteOn(64, 0.9f, 7, 0);
    std::vector<float> l(256), r(256);
    // 10240 samples, about 213 ms at 48 kHz, leave room for the age check even though the snapshot
    // dates from the last tick.
    for (int i = 0; i < 40; ++i)
        engine->process(l.data(), r.data(), 256);
    const Snapshot& s = engine->acquireSnapshot();
    EXPECT_EQ(s.voices[0].note, 64);
    EXPECT_GT(s.voices[0].loudness, 0.0f);
    EXPECT_GT(s.voices[0].age, 0.1f);
    EXPECT_EQ(s.voices[1].note, -1);
    EXPECT_GT(s.outputPeak.left, 0.0f);
    int sounding = 0;
    for (const DropView& d : s.drops) {
        EXPECT_EQ(d.tag, -1);
        EXPECT_LE(d.level, 1.0f);
        sounding += d.level > 0.0f;
    }
    EXPECT_GT(sounding, 0);
    float maxHeight = 0.0f;
    for (const auto& row : s.heights)
        for (float h : row)
            maxHeight = std::fmax(maxHeight, std::fabs(h));
    EXPECT_GT(maxHeight, 0.0f);
    // A voice that never moved leaves points with w = 0 only.
    for (const TrailPoint& p : s.trails[0])
        EXPECT_EQ(p.w, 0.0f);
    // Holds after the block has ended only because the water does not change between its ticks.
    EXPECT_EQ(std::memcmp(s.heights, engine->core->water.height, sizeof(s.heights)), 0);
}

// Two threads: the audio side publishes numbered snapshots as fast as it can, the UI side
// acquires; every snapshot it sees must be whole (one number throughout) and never older
// than one it saw before.
TEST(SnapshotExchangeThreadSafety, TheReaderNeverSeesATornOrStaleSnapshot) {
    auto engine = std::make_unique<Engine>();
    constexpr int kPublications = 4000;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int n = 1; n <= kPublications; ++n) {
            // The index is read again on every pass, since each publication gives the producer a
            // different slot.
            Snapshot& s = engine->snapshots[engine->snapshotWrite];
            const float mark = static_cast<float>(n);
            for (auto& row : s.heights)
                for (float& h : row)
                    h = mark;
            s.bpm = mark;
            s.mainPathStep = n;
            engine->publishSnapshot();
        }
        done.store(true);
    });
    int lastSeen = 0, acquisitions = 0, changes = 0;
    bool torn = false, stale = false;
    // The second condition guarantees one acquire even if the producer finishes first.
    while (!done.load() || acquisitions == 0) {
        const Snapshot& s = engine->acquireSnapshot();
        ++acquisitions;
        const int n = s.mainPathStep;
        if (n == -1)
            continue; // the cleared one from construction
        const float mark = static_cast<float>(n);
        // The first, a middle and the last cell stand for the grid, so a slot rewritten during the
        // read would show mixed numbers.
        if (s.bpm != mark || s.heights[0][0] != mark || s.heights[71][100] != mark ||
            s.heights[143][223] != mark)
            torn = true;
        // Skipped numbers are fine, as the reader may be slower; only going back is an error.
        if (n < lastSeen)
            stale = true;
        if (n != lastSeen)
            ++changes;
        lastSeen = n;
    }
    producer.join();
    const Snapshot& final = engine->acquireSnapshot();
    EXPECT_FALSE(torn);
    EXPECT_FALSE(stale);
    EXPECT_EQ(final.mainPathStep, kPublications); // the newest is always reachable
    EXPECT_GT(changes, 0);
}

// The same with the real producer: process() on one thread, acquire on another.
TEST(SnapshotExchangeThreadSafety, RenderingWhileTheInterfaceReads) {
    auto engine = std::make_unique<Engine>();
    // Started before the thread exists, so the note cannot race with process().
    engine->noteOn(57, 0.8f, 3, 0);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<float> l(256), r(256);
        // 153600 samples are 3.2 s at 48 kHz, enough for the final age check above 2 s.
        for (int b = 0; b < 600; ++b)
            engine->process(l.data(), r.data(), 256);
        done.store(true);
    });
    float lastAge = -1.0f;
    bool backwards = false;
    while (!done.load()) {
        const Snapshot& s = engine->acquireSnapshot();
        // Passes over the cleared snapshot from construction, whose voices have note -1.
        if (s.voices[0].note == 57) {
            if (s.voices[0].age < lastAge)
                backwards = true;
            lastAge = s.voices[0].age;
        }
    }
    audio.join();
    EXPECT_FALSE(backwards);
    EXPECT_GT(engine->acquireSnapshot().voices[0].age, 2.0f);
}

} // namespace
} // namespace lake
