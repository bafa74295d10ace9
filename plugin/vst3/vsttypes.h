// Fixed-width types and small constants of the Vst namespace shared by several interfaces.
#pragma once

#include "vst3/funknown.h"

namespace Steinberg::Vst {

using TChar = char16;
using String128 = TChar[128];
using CString = const char8*;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using UnitID = int32;
using ProgramListID = int32;
using ParamID = uint32;
using ParamValue = double;
using CtrlNumber = int16;
using TQuarterNotes = double;
using TSamples = int64;
using Sample32 = float;
using Sample64 = double;
using SampleRate = double;
using SpeakerArrangement = uint64;
using Speaker = uint64;
using KnobMode = int32;

// Structures that cross the interface embed this array, so it must stay at 128 units of 2 bytes.
static_assert(sizeof(String128) == 256);

// These enums are unscoped with the alias's integer type beneath, so their values pass directly
// where a MediaType or similar is expected. kNumMediaTypes is a count, not a type.
enum MediaTypes : MediaType { kAudio = 0, kEvent = 1, kNumMediaTypes = 2 };
enum BusDirections : BusDirection { kInput = 0, kOutput = 1 };
enum BusTypes : BusType { kMain = 0, kAux = 1 };
enum IoModes : IoMode { kSimple = 0, kAdvanced = 1, kOfflineProcessing = 2 };
enum SymbolicSampleSizes : int32 { kSample32 = 0, kSample64 = 1 };
enum ProcessModes : int32 { kRealtime = 0, kPrefetch = 1, kOffline = 2 };

inline constexpr uint32 kNoTail = 0;
inline constexpr uint32 kInfiniteTail = 0xFFFFFFFFu;
inline constexpr UnitID kRootUnitId = 0;
// Negative because 0 is already the root unit's id.
inline constexpr UnitID kNoParentUnitId = -1;
inline constexpr ProgramListID kNoProgramListId = -1;
// ParamID is unsigned, so its largest value marks "none" and 0 stays usable as an id.
inline constexpr ParamID kNoParamId = 0xFFFFFFFFu;

namespace SpeakerArr {
inline constexpr SpeakerArrangement kEmpty = 0;
// A single bit outside the two of kStereo, so mono is not mistaken for one side of a stereo pair.
inline constexpr SpeakerArrangement kMono = 1ull << 19;
inline constexpr SpeakerArrangement kStereo = 0x3;
// The channel count of an arrangement is its number of set bits.
inline int32 getChannelCount(SpeakerArrangement arr) {
    int32 n = 0;
    // Each step clears the lowest set bit, so the loop runs once per channel: kStereo goes 3, 2, 0
    // and counts 2, while kEmpty counts 0.
    for (; arr; arr &= arr - 1)
        ++n;
    return n;
}
} // namespace SpeakerArr

} // namespace Steinberg::Vst
