// What the audio thread publishes for the user interface: a fixed record filled once per
// water tick (72 a second of audio) and handed over whole through a triple buffer.
#pragma once

#include <cstdint>

namespace lake {

inline constexpr int kVoiceCount = 16;
inline constexpr int kTrailPoints = 32;
inline constexpr int kFieldWidth = 224;
inline constexpr int kFieldHeight = 144;
inline constexpr int kDropCount = 16;

struct TrailPoint {
    float x, y, w; // w = 0: the voice did not move in that tick
};

struct TargetPathState {
    float x, y;
    std::uint8_t moving;
    std::int32_t step; // -1 none
    std::int32_t note; // -1 none
};

struct VoiceView {
    float x, y;
    float loudness; // velocity x attack x level
    float age;      // seconds
    std::int32_t note; // -1 when the voice is not active
};

struct DropView {
    float x, y;
    float level;
    float age;
    std::int32_t tag; // always -1
};

struct StereoValue {
    float left, right;
};

struct PointXY {
    float x, y;
};

struct Snapshot {
    TrailPoint trails[kVoiceCount][kTrailPoints]; // newest point first
    float heights[kFieldHeight][kFieldWidth];
    TargetPathState targetPaths[11]; // targets 1..10; record 0 keeps its cleared values
    VoiceView voices[kVoiceCount];
    float objectActivity[8];
    StereoValue outputPeak;
    float pulsePhases[8];
    StereoValue echoActivity;
    float bpm;
    float mainPathPhase;
    float meanShape;
    float candleGlow;
    std::uint8_t hostTempo;
    std::uint8_t hostPlaying;
    std::uint8_t loopPreview;
    std::int32_t mainPathStep;
    std::int32_t mainPathNote;
    PointXY mainPathPosition;
    PointXY fxPathPosition;
    PointXY radioPathPosition;
    std::uint8_t radioPathOn;
    std::uint8_t fxPathOn;
    std::int32_t mainTarget;
    DropView drops[kDropCount];

    // Everything 0 except: steps and notes -1, BPM 100, mean shape 0.5, host playing 1,
    // drop tags -1.
    void clear();
};

struct EngineCore;
struct Params;
// Fills every field but targetPaths[0] from the core's state after a water tick; p is the
// tick's working copy; heightsCopied: the step has already written the height plane into
// s. [audio thread]
void fillSnapshot(Snapshot& s, EngineCore& core, const Params& p, bool heightsCopied = false);

} // namespace lake
