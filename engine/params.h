// The parameter block: 1384 normalised floats that hold every setting of an instance.
// The index of a value is also its VST 3 parameter id.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>

namespace lake {

// Index names of the parameter block, used as ParamId::Light and so on. Groups are named
// once by their base index: ObjectType + 3k, ObjectX + 3k, ObjectY + 3k,
// ObjectStrength + k, ObjectPulse + k, and the path block of target t = 1..10 at
// PathBlock + 100 (t - 1). The names live in a struct so that ParamId::Water and the
// enumeration lake::Water can both exist.
struct ParamId {
    enum : int {
        Light = 0,
        Drift = 1,
        Attack = 2,
        Release = 3,
        Space = 4,
        Level = 5,
        WaterX = 6,
        WaterY = 7,
        PlayWater = 8,
        Hold = 9,
        PitchBend = 10,
        Modulation = 11,
        Bypass = 12,
        Preset = 13,
        ObjectType = 14,      // + 3k, k = 0..7
        ObjectX = 15,         // + 3k
        ObjectY = 16,         // + 3k
        ObjectStrength = 38,  // + k
        ObjectPulse = 46,     // + k
        EchoOn = 54,
        EchoX = 55,
        EchoY = 56,
        EchoLevel = 57,
        Feedback = 58,
        Reverse = 59,
        Spray = 60,
        Tempo = 61,
        PathTarget = 62,
        PathOn = 63,
        PathLength = 64,
        PathMode = 65,
        PathStretch = 66,
        Water = 67,
        Depth = 68,
        Shape = 69,
        Pull = 70,
        Drops = 71,
        Expression = 72,
        FxOn = 73,
        FxDrive = 74,
        FxY = 75,
        FxColor = 76,
        FxMix = 77,
        FxBypass = 78,
        FxPath = 79,
        FxBars = 80,
        PathPoints = 81,       // 48 points: x at 81 + 2i, y at 82 + 2i
        FxPathPoints = 177,    // 48 points: x at 177 + 2i, y at 178 + 2i
        FxPathHasPoints = 273,
        PathBlock = 274,       // ten blocks of 100 values, target t at 174 + 100t
        RadioOn = 1274,
        RadioPan = 1275,
        RadioProximity = 1276,
        RadioSource = 1277,
        RadioFog = 1278,
        RadioBlend = 1279,
        RadioTune = 1280,
        RadioScan = 1281,
        RadioPath = 1282,
        RadioBars = 1283,
        RadioPathPoints = 1284, // 48 points: x at 1284 + 2i, y at 1285 + 2i
        RadioPathHasPoints = 1380,
        HasTape = 1381,
        VoiceMode = 1382,
        GlideTime = 1383,
        Count = 1384,
    };
};

inline constexpr int kParamCount = ParamId::Count;
inline constexpr int kObjectSlots = 8;
inline constexpr int kPathPoints = 48;
inline constexpr int kPathBlockSize = 100;
inline constexpr int kPathBlocks = 10;

// Offsets inside a path-target block.
enum PathBlockOffset : int {
    BlockHasPath = 0,
    BlockOn = 1,
    BlockMode = 2,
    BlockLength = 3,
    BlockPoints = 4,
};

enum class Water : int { Lake = 0, DeepSea = 1, Mist = 2, Ice = 3, Surf = 4, Lagoon = 5 };
enum class ObjectKind : int { Empty = 0, Bass = 1, Glass = 2, Core = 3, Pulse = 4 };
enum class RadioSource : int { Brass = 0, Vowel = 1, Wire = 2, Shortwave = 3, Wood = 4, Rain = 5, Custom = 6 };
enum class VoiceMode : int { Poly = 0, Legato = 1, Glide = 2 };
enum class PathMode : int { Move = 0, Keys = 1, Loop = 2 };
enum class PathTarget : int {
    None = 0,
    PointerDot = 1,
    Object1 = 2, Object2, Object3, Object4, Object5, Object6, Object7, Object8 = 9,
    Echo = 10,
    Fx = 11,    // the candle: implied, never stored
    Radio = 12, // the boat: only a stroke target of the surface
};

struct Params {
    float values[kParamCount];

