// The per-voice part of the control tick: Hold and release, glide, the pointer voice,
// the objects' influence, water motion, brightness, drift, pitch, envelopes and pan, and
// from them the targets of the voice's sound generators. Once per control tick of
// controlInterval samples for every active voice, in slot order. [audio thread]
#pragma once

#include <cstdint>

#include "engine/params.h"
#include "engine/snapshot.h"

namespace lake {

struct EngineCore;
struct Tape;
struct Voice;

// One object slot as the voices of this tick see it.
struct TickObject {
    std::int32_t kind; // lake::ObjectKind, never Empty
    float x, y;        // lake position
    float strength;
    float activity;    // of the water at the object
    float swirlX, swirlY; // PULSE: cos and sin of the slot's beat phase
};

// Terms of the partial bank's setup that depend on nothing but the voice's age and Spray:
// the voices of a chord, started in the same tick, have the same age and share them. The
// first voice of an age fills them; a voice of another age works them out again.
struct AgeTerms {
    std::uint32_t ageBits = 0, sprayBits = 0; // the inputs, bit for bit
    bool valid = false;
    alignas(16) float early[12]; // exp(-(3 + 0.54 j) age) for harmonic j in lane j (lane 0 unused)
    double stepS, stepC;         // sin and cos of (0.87 + 0.19 age), the shimmer's phase step
    float rise;                  // 1 - exp(-(1.9 + 3 Spray) age)
};

// What every voice of one control tick shares.
struct TickContext {
    const Params* block; // the block copy (the pointer itself)
    const Params* work;  // the working copy (objects where their paths put them)
    float dt;            // tickSeconds
    std::int32_t interval;
    float sampleRate;
    float bend;          // 2^((Pitch Bend - 0.5) / 3)
    std::int32_t objectCount;
    TickObject objects[8];
    float pointerHeight; // signed water height under the pointer
    bool dotMoved;       // a path moves a dot this tick
    PointXY dot;         // where that dot is
    bool panFollowsPointer; // the main path drives the pointer dot, or the dot's own path runs
    std::int32_t water;  // lake::Water of the working copy
    const Tape* radioTape; // the radio tape of the tick, or none
    double songPosition;
    mutable AgeTerms ageTerms; // filled by the voices as they go
    // The last body decay worked out in this tick and its exponent, bit for bit: voices of
    // one age and the same CORE amount have the same.
    mutable std::uint32_t decayExponentBits;
    mutable float decayValue;
    mutable bool decayKnown;
};

// Values of one voice in one tick that the synthesis, the radio and the drops use.
struct VoiceTickValues {
    float a;             // smoothing weight of this tick
    float total[5];      // influence sums by lake::ObjectKind
    float meanPan, meanDepth, pull;
    float hV, hP;        // water heights at the voice and at the pointer
    float s1, s2;        // the two slow modulation sines
    float f;             // sounding frequency, Hz
    float attackTime;    // seconds
    float amp;           // amplitude
    float env;           // body envelope
    float dotTone;
    bool pathVoice;
};

// Fills the per-tick context from the core and the two parameter copies.
void prepareTick(TickContext& c, const EngineCore& core, const Params& block, const Params& work);

// Runs the voice steps for one active voice; a voice whose release has faded out returns
// to rest here and the remaining steps are skipped.
void tickVoice(EngineCore& core, Voice& v, const TickContext& c);

// Steps of other units inside a voice's tick: the drop spawn (drops_spawn.cpp) and the
// Paper Radio's configuration (beside the block loop, engine_render.cpp).
void tickVoiceDrops(EngineCore& core, Voice& v, const VoiceTickValues& t, const TickContext& c);
void tickVoiceRadio(EngineCore& core, Voice& v, const VoiceTickValues& t, const TickContext& c);

} // namespace lake
