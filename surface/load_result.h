// The outcome of one audio-file import, made on the loader thread and taken over by the
// UI thread when it polls the import's future; and the status texts an import shows.
#pragma once

#include <memory>
#include <string>

namespace lake {

struct Tape;

struct LoadResult {
    std::shared_ptr<Tape> tape; // empty when nothing usable was read: the previous sound stays
    std::string message;        // the status text to show
};

// The import task: opens path, reads the file and makes a tape of it; never throws for a
// bad file (an allocation failure does propagate). [loader thread]
LoadResult loadSampleFile(std::wstring path);

// The help line's texts of an import, each shown for kStatusMilliseconds.
inline constexpr char kStatusAnalyzing[] = "RADIO  /  ANALYZING SAMPLE";
inline constexpr char kStatusImportUnavailable[] = "IMPORT UNAVAILABLE";
inline constexpr char kStatusCouldNotLoad[] = "COULD NOT LOAD FILE";
inline constexpr char kStatusRejected[] = "USE AN UNCOMPRESSED WAV OR AIFF FILE";
inline constexpr char kStatusNoSignal[] = "NO SIGNAL   /   PREVIOUS SOUND KEPT";
inline constexpr char kStatusFirstEightSeconds[] = "FIRST 8 SECONDS LOADED";
inline constexpr char kStatusSampleReady[] = "SAMPLE READY   /   TURN UP FOG TO BLEND IN GRAINS";
inline constexpr char kStatusDropOnWater[] = "DROP A WAV OR AIFF ON THE WATER";
inline constexpr char kStatusDropOneFile[] = "DROP ONE AUDIO FILE";
inline constexpr unsigned kStatusMilliseconds = 3800;

} // namespace lake
