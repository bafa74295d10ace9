// One of the sixteen voices, and what the note layer keeps beside them: the held notes
// with their chord, the glide memory of the mono and path voices, and the counters.
#pragma once

#include <cstdint>

#include "engine/params.h"
#include "engine/voice/held_notes.h"
#include "engine/radio/radio_voice.h"
#include "engine/snapshot.h"
#include "engine/water/water_layers.h"

namespace lake {

inline constexpr int kPartialCount = 20;
inline constexpr int kHaasRingSize = 512;
inline constexpr int kChorusRingSize = 4096;
inline constexpr int kObjectKinds = 5; // indexed by lake::ObjectKind

// Reserved voice ids; every other id comes from the host, MIDI or the computer keys.
struct VoiceId {
    enum : std::int32_t {
        MonoVoice = -1000000,      // the one voice of Legato and Glide
        PointerVoice = -999999,    // pressing on the water
        MainPathVoice = -999998,   // notes of the main path
        FirstTargetPathVoice = -999997, // own path of target 1; target t is -999998 + t
        LastTargetPathVoice = -999988,  // own path of target 10
    };
};
inline constexpr std::int32_t targetPathVoiceId(int target) { return VoiceId::MainPathVoice + target; }
// The pointer voice or a path voice.
inline constexpr bool isPointerOrPathVoice(std::int32_t id) {
    return id >= VoiceId::PointerVoice && id <= VoiceId::LastTargetPathVoice;
}
// The main path's voice or an own path's voice.
inline constexpr bool isPathVoice(std::int32_t id) {
    return id >= VoiceId::MainPathVoice && id <= VoiceId::LastTargetPathVoice;
}
// The mono voice, the pointer voice or a path voice: never matched by note number.
inline constexpr bool isReservedVoice(std::int32_t id) {
    return id >= VoiceId::MonoVoice && id <= VoiceId::LastTargetPathVoice;
}

// Where a gliding voice starts; frequency 0 means no glide.
struct GlideStart {
    float frequency = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
};

// One oscillator of the additive bank: a rotating phasor with a gain ramp and a pan.
struct Partial {
    float re, im;   // phasor
    float cos, sin; // rotation per sample
    float gain, gainStep;
    float pan;      // -0.91..0.91
};

// The partial bank between two ticks, rendered in groups of eight samples counted from the
// tick: sample i of a group is the group's base phasor times rotation^(i + 1), and its gain
// the tick's start gain plus (samples since the tick) x step, so no sample waits on the one
// before and a group comes out the same however a block cuts it. A group cut by a block's
// end is kept, so the next block takes the rest of it without computing it again. Set up
// each tick; while stale, the partials' re, im and gain are those of the tick, and
// settlePartialBank brings them to where the run stands.
inline constexpr int kRunLanes = 24; // partials padded to three groups of eight
// On a cache line: the AVX2 kernel reads the power rows 32 bytes at a time, and a row split
// across two lines costs a second load.
struct alignas(64) PartialRun {
    float powRe[kPartialCount][8], powIm[kPartialCount][8]; // rotation^1 .. rotation^8
    float stepRe[kRunLanes], stepIm[kRunLanes];             // rotation^8; 1, 0 in the spare lanes
    float baseRe[kRunLanes], baseIm[kRunLanes];             // phasor before the current group
    float gainBase[kPartialCount];                          // gain at the tick
    float groupMid[8], groupSide[8]; // the current group's output, while a block has cut it
    std::int32_t offset; // samples rendered since the tick
    std::uint8_t live;   // a tick has set the bank up since the voice's rest
    std::uint8_t stale;  // samples rendered since the partials were last settled
};

struct Voice {
    Voice() { init(); }
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // Back to the rest state: free, silent, every ring cleared.
    void init();

