#include "standalone/audio_output.h"

#include <atomic>

namespace lake {

// [ui thread]
bool AudioOutput::open(Engine& engine) {
    event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (event == nullptr)
        return false;
    return rotation.open(engine, *this);
}

// [ui thread]
void AudioOutput::close() {
    // The thread goes first: it must not queue a buffer into a device being reset.
    rotation.stopThread(*this);
    if (device != nullptr) {
        waveOutReset(device);
        for (WAVEHDR& h : headers)
            waveOutUnprepareHeader(device, &h, sizeof(WAVEHDR)); // no effect on one never prepared
        waveOutClose(device);
        device = nullptr;
    }
    if (event != nullptr) {
        CloseHandle(event);
        event = nullptr;
    }
}

bool AudioOutput::openDevice(int sampleRate) {
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = static_cast<DWORD>(sampleRate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = static_cast<DWORD>(sampleRate) * 4;
    format.cbSize = 0;
    HWAVEOUT opened = nullptr;
    if (waveOutOpen(&opened, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(event), 0, CALLBACK_EVENT) !=
        MMSYSERR_NOERROR)
        return false;
    device = opened;
    return true;
}

bool AudioOutput::prepareBuffer(int index, std::int16_t* pcm, int bytes) {
    WAVEHDR& h = headers[index];
    h = WAVEHDR{};
    h.lpData = reinterpret_cast<LPSTR>(pcm);
    h.dwBufferLength = static_cast<DWORD>(bytes);
    return waveOutPrepareHeader(device, &h, sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
}

void AudioOutput::wake() {
    if (event != nullptr)
        SetEvent(event);
}

// [audio thread]
void AudioOutput::raiseThreadPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL); }

// [audio thread] The device clears the in-queue flag from its own context.
bool AudioOutput::bufferQueued(int index) {
    return (std::atomic_ref<DWORD>(headers[index].dwFlags).load(std::memory_order_acquire) & WHDR_INQUEUE) != 0;
}

// [audio thread]
void AudioOutput::waitForBuffer(unsigned milliseconds) { WaitForSingleObject(event, milliseconds); }

// [audio thread]
bool AudioOutput::queueBuffer(int index) {
    return waveOutWrite(device, &headers[index], sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
}

} // namespace lake
