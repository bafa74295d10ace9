// The audio thread of the standalone program and its eight output buffers in rotation,
// written against a small device interface: waveOut in the program, a fake in tests.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace lake {

class Engine;

// 2048 frames queued, 42.7 ms at 48000 Hz. Wine's waveOut hands a buffer back only once it
// has played and moves audio on in 10 ms periods; with four buffers (21.3 ms) one hold-up
// of the audio thread left it padding every round with silence for good, which the ear
// hears as a held note off pitch by a few percent.
inline constexpr int kOutputBuffers = 8;
inline constexpr int kOutputFrames = 256;     // per buffer: 5.3 ms at 48000 Hz
inline constexpr int kOutputBufferBytes = kOutputFrames * 2 * 2; // stereo 16-bit
// A wait for a buffer is bounded, so a stop is seen within 50 ms even without a wake.
inline constexpr unsigned kBufferWaitMs = 50;

// The output device as the rotation sees it.
class WaveDevice {
public:
    // Opens stereo 16-bit output at the rate; false when the device refuses it. [ui thread]
    virtual bool openDevice(int sampleRate) = 0;
    // Registers buffer index (kOutputBufferBytes at pcm) with the device. [ui thread]
    virtual bool prepareBuffer(int index, std::int16_t* pcm, int bytes) = 0;
    // Wakes a thread waiting in waitForBuffer at once. [ui thread]
    virtual void wake() = 0;
    virtual void raiseThreadPriority() = 0;    // [audio thread]
    virtual bool bufferQueued(int index) = 0;  // [audio thread] still held by the device
    virtual void waitForBuffer(unsigned milliseconds) = 0; // [audio thread] until one returns
    virtual bool queueBuffer(int index) = 0;   // [audio thread] false ends the thread

protected:
    ~WaveDevice() = default;
};

class WaveRotation {
public:
    WaveRotation() = default;
    WaveRotation(const WaveRotation&) = delete;
    WaveRotation& operator=(const WaveRotation&) = delete;
    ~WaveRotation();

    // Opens the device at 48000 Hz, else 44100 Hz, sets the engine to that rate, prepares
    // the buffers and starts the audio thread. False on any failure, a thread that
    // cannot start included; what was opened stays for the device's own release. [ui thread]
    bool open(Engine& engine, WaveDevice& device);
    // Stops and joins the audio thread; harmless when none runs. [ui thread]
    void stopThread(WaveDevice& device);
    // The audio thread's body: renders each buffer the device has handed back and queues it,
    // until running is 0 or the device refuses a buffer. [audio thread]
    void run(Engine& engine, WaveDevice& device);

    std::int16_t pcm[kOutputBuffers][kOutputFrames * 2] = {};
    std::thread audioThread;
    std::atomic<std::uint8_t> running{0};
    int sampleRate = 0; // the rate that opened; 0 before
};

} // namespace lake
