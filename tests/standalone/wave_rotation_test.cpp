// The audio output's rotation of 256-frame buffers, driven by a fake device: the opening
// sequence and its fallbacks, the order in which buffers are rendered and queued, how much
// audio is queued at once, a refused buffer ending the thread, and a stop that is bounded
// without a wake.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "engine/engine.h"
#include "standalone/pcm16.h"
#include "standalone/wave_rotation.h"
#include "tests/support/alloc_counter.h"

namespace {

constexpr int kMaxWrites = 64;

// A device whose buffers stay queued until the test hands them back (or, with
// holdBuffers false, come back at once). Fixed storage: queueBuffer allocates nothing.
class FakeDevice final : public lake::WaveDevice {
public:
    bool openDevice(int rate) override {
        triedRates[triedCount++] = rate;
        return rate == acceptA || rate == acceptB;
    }
    bool prepareBuffer(int index, std::int16_t* pcm, int bytes) override {
        preparedAt[prepareCount] = index;
        prepared[index] = pcm;
        preparedBytes[index] = bytes;
        return prepareCount++ != failPrepareAt;
    }
    void wake() override {
        std::lock_guard<std::mutex> lock(mutex);
        if (wakeWorks) {
            woken = true;
            changed.notify_all();
        }
    }
    void raiseThreadPriority() override { priorityRaised = true; }
    bool bufferQueued(int index) override {
        std::lock_guard<std::mutex> lock(mutex);
        return queued[index];
    }
    void waitForBuffer(unsigned milliseconds) override {
        std::unique_lock<std::mutex> lock(mutex);
        ++waits;
        lastWait = milliseconds;
        changed.notify_all(); // the test may wait for the thread to be waiting
        changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return woken || anyFree(); });
    }
    bool queueBuffer(int index) override {
        std::lock_guard<std::mutex> lock(mutex);
        if (writeCount < kMaxWrites) {
            writes[writeCount] = index;
            std::memcpy(copies[writeCount], prepared[index], sizeof(copies[0]));
        }
        const bool ok = writeCount++ != failWriteAt;
        queued[index] = ok && holdBuffers;
        changed.notify_all();
        return ok;
    }

    // Test side.
    void handBack(int index) {
        std::lock_guard<std::mutex> lock(mutex);
        queued[index] = false;
        changed.notify_all();
    }
    void waitForWrites(int n) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return writeCount >= n; });
    }
    void waitForWaits(int n) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return waits >= n; });
    }
    int writesSoFar() {
        std::lock_guard<std::mutex> lock(mutex);
        return writeCount;
    }

    int acceptA = 48000, acceptB = 44100;
    int failPrepareAt = -1;
    int failWriteAt = -1;
    bool holdBuffers = true;
    bool wakeWorks = true;

    int triedRates[4] = {};
    int triedCount = 0;
    int preparedAt[lake::kOutputBuffers] = {};
    int prepareCount = 0;
    std::int16_t* prepared[lake::kOutputBuffers] = {};
    int preparedBytes[lake::kOutputBuffers] = {};
    bool priorityRaised = false;

    std::mutex mutex;
    std::condition_variable changed;
    bool queued[lake::kOutputBuffers] = {};
    bool woken = false;
    int waits = 0;
    unsigned lastWait = 0;
    int writes[kMaxWrites] = {};
    std::int16_t copies[kMaxWrites][lake::kOutputFrames * 2] = {};
    int writeCount = 0;

private:
    bool anyFree() const {
        for (bool q : queued)
            if (!q)
                return true;
        return false;
    }
};

// An engine that makes sound once voices play: the pointer voice is held on the water.
void playWater(lake::Engine& engine) {
    engine.params[lake::ParamId::PlayWater] = 1.0f;
    engine.params[lake::ParamId::WaterX] = 0.4f;
    engine.params[lake::ParamId::WaterY] = 0.6f;
}

TEST(WaveRotation, OpensAt48000AndRendersTheBuffersInTurn) {
    lake::Engine engine;
    lake::Engine reference;
    playWater(engine);
    playWater(reference);
    auto device = std::make_unique<FakeDevice>();
    auto rotation = std::make_unique<lake::WaveRotation>();

    ASSERT_TRUE(rotation->open(engine, *device));
    EXPECT_EQ(device->triedCount, 1);
    EXPECT_EQ(device->triedRates[0], 48000);
    EXPECT_EQ(rotation->sampleRate, 48000);
    EXPECT_EQ(engine.sampleRate(), 48000.0f);
    ASSERT_EQ(device->prepareCount, lake::kOutputBuffers);
    for (int i = 0; i < lake::kOutputBuffers; ++i) {
        EXPECT_EQ(device->preparedAt[i], i);
        EXPECT_EQ(device->prepared[i], rotation->pcm[i]);
        EXPECT_EQ(device->preparedBytes[i], 1024); // 256 stereo frames of 16 bits
    }

    // Nothing was queued before the thread started: all buffers go out at once, then each
    // buffer follows as soon as the device hands it back, in the same order.
    constexpr int kBuffers = lake::kOutputBuffers;
    constexpr int kWrites = 2 * kBuffers + 2;
    device->waitForWrites(kBuffers);
    EXPECT_EQ(device->writesSoFar(), kBuffers);
    for (int n = kBuffers; n < kWrites; ++n) {
        device->handBack(n % kBuffers);
        device->waitForWrites(n + 1);
    }
    rotation->stopThread(*device);
    EXPECT_TRUE(device->priorityRaised);

    ASSERT_EQ(device->writeCount, kWrites);
    reference.setSampleRate(48000.0);
    float left[lake::kOutputFrames], right[lake::kOutputFrames];
    std::int16_t pcm[lake::kOutputFrames * 2];
    for (int w = 0; w < kWrites; ++w) {
        EXPECT_EQ(device->writes[w], w % kBuffers) << "write " << w;
        // Each buffer holds the next 256 frames of the engine's output.
        reference.process(left, right, lake::kOutputFrames);
        lake::convertToPcm16(left, right, pcm, lake::kOutputFrames);
        EXPECT_EQ(0, std::memcmp(pcm, device->copies[w], sizeof(pcm))) << "write " << w;
    }
}