    float& operator[](int i) { return values[i]; }
    const float& operator[](int i) const { return values[i]; }
};
static_assert(sizeof(Params) == 1384 * sizeof(float));

// Clamps into 0..1; NaN gives 0, so the result can always index a table.
inline float clamp01(float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }

// Choice of a list value of n steps: int(n * min(x, 1) + 0.5), and 0 for x < 0 (or NaN).
inline int decodeList(float x, int steps) {
    if (!(x >= 0.0f))
        return 0;
    return static_cast<int>(static_cast<float>(steps) * (x < 1.0f ? x : 1.0f) + 0.5f);
}

// A toggle (switch) is on at x >= 0.5.
inline bool decodeToggle(float x) { return x >= 0.5f; }

// The value a writer stores for choice k of a list of n steps.
inline float encodeList(int choice, int steps) {
    return steps > 0 ? static_cast<float>(choice) / static_cast<float>(steps) : 0.0f;
}

// The engine's block is written by the UI and host side while the audio thread copies
// it, so every access to it from those threads is a relaxed atomic one (on x86-64 the
// same plain moves). Other blocks (copies, presets) may use them too.
inline void storeShared(Params& p, int index, float value) {
    std::atomic_ref<float>(p.values[index]).store(value, std::memory_order_relaxed);
}
inline float loadShared(const Params& p, int index) {
    return std::atomic_ref<float>(const_cast<float&>(p.values[index])).load(std::memory_order_relaxed);
}
// A copy of a shared block as it stands.
void loadSharedBlock(Params& out, const Params& shared);
// The copy the audio thread works from: every value clamped into 0..1 as clamp01 does
// (NaN and -0 as 0), so no writer's mistake can reach the sound engine out of range;
// what writers store (clamp01 of a finite value) passes bit for bit.
void loadAudioBlock(Params& out, const Params& shared);

// Writers store values clamped into 0..1 and drop values that are not finite.
inline void storeParam(Params& p, int index, float value) {
    if (index < 0 || index >= kParamCount || !std::isfinite(value))
        return;
    storeShared(p, index, clamp01(value));
}

// Base index of the 100-value block of path target t = 1..10, or -1 for any other target.
inline int pathBlockIndex(int target) {
    return (target >= 1 && target <= kPathBlocks) ? 174 + 100 * target : -1;
}

// Indices of the (x, y) position that path target t moves; x index, or -1 for none.
// 1 pointer dot, 2..9 object slot t - 2, 10 echo, 11 candle, 12 radio.
inline int pathTargetXIndex(int target) {
    if (target == 1) return ParamId::WaterX;
    if (target >= 2 && target <= 9) return 3 * target + 9;
    if (target == 10) return ParamId::EchoX;
    if (target == 11) return ParamId::FxDrive;
    if (target == 12) return ParamId::RadioPan;
    return -1;
}
inline int pathTargetYIndex(int target) {
    int x = pathTargetXIndex(target);
    return x < 0 ? -1 : x + 1;
}

// Path lengths in beats (4 beats to a bar): 2 << choice.
inline int mainPathBeats(const Params& p) {
    return 2 << (decodeList(p[ParamId::PathLength], 3) + decodeList(p[ParamId::PathStretch], 2));
}
inline int barsChoiceBeats(float barsValue) { return 2 << decodeList(barsValue, 5); }

// Decoded enumerations.
inline Water waterOf(const Params& p) { return static_cast<Water>(decodeList(p[ParamId::Water], 5)); }
inline VoiceMode voiceModeOf(const Params& p) { return static_cast<VoiceMode>(decodeList(p[ParamId::VoiceMode], 2)); }
inline PathMode pathModeOf(float v) { return static_cast<PathMode>(decodeList(v, 2)); }
inline RadioSource radioSourceOf(const Params& p) { return static_cast<RadioSource>(decodeList(p[ParamId::RadioSource], 6)); }
// Readers of object Type and Path target use int(n x + 0.5) without the clamp: the same
// for every value the block can hold.
inline ObjectKind objectKindOf(const Params& p, int slot) {
    return static_cast<ObjectKind>(decodeList(p[ParamId::ObjectType + 3 * slot], 4));
}
inline int mainPathTargetChoice(const Params& p) { return decodeList(p[ParamId::PathTarget], 10); }

// BPM from the Tempo value: 60 + round(120 x), half away from zero, in float as the
// control tick computes it.
inline int tempoBpm(float x) { return 60 + static_cast<int>(std::round(120.0f * clamp01(x))); }

// The transient-value rule: what a saved state stores for performance values, and what a
// reset request returns to rest.
enum class StateFormat { Registry, PluginStream };
void applyTransientRuleForSave(Params& p, StateFormat format);
void applyTransientRuleForReset(Params& p);

} // namespace lake
