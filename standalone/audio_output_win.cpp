#include "standalone/audio_output.h"

#include <atomic>

#ifdef LAKE_TEST_HOOKS
#include <cwchar>

namespace {
// Test builds only: KESP_TEST_STALL_MS=<ms> holds the audio thread once, after two seconds
// of output, as a busy machine may, so a test can see whether the output recovers.
long stallMs = 0;
long writesBeforeStall = 375;
} // namespace
#endif

namespace lake {

// [ui thread]
bool AudioOutput::open(Engine& engine) {
#ifdef LAKE_TEST_HOOKS
    wchar_t text[16] = {};
    const DWORD n = GetEnvironmentVariableW(L"KESP_TEST_STALL_MS", text, 16);
    if (n > 0 && n < 16) {
        const long ms = std::wcstol(text, nullptr, 10);
        stallMs = ms < 0 ? 0 : (ms > 1000 ? 1000 : ms);
    }
#endif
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
#ifdef LAKE_TEST_HOOKS
    if (stallMs > 0 && writesBeforeStall > 0 && --writesBeforeStall == 0)
        Sleep(static_cast<DWORD>(stallMs));
#endif
    return waveOutWrite(device, &headers[index], sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
}

} // namespace lake