    // Glide (set by the note start, stepped by the control tick).
    float glideLogDelta;  // octaves from the start pitch to the target pitch
    float glideElapsed;   // seconds
    float glideTime;      // seconds; not above 0 means no glide
    float glideLogStart;  // log2 of the start frequency
    PointXY glideFrom, glideTo;
    float velocityTarget; // what the velocity eases to while gliding
    PointXY wakeFrom;     // where the water tick last drew the wake
    std::uint8_t moving;  // moving along a glide
    std::int32_t sourceId; // mono and path voices: the id of the note they play; else -1
    std::uint8_t gliding; // retargeted without a new attack
    std::uint8_t active;
    std::uint8_t gate;       // the note is held
    std::uint8_t heldByHold; // released while Hold was on
    std::int32_t note;       // -1 when free
    std::int32_t id;
    std::int32_t channel;
    float pressureSmoothed, pressure;
    float pressureFloor; // lowest smoothed pressure since the last pressure ring
    PointXY position;    // lake position
    float velocity;
    float age;           // seconds since the start
    float attack;        // attack progress 0..1
    float level;         // release multiplier, 1 until released
    float decay;         // body decay envelope
    float driftDepth;
    float frequency;     // Hz, before bend and modulation
    float outLeft, outRight; // the last output samples
    float phase;         // offset of the slow modulations
    float wakePhase;
    float bass, glass, core, pulse; // smoothed object amounts
    float brightness;
    float pan;           // positive = right
    float waterMotion;
    float dotInfluence;
    PointXY dotPosition;
    float pullDepth;
    float kindPan[kObjectKinds];
    PointXY swirl;
    std::int32_t dropsLeft;
    float nextDrop;      // age at which the next drop spawns
    Partial partials[kPartialCount];
    float haasLeft[kHaasRingSize];
    float haasRight[kHaasRingSize];
    float shadowLeft, shadowRight;
    float haasDelay, haasStep; // samples; positive delays the left side
    float shadowCoefLeft, shadowCoefRight;
    // The cut-offs (left, right) and rate the head shadow's coefficients were last made
    // from, and what they made: a tick that finds both unchanged keeps the coefficients.
    float shadowMadeFrom[3] = {-1.0f, -1.0f, 0.0f};
    float shadowMade[2] = {0.0f, 0.0f};
    std::int32_t haasWrite;
    WaterLayers layers;
    float kindActivity[kObjectKinds];
    float kindY[kObjectKinds];
    float dampMix, dampCoef;
    float dampState[2]; // mid, side
    float chorus;
    float chorusDelay[2], chorusStep[2];
    float chorusRing[kChorusRingSize];
    std::uint32_t chorusWrite; // samples written since rest; the ring index is this mod 4096
    RadioVoice radio;
    // The harmonics' comb and the bits of the angle it was made from: a held note's angle
    // stays put, so a tick that finds the same bits keeps the comb (0: none made since rest).
    std::uint32_t combAngleBits;
    std::uint8_t combMade;
    float comb[12];
    PartialRun run;
};

// Pitch and place of a mono or path voice's last note, for the next glide.
struct GlideMemory {
    float frequency; // 0: nothing to glide from
    float x, y;
};

inline constexpr int kGlideMemoryCount = 12;

// The glide-memory record of a mono or path voice id (0 main path, 1..10 own paths of
// targets 1..10, 11 mono voice); -1 for any other id.
inline int glideMemoryIndex(std::int32_t id) {
    if (id == VoiceId::MonoVoice)
        return 11;
    if (isPathVoice(id))
        return id - VoiceId::MainPathVoice;
    return -1;
}

struct VoiceBookkeeping {
    std::uint32_t voiceStarts = 0;   // since the last reset; wraps
    float startVelocityPeak = 0.0f;  // largest velocity started since the last water tick
    std::int32_t currentVoiceMode = 0;
    std::uint8_t keysPathRunning = 0;
    HeldNotes heldNotes;
    GlideMemory glideMemory[kGlideMemoryCount]{};

    // The held notes and every glide memory forgotten (a reset).
    void clearHeldNotes();
    // Forgets the last note of a mono or path voice, so no glide starts from it.
    void clearGlideMemory(std::int32_t id);
};

// The note the pointer plays at Water X: D minor pentatonic from 38 (left) to 86 (right).
inline int pointerNote(float waterX) {
    constexpr int kDegrees[5] = {0, 3, 5, 7, 10};
    float x = waterX > 0.0f ? (waterX < 1.0f ? waterX : 1.0f) : 0.0f;
    int m = static_cast<int>(21.0f * x);
    if (m > 20)
        m = 20;
    return 38 + 12 * (m / 5) + kDegrees[m % 5];
}

// The voice mode of a parameter set: 0 Poly, 1 Legato, 2 Glide.
inline int voiceModeValue(const Params& p) {
    return decodeList(p[ParamId::VoiceMode], 2);
}

} // namespace lake
