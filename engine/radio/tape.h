// Sound sources of the Paper Radio: the tape record with its analysis, the six built-in
// tapes, and the exchange that hands a custom tape to the audio thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/params.h"

namespace lake {

inline constexpr int kTapeRate = 48000;
inline constexpr int kTapeMinSamples = 480;     // 10 ms
inline constexpr int kTapeMaxSamples = 384000;  // 8 s
inline constexpr int kBuiltinTapeSamples = 144000; // 3 s
inline constexpr int kBuiltinTapeCount = 6;
inline constexpr int kTapeLevels = 6;
inline constexpr int kTapeBands = 4;
inline constexpr int kTapeFrames = 32;
inline constexpr int kTapeTableSize = 1024; // entries per cycle; entry 1024 repeats entry 0
inline constexpr int kTapeHarmonics = 40;
inline constexpr int kTapeWindow = 2304;   // 48 ms analysis window

// A mono 48 kHz sample with the analysis the radio voice plays from it. Filled and
// prepared on one thread, read-only once handed over.
struct Tape {
    Tape() = default;
    Tape(const Tape&) = delete;
    Tape& operator=(const Tape&) = delete;

    std::int32_t kind = 0;  // 0..3: the radio's playback constants
    bool custom = false;    // imported or restored audio
    std::string name;       // display name of a custom tape
    std::vector<float> levels[kTapeLevels]; // level c at 48000 / 2^(c+1) Hz; custom only
    float basePitch = 220.0f; // Hz at the sample's own rate
    float gain = 1.0f;        // normalisation already multiplied into samples
    std::vector<float> samples;
    float wavetables[kTapeBands][kTapeFrames][kTapeTableSize + 1]{};
    float sineTable[kTapeTableSize + 1]{};

    // Builds levels (custom only), sineTable and wavetables from kind, custom, basePitch
    // and samples. A reader restoring a tape checks first that basePitch is finite and
    // positive and that the sample count lies in 480..384,000. [ui thread] or
    // [loader thread]; allocates a work area.
    void prepare();

    // Conditions mono 48 kHz audio into this tape (DC, fades, normalisation, pitch) and
    // prepares it. False, with the tape unchanged, when the audio is unusable; decoded
    // may have been altered then. The name is left to the caller. [loader thread]
    bool importSamples(std::vector<float>&& decoded);
};

// The built-in tapes (lake::RadioSource 0..5), synthesised and prepared once per process
// on first use (thread-safe; the engine's constructor calls it) and destroyed at process
// exit. Returns the first of six.
const Tape* builtinTapes();

// One-time construction and its undoing; builtinTapes() runs them.
void buildBuiltinTapes();
void destroyBuiltinTapes();
// Synthesises built-in tape source (0..5) into a fresh tape and prepares it.
void makeBuiltinTape(Tape& tape, int source);

// The three-slot exchange of the custom tape. The UI side writes slots[uiSlot] under
// the mutex; the audio side owns slots[audioSlot]; sharedSlot is the third slot's index,
// plus 4 while it holds a tape the audio side has not taken.
struct TapeExchange {
    std::shared_ptr<Tape> slots[3];
    std::shared_ptr<Tape> currentTape; // the UI side's copy; what getTape returns
    std::mutex mutex;                  // UI side only
    std::int32_t uiSlot = 0;
    std::int32_t audioSlot = 2;
    std::atomic<std::int32_t> sharedSlot{1};

    // [ui thread] Publishes tape; the tape the UI slot held before is released here.
    void publish(std::shared_ptr<Tape> tape);

    // [audio thread] Whether a tape was published and not taken yet.
    bool fresh() const { return (sharedSlot.load() & 4) != 0; }
    // [audio thread] The custom tape the audio side plays (may be none).
    const Tape* audioTape() const { return slots[audioSlot].get(); }
    // [audio thread] Takes the published slot and gives the old one back; never frees.
    void take() { audioSlot = sharedSlot.exchange(audioSlot) & 3; }
};

struct RadioState {
    const Tape* builtins = nullptr; // the six built-in tapes
    const Tape* tickTape = nullptr; // the radio tape of the current control tick
    double pathOrigin = 0.0;        // beats
    float pathLength = 0.0f;

    void reset() {
        tickTape = nullptr;
        pathOrigin = 0.0;
        pathLength = 0.0f;
    }
};

// The radio tape of a control tick: none unless Radio on and Radio blend > 0; source 6
// is the audio side's custom tape (may be none), 0..5 the built-in tapes. [audio thread]
const Tape* chooseRadioTape(const Params& p, const TapeExchange& exchange, const Tape* builtins);

struct EngineCore;
// Block start: when a new custom tape was handed over, every radio that still plays the
// old one lets go of it, the tick's radio tape becomes none, the audio side takes the new
// slot and the block begins with a control tick. True when that happened. [audio thread]
bool takeHandedOverTape(EngineCore& core);

} // namespace lake
