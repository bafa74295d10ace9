// KESP.exe: builds the engine, the window, the audio output and the MIDI inputs in a fixed
// order, runs the message loop until the window closes, and tears down in an order that
// saves the state while the engine is still alive. Reads no command line.
#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "standalone/audio_output.h"
#include "standalone/client_size.h"
#include "standalone/standalone_state.h"
#include "surface/win_surface.h"

#ifdef LAKE_TEST_HOOKS
#include <cstdio>
#include <cwchar>

#include "engine/radio/tape.h"
#endif

namespace {

constexpr wchar_t kStateKey[] = L"Software\\KESP\\Standalone";
// The largest saved value: 5592 bytes of header and parameters plus 384000 samples.
constexpr DWORD kStateBufferBytes = static_cast<DWORD>(lake::kStandaloneStateMaxBytes);

// Restores State11, else the older State10; any registry error leaves the defaults.
void restoreState(lake::Engine& engine, std::vector<std::uint8_t>& buffer) {
    DWORD size = kStateBufferBytes;
    if (RegGetValueW(HKEY_CURRENT_USER, kStateKey, L"State11", RRF_RT_REG_BINARY, nullptr, buffer.data(), &size) ==
            ERROR_SUCCESS &&
        lake::loadStandaloneState(engine, buffer.data(), size))
        return;
    size = kStateBufferBytes;
    if (RegGetValueW(HKEY_CURRENT_USER, kStateKey, L"State10", RRF_RT_REG_BINARY, nullptr, buffer.data(), &size) ==
        ERROR_SUCCESS)
        lake::loadStandaloneState(engine, buffer.data(), size);
}

void writeState(const std::vector<std::uint8_t>& blob) {
    if (blob.empty())
        return;
    // A registry error only means the next run starts from the defaults.
    RegSetKeyValueW(HKEY_CURRENT_USER, kStateKey, L"State11", REG_BINARY, blob.data(), static_cast<DWORD>(blob.size()));
}

#ifdef LAKE_TEST_HOOKS
// Test builds only: KESP_TEST_NOTE=<0..127> holds that note from the start, so a capture of
// the output has something to hear.
void applyTestHooks(lake::Engine& engine) {
    wchar_t text[16] = {};
    const DWORD n = GetEnvironmentVariableW(L"KESP_TEST_NOTE", text, 16);
    if (n == 0 || n >= 16)
        return;
    const long note = std::wcstol(text, nullptr, 10);
    if (note >= 0 && note <= 127)
        engine.postEvent(lake::NoteEvent{static_cast<std::int32_t>(note), 1, 0.9f, 0});
}

// Test builds only: KESP_TEST_REPORT=<file> receives every parameter as the program held
// them when it ended.
void writeTestReport(const lake::WinSurface& surface) {
    wchar_t path[1024] = {};
    const DWORD n = GetEnvironmentVariableW(L"KESP_TEST_REPORT", path, 1024);
    if (n == 0 || n >= 1024)
        return;
    if (FILE* f = _wfopen(path, L"w")) {
        for (int i = 0; i < lake::kParamCount; ++i)
            std::fprintf(f, i == 0 ? "params=%.9g" : " %.9g",
                         static_cast<double>(lake::loadShared(surface.engine->params, i)));
        std::fprintf(f, "\n");
        std::fclose(f);
    }
}
#endif

#ifdef LAKE_TEST_HOOKS
// Test builds only: KESP_TEST_IMPORT_REPORT=<file> receives, once an import has finished,
// its message and the custom tape the engine then holds. A thread timer checks, so the
// report comes while the program runs, from the message loop or a modal dialog's.
lake::WinSurface* reportedSurface = nullptr;
lake::Engine* reportedEngine = nullptr;

void CALLBACK reportImport(HWND, UINT, UINT_PTR timer, DWORD) {
    if (reportedSurface == nullptr || reportedSurface->lastLoadMessage.empty())
        return;
    KillTimer(nullptr, timer);
    wchar_t path[1024] = {};
    const DWORD n = GetEnvironmentVariableW(L"KESP_TEST_IMPORT_REPORT", path, 1024);
    if (n == 0 || n >= 1024)
        return;
    const std::shared_ptr<lake::Tape> tape = reportedEngine->getTape();
    if (FILE* f = _wfopen(path, L"w")) {
        std::fprintf(f, "status=%s\ntape=%s\nsamples=%d\nradioOn=%g\nsource=%g\n",
                     reportedSurface->lastLoadMessage.c_str(), tape ? tape->name.c_str() : "",
                     tape ? static_cast<int>(tape->samples.size()) : 0,
                     static_cast<double>(reportedEngine->params[lake::ParamId::RadioOn]),
                     static_cast<double>(reportedEngine->params[lake::ParamId::RadioSource]));
        std::fclose(f);
    }
}

void watchImports(lake::WinSurface& surface, lake::Engine& engine) {
    reportedSurface = &surface;
    reportedEngine = &engine;
    SetTimer(nullptr, 0, 50, reportImport);
}
#endif

int runProgram(lake::Engine& engine) {
    std::vector<std::uint8_t> readBuffer(kStateBufferBytes);
    restoreState(engine, readBuffer);

    std::vector<std::uint8_t> blob; // declared before the surface: freed after it is destroyed
    lake::WinSurface surface;
    const lake::ClientSize size = lake::standaloneClientSize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    if (!surface.create(&engine, nullptr, nullptr, size.width, size.height))
        return 1;

    lake::AudioOutput audio;
    if (!audio.open(engine))
        surface.ui.noAudio = 1;
#ifdef LAKE_TEST_HOOKS
    applyTestHooks(engine);
    watchImports(surface, engine);
#endif

    // MIDI arrives as window messages; a device that fails to open is skipped.
    std::vector<HMIDIIN> midiInputs;
    for (UINT id = 0; id < midiInGetNumDevs(); ++id) {
        HMIDIIN handle = nullptr;
        if (midiInOpen(&handle, id, reinterpret_cast<DWORD_PTR>(surface.hwnd), 0, CALLBACK_WINDOW) != MMSYSERR_NOERROR)
            continue;
        midiInStart(handle);
        midiInputs.push_back(handle);
    }

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    for (HMIDIIN handle : midiInputs) {
        midiInStop(handle);
        midiInReset(handle);
        midiInClose(handle);
    }
    // Saved while the audio thread still runs: saving only reads the block and takes the
    // tape under the engine's tape lock.
    blob = lake::saveStandaloneState(engine);
    std::vector<std::uint8_t>().swap(readBuffer);
    writeState(blob);
    audio.close();
#ifdef LAKE_TEST_HOOKS
    reportedSurface = nullptr;
    writeTestReport(surface);
#endif
    return 0; // on the way out the surface is destroyed, then the blob freed, before the engine
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Fails on systems without per-monitor awareness (and under Wine); the window then only
    // scales less sharply.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const std::unique_ptr<lake::Engine> engine = std::make_unique<lake::Engine>();
    return runProgram(*engine);
}
