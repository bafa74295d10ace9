// lake::AudioOutput: the standalone program's waveOut output. Stereo 16-bit at 48000 Hz (or
// 44100 Hz when the device refuses 48000), an auto-reset event the device signals when it
// hands a buffer back, and the audio thread of lake::WaveRotation that renders and queues
// the eight buffers. Windows only.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include "standalone/wave_rotation.h"

namespace lake {

class Engine;

class AudioOutput final : private WaveDevice {
public:
    AudioOutput() = default;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;
    ~AudioOutput() { close(); }

    // False when no output could be opened (or its thread started): the program runs silent.
    // [ui thread]
    bool open(Engine& engine);
    // Joins the audio thread, then resets, unprepares and closes the device and closes the
    // event; releases whatever a failed or partial open left. Safe to call again. [ui thread]
    void close();

    HWAVEOUT device = nullptr;
    HANDLE event = nullptr;
    WAVEHDR headers[kOutputBuffers] = {};
    WaveRotation rotation; // the buffers, the audio thread and its running flag

private:
    bool openDevice(int sampleRate) override;
    bool prepareBuffer(int index, std::int16_t* pcm, int bytes) override;
    void wake() override;
    void raiseThreadPriority() override;
    bool bufferQueued(int index) override;
    void waitForBuffer(unsigned milliseconds) override;
    bool queueBuffer(int index) override;
};

} // namespace lake