// Wine's waveOut moves audio to the output in 10 ms periods and hands a buffer back only
// once it has played, so what is queued must outlast a round of notice, refill and the next
// period: measured there, with 21.3 ms queued (four buffers) one 30 ms hold-up of the audio
// thread left the output inserting silence into every round for good, which moves the
// pitch of a held note by about 3 %. At least 40 ms must be queued at both rates.
TEST(WaveRotation, QueuesAtLeastFortyMillisecondsBeforeItWaits) {
    for (int rate : {48000, 44100}) {
        lake::Engine engine;
        FakeDevice device;
        device.acceptA = rate;
        lake::WaveRotation rotation;
        ASSERT_TRUE(rotation.open(engine, device));
        device.waitForWrites(lake::kOutputBuffers);
        // Every buffer is held now: the thread waits and queues nothing more.
        rotation.stopThread(device);
        const double queuedMs = 1000.0 * device.writeCount * lake::kOutputFrames / rate;
        EXPECT_GE(queuedMs, 40.0) << rate << " Hz: " << device.writeCount << " buffers of " << lake::kOutputFrames
                                  << " frames";
    }
}

TEST(WaveRotation, FallsBackTo44100) {
    lake::Engine engine;
    FakeDevice device;
    device.acceptA = 44100;
    lake::WaveRotation rotation;
    ASSERT_TRUE(rotation.open(engine, device));
    rotation.stopThread(device);
    ASSERT_EQ(device.triedCount, 2);
    EXPECT_EQ(device.triedRates[0], 48000);
    EXPECT_EQ(device.triedRates[1], 44100);
    EXPECT_EQ(rotation.sampleRate, 44100);
    EXPECT_EQ(engine.sampleRate(), 44100.0f);
}

TEST(WaveRotation, FailedOpenStartsNoThread) {
    {
        // Neither rate: nothing is prepared and the engine keeps its rate.
        lake::Engine engine;
        engine.setSampleRate(44100.0);
        FakeDevice device;
        device.acceptA = device.acceptB = 0;
        lake::WaveRotation rotation;
        EXPECT_FALSE(rotation.open(engine, device));
        EXPECT_EQ(device.triedCount, 2);
        EXPECT_EQ(device.prepareCount, 0);
        EXPECT_FALSE(rotation.audioThread.joinable());
        EXPECT_EQ(engine.sampleRate(), 44100.0f);
        rotation.stopThread(device); // as close does after a failed open
    }
    {
        // A buffer that cannot be prepared stops the opening there.
        lake::Engine engine;
        FakeDevice device;
        device.failPrepareAt = 2;
        lake::WaveRotation rotation;
        EXPECT_FALSE(rotation.open(engine, device));
        EXPECT_EQ(device.prepareCount, 3);
        EXPECT_FALSE(rotation.audioThread.joinable());
        EXPECT_EQ(rotation.running.load(), 0);
        EXPECT_EQ(device.writeCount, 0);
    }
}

TEST(WaveRotation, ARefusedBufferEndsTheAudioLoopWithoutAllocating) {
    lake::Engine engine;
    FakeDevice device;
    device.holdBuffers = false; // every buffer comes back at once: only the refusal can end the loop
    device.failWriteAt = lake::kOutputBuffers + 1;
    lake::WaveRotation rotation;
    for (int i = 0; i < lake::kOutputBuffers; ++i)
        device.prepareBuffer(i, rotation.pcm[i], lake::kOutputBufferBytes);
    rotation.running.store(1);
    lake::test::AllocationScope allocations;
    rotation.run(engine, device); // on this thread: returns only because the write failed
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_EQ(device.writeCount, lake::kOutputBuffers + 2);
    for (int w = 0; w < lake::kOutputBuffers + 2; ++w)
        EXPECT_EQ(device.writes[w], w % lake::kOutputBuffers) << "write " << w;
    EXPECT_EQ(device.waits, 0);
}

TEST(WaveRotation, StopIsBoundedWhenTheEventNeverComes) {
    lake::Engine engine;
    FakeDevice device;
    device.wakeWorks = false; // as if the device never signalled
    lake::WaveRotation rotation;
    ASSERT_TRUE(rotation.open(engine, device));
    device.waitForWrites(lake::kOutputBuffers);
    // All buffers are held: the thread waits, 50 ms at a time, and notices the stop at the
    // end of its current wait. The stop comes once it is waiting.
    device.waitForWaits(1);
    rotation.stopThread(device);
    EXPECT_FALSE(rotation.audioThread.joinable());
    EXPECT_EQ(device.writeCount, lake::kOutputBuffers);
    EXPECT_GE(device.waits, 1);
    EXPECT_EQ(device.lastWait, 50u);
}

} // namespace
