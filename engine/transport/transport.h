// Musical time: the song position in beats, the host's transport, the tempo in use, the
// clocks of the paths, their note sequencers and the PULSE beat phases. Everything here
// runs on the audio thread.
#pragma once

#include <cstdint>

#include "engine/params.h"
#include "engine/snapshot.h"

namespace lake {

inline constexpr int kPentatonic[5] = {0, 3, 5, 7, 10};
// Swirl periods in beats of Object Pulse choices "1/1" .. "1/16".
inline constexpr double kPulseBeats[7] = {4.0, 2.0, 1.0, 0.75, 0.5, 1.0 / 3.0, 0.25};
// A host position this far from our own is no jump (rounding of the host's clock).
inline constexpr double kJumpTolerance = 1.0 / 64.0;

// One path that can play notes: the main path (a float length) or an own path of a
// target (whole beats). The fields keep what the path did at the previous control tick.
template <typename Length>
struct BasicPathSequencer {
    std::int32_t mode = 0;        // lake::PathMode it ran in; 0 while it does not run
    std::int32_t phraseStamp = 0; // HeldNotes::phraseCounter as last seen
    float x = 0.0f, y = 0.0f;     // position on the path, lake coordinates
    std::uint8_t moving = 0;      // runs and moves its target (own paths)
    std::int32_t step = -1;       // step 0..7 of the sounding note, -1 none
    std::int32_t note = -1;       // MIDI note sounding, -1 none
    double origin = 0.0;          // beats: where the current cycle count started
    Length length = 0;            // cycle length in beats; 0 = not running
    float gateSeconds = -1.0f;    // since the note started; -1 = gate closed
};
using PathSequencer = BasicPathSequencer<std::int32_t>;
using MainPathSequencer = BasicPathSequencer<float>;

// The candle's own path (the radio path keeps the same state in lake::RadioState).
struct PathClock {
    double origin = 0.0;     // beats
    std::int32_t length = 0; // beats; 0 = not running
    PointXY position{0.0f, 0.0f};
};

// The host's own timeline as the previous processing calls showed it, so that a jump can
// be told from a steady run also when the host's tempo is not one we use (outside
// 30..360 BPM, or none): then our clock runs at the Tempo value between blocks and no
// longer predicts where the host will be. [audio thread]
struct HostTimeline {
    double position = 0.0;    // beats: the host's position at the previous usable call
    double samples = 0.0;     // rendered since that call
    double tempo = 0.0;       // the tempo the host reported then, when finite and above 0
    double measuredRate = 0.0; // beats per sample between the two calls before, when known
    std::uint8_t rateKnown = 0;

    // The host's advance in beats per sample, when known: from the tempo it reported, else
    // from its own previous advance.
    bool rate(double sampleRate, double& beatsPerSample) const;
    // Where the host's timeline should stand now, when its advance is known.
    bool predict(double sampleRate, double& expected) const;
    // Takes a usable host position; jumped drops the measured advance, which then spanned
    // the jump.
    void take(double ppq, double reportedTempo, bool continues, bool jumped);
};

struct Transport {
    double songPosition = 0.0; // beats
    double hostTempo = 0.0;    // BPM; 0 = the host supplies none
    float bpm = 100.0f;        // the tempo of this control tick
    std::uint8_t transportRunning = 1; // only a host's transport stops it
    std::uint8_t positionValid = 0;    // paths are locked to the host's timeline
    std::uint8_t loopPreview = 0;      // Loop paths play while the transport is stopped
    PathClock fxPath;
    PointXY radioPathPosition{0.0f, 0.0f};
    MainPathSequencer mainPath;
    float mainPhase = 0.0f;
    std::int32_t mainTarget = 0; // lake::PathTarget driven this tick; 0 none running
    PathSequencer objectPaths[kPathBlocks]; // own paths of targets 1..10
    float pulsePhases[kObjectSlots] = {};
    std::uint8_t pathDotMoved = 0;
    PointXY pathDotPosition{0.0f, 0.0f};
    HostTimeline host;

    // Everything back to rest except the host's tempo, play state and timeline and the BPM.
    void reset();
    // The loop-preview request word taken at the start of a block: > 0 starts the preview
    // while no host transport plays, < 0 stops it, 0 changes nothing. [audio thread]
    void takeLoopPreviewRequest(std::int32_t request);
    // The song position after `samples` more samples at this tick's BPM; while we follow a
    // host's position without using its tempo, at the host's own advance, so that our
    // clock does not run ahead of the host's timeline within a block and back at the next.
    // [audio thread]
    void advance(int samples, float sampleRate) {
        const double sr = static_cast<double>(sampleRate);
        double rate = 0.0;
        if (positionValid == 0 || hostTempo > 0.0 || !host.rate(sr, rate))
            rate = static_cast<double>(bpm) / (60.0 * sr);
        songPosition += rate * static_cast<double>(samples);
        host.samples += static_cast<double>(samples);
    }
};

// frac(position / cycleBeats) in [0, 1), computed in double for any finite position, so a
// phase derived from a far host position stays finite (0 for a non-finite position or a
// cycle that is not positive). Use it wherever a song position becomes a phase or a float.
double beatPhase(double position, double cycleBeats);

// BPM of the Tempo value: 60 + round(120 x), halves away from zero (60..180).
float tempoParamBpm(float tempo);
// The tempo of a control tick: the host's when it supplies one, else the Tempo value.
float tickBpm(double hostTempo, float tempo);

// One tick of a path's clock. origin is the path's cycle origin in beats, updated in place;
// previousLength 0 means the path did not run at the previous tick; started marks a path
// that starts this tick. Returns the phase 0..1 of the song position in the cycle.
float pathClockPhase(double& origin, double previousLength, double length, double songPosition,
                     bool positionValid, bool started);
// The position at phase along the 48-point closed path whose point 0 has its x at
// pointsIndex: linear between neighbouring points, the last joined to the first.
PointXY pathPosition(const Params& p, int pointsIndex, float phase);

// Step timing of a note path: the step of phase, a step's length in seconds, and whether
// the step is too far gone to start a note (within min(35 %, 75 ms) of its end).
struct PathStepTiming {
    int step;
    float stepSeconds;
    bool late;
};
PathStepTiming pathStepTiming(float phase, int lengthBeats, float bpm);
// The note a Keys step at x plays from the chord (ascending, count >= 1): the chord's
// notes by the step's distance from point 0 (x0), or for one note its pentatonic degrees.
int keysStepNote(float x, float x0, const std::int32_t* chord, int chordCount);
// The note a Loop step at x plays: D minor pentatonic from 38 to 86, as the pointer voice.
int loopStepNote(float x);
// How long a path note sounds in voice mode (0 Poly, 1 Legato, 2 Glide); below 0 in
// Legato, where it sounds until the next note or until the path stops.
float pathGateSeconds(int voiceMode, float stepSeconds, float glideTime);

} // namespace lake
