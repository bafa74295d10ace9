#include "standalone/wave_rotation.h"

#include <exception>

#include "engine/engine.h"
#include "standalone/pcm16.h"

namespace lake {

WaveRotation::~WaveRotation() {
    // A thread still joinable here would terminate the program; open's owner always stops
    // it first, so this only guards a forgotten stop without a device to wake.
    running.exchange(0);
    if (audioThread.joinable())
        audioThread.join();
}

// [ui thread]
bool WaveRotation::open(Engine& engine, WaveDevice& device) {
    static constexpr int kRates[] = {48000, 44100};
    sampleRate = 0;
    for (int rate : kRates)
        if (device.openDevice(rate)) {
            sampleRate = rate;
            break;
        }
    if (sampleRate == 0)
        return false;
    engine.setSampleRate(static_cast<double>(sampleRate));
    for (int i = 0; i < kOutputBuffers; ++i)
        if (!device.prepareBuffer(i, pcm[i], kOutputBufferBytes))
            return false;
    running.exchange(1);
    try {
        audioThread = std::thread([this, &engine, &device] { run(engine, device); });
    } catch (const std::exception&) {
        // No thread: the program runs silent instead of ending.
        running.exchange(0);
        return false;
    }
    return true;
}

// [ui thread]
void WaveRotation::stopThread(WaveDevice& device) {
    running.exchange(0);
    device.wake();
    if (audioThread.joinable())
        audioThread.join();
}

// [audio thread]
void WaveRotation::run(Engine& engine, WaveDevice& device) {
    device.raiseThreadPriority();
    float left[kOutputFrames];
    float right[kOutputFrames];
    // Nothing is queued at the start, so the first passes fill every buffer at once.
    int i = 0;
    while (running.load() == 1) {
        if (device.bufferQueued(i)) {
            device.waitForBuffer(kBufferWaitMs);
            continue;
        }
        engine.process(left, right, kOutputFrames);
        convertToPcm16(left, right, pcm[i], kOutputFrames);
        if (!device.queueBuffer(i))
            return;
        i = (i + 1) % kOutputBuffers;
    }
}

} // namespace lake
