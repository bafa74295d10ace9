/*
 * Translates between the host's dense parameter list and the engine's sparse ids, and derives
 * titles, step counts and value texts from an id alone. Nothing is stored between calls, so they
 * may come in any order. The functions are tied together by constants rather than by a common
 * table: a list's step count is also the last index of its name array and the step argument used
 * for its text. Changing one of these lists means changing all of those places together.
 */
#include "plugin/host_params.h"

#include <cmath>
#include <cstdio>

#include "engine/params.h"
#include "engine/presets.h"

namespace lake {

// The parameter is unsigned, so a negative int passed in wraps to a huge value and fails every
// test instead of slipping under 80.
bool isHostParam(std::uint32_t id) {
    return id <= 80 || (id >= 1274 && id <= 1283) || id == 1382 || id == 1383;
}

// Closes the gaps between the id ranges: position 81 gives 1274, 90 gives 1283, 91 gives 1382 and
// 92 gives 1383. The ranges must agree with isHostParam and their sizes must add up to
// kHostParamCount (81 + 10 + 2).
int hostParamId(int position) {
    if (position < 0 || position >= kHostParamCount)
        return -1;
    if (position <= 80)
        return position;
    if (position <= 90)
        return 1274 + (position - 81);
    return 1382 + (position - 91);
}

// Feedback and Tempo are picked out first because their step count is 0 too, so the last line
// would report them as Percent. An unknown id also ends up as Percent.
HostParamKind hostParamKind(int id) {
    if (id == ParamId::Feedback)
        return HostParamKind::Feedback;
    if (id == ParamId::Tempo)
        return HostParamKind::Tempo;
    return hostParamStepCount(id) == 0 ? HostParamKind::Percent : HostParamKind::Stepped;
}

int hostParamStepCount(int id) {
    if (id >= ParamId::ObjectType && id < ParamId::ObjectStrength) {
        // Slot k holds Type, X and Y at 14 + 3k, 15 + 3k, 16 + 3k.
        return (id - ParamId::ObjectType) % 3 == 0 ? 4 : 0;
    }
    // The slot ranges are tested with comparisons ahead of the switch, since one id per slot
    // shares the answer.
    if (id >= ParamId::ObjectPulse && id < ParamId::ObjectPulse + kObjectSlots)
        return 6;
    switch (id) {
    case ParamId::PlayWater: case ParamId::Hold: case ParamId::Bypass: case ParamId::EchoOn:
    case ParamId::Reverse: case ParamId::PathOn: case ParamId::Drops: case ParamId::FxOn:
    case ParamId::FxBypass: case ParamId::FxPath: case ParamId::RadioOn: case ParamId::RadioPath:
        return 1;
    // Steps are one less than the choices: 17 means presets 0 to 17, and 48 for the radio tune
    // gives 49 semitone positions.
    case ParamId::Preset: return 17;
    case ParamId::PathTarget: return 10;
    case ParamId::PathLength: return 3;
    case ParamId::PathMode: case ParamId::PathStretch: case ParamId::VoiceMode: return 2;
    case ParamId::Water: case ParamId::FxBars: case ParamId::RadioBars: return 5;
    case ParamId::RadioSource: return 6;
    case ParamId::RadioTune: return 48;
    default: return 0;
    }
}

// Taking the array by reference keeps its size in the type, so sizeof title is 64 and snprintf
// cuts off anything longer.
void hostParamTitle(int id, char (&title)[64]) {
    static const char* const kObjectFields[] = {"Type", "X", "Y"};
    static const char* const kMain[] = {
        "Light", "Drift", "Attack", "Release", "Space", "Level", "Water X", "Water Y",
        "Play water", "Hold", "Pitch Bend", "Modulation", "Bypass", "Preset"};
    // Indexed by distance from EchoOn, so the order must follow the ids without a gap up to
    // FxBars.
    static const char* const kEchoToFx[] = {
        "Echo on", "Echo X", "Echo Y", "Echo level", "Feedback", "Reverse", "Spray", "Tempo",
        "Path target", "Path on", "Path length", "Path mode", "Path stretch", "Water", "Depth",
        "Shape", "Pull", "Drops", "Expression", "FX on", "FX Drive", "FX Y (inverse shimmer)",
        "FX Color", "FX Mix", "FX Bypass", "FX path", "FX bars"};
    static const char* const kRadio[] = {
        "Radio on", "Radio pan", "Radio proximity", "Radio source", "Radio fog", "Radio blend",
        "Radio tune", "Radio scan", "Radio path", "Radio bars"};
    // Ids that match no branch below leave with this empty string.
    title[0] = 0;
    // Each branch relies on the ones before it having taken the lower ids. With ObjectType at 14,
    // id 18 is 4 past the start: 4 / 3 + 1 = 2 and 4 % 3 = 1, which gives "Object 2 X".
    if (id >= 0 && id < ParamId::ObjectType)
        std::snprintf(title, sizeof title, "%s", kMain[id]);
    else if (id >= ParamId::ObjectType && id < ParamId::ObjectStrength)
        std::snprintf(title, sizeof title, "Object %d %s", (id - ParamId::ObjectType) / 3 + 1,
                      kObjectFields[(id - ParamId::ObjectType) % 3]);
    else if (id >= ParamId::ObjectStrength && id < ParamId::ObjectPulse)
        std::snprintf(title, sizeof title, "Object %d %s", id - ParamId::ObjectStrength + 1, "Strength");
    else if (id >= ParamId::ObjectPulse && id < ParamId::EchoOn)
        std::snprintf(title, sizeof title, "Object %d %s", id - ParamId::ObjectPulse + 1, "Pulse");
    else if (id >= ParamId::EchoOn && id <= ParamId::FxBars)
        std::snprintf(title, sizeof title, "%s", kEchoToFx[id - ParamId::EchoOn]);
    else if (id >= ParamId::RadioOn && id <= ParamId::RadioBars)
        std::snprintf(title, sizeof title, "%s", kRadio[id - ParamId::RadioOn]);
    else if (id == ParamId::VoiceMode)
        std::snprintf(title, sizeof title, "%s", "Voice mode");
    else if (id == ParamId::GlideTime)
        std::snprintf(title, sizeof title, "%s", "Glide time");
}

namespace {
// int(x) for a double that may lie beyond the int range (Tempo and Feedback texts are
// not clamped): such values read as the range's ends.
int truncToInt(double x) {
    // Converting a double outside the int range is undefined behaviour, so both ends are caught
    // before the cast. A NaN would pass both tests; formatHostValue turns it away earlier.
    if (x >= 2147483647.0)
        return 2147483647;
    if (x <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(x);
}

// The names array needs steps + 1 entries. The constant true lets callers return the result
// directly.
bool choiceText(const char* const* names, int steps, float c, char (&text)[128]) {
    std::snprintf(text, sizeof text, "%s", names[decodeList(c, steps)]);
    return true;
}
} // namespace

bool formatHostValue(int id, double v, char (&text)[128]) {
    static const char* const kPathModes[] = {"Move", "Keys", "Loop"};
    static const char* const kVoiceModes[] = {"Poly", "Legato", "Glide"};
    static const char* const kStretch[] = {"x1", "x2", "x4"};
    static const char* const kPathLengths[] = {"1/2", "1", "2", "4"};
    static const char* const kBars[] = {"1/2", "1", "2", "4", "8", "16"};
    static const char* const kObjectKinds[] = {"Empty", "Bass", "Glass", "Core", "Pulse"};
    static const char* const kPulses[] = {"1/1", "1/2", "1/4", "3/16", "1/8", "1/8 T", "1/16"};
    static const char* const kWaters[] = {"LAKE", "DEEP SEA", "MIST", "ICE", "SURF", "LAGOON"};
    static const char* const kSources[] = {"BRASS", "VOWEL", "WIRE", "SHORTWAVE", "WOOD", "RAIN", "CUSTOM"};

    if (!std::isfinite(v))
        return false;
    // The lists read min(v, 1) in single precision, and a negative value as choice 0.
    const float c = v < 0.0 ? 0.0f : static_cast<float>(v < 1.0 ? v : 1.0);

    // Only the Type field of a slot has names; X and Y fall through to the default below and
    // return false.
    if (id >= ParamId::ObjectType && id < ParamId::ObjectStrength && (id - ParamId::ObjectType) % 3 == 0)
        return choiceText(kObjectKinds, 4, c, text);
    if (id >= ParamId::ObjectPulse && id < ParamId::ObjectPulse + kObjectSlots)
        return choiceText(kPulses, 6, c, text);
    switch (id) {
    case ParamId::PathMode: return choiceText(kPathModes, 2, c, text);
    case ParamId::VoiceMode: return choiceText(kVoiceModes, 2, c, text);
    case ParamId::PathStretch: return choiceText(kStretch, 2, c, text);
    case ParamId::PathLength: return choiceText(kPathLengths, 3, c, text);
    case ParamId::FxBars:
    case ParamId::RadioBars: return choiceText(kBars, 5, c, text);
    case ParamId::Water: return choiceText(kWaters, 5, c, text);
    case ParamId::RadioSource: return choiceText(kSources, 6, c, text);
    case ParamId::Preset:
        std::snprintf(text, sizeof text, "%s", presetName(decodeList(c, 17)));
        return true;
    case ParamId::RadioTune:
        // Shifts choices 0..48 to -24..+24; the plus flag prints the middle choice 24 as "+0 st".
        std::snprintf(text, sizeof text, "%+d st", decodeList(c, 48) - 24);
        return true;
    case ParamId::GlideTime: {
        // Glide time is 2 x^2 seconds.
        const float ms = 2.0f * c * c * 1000.0f;
        std::snprintf(text, sizeof text, "%.0f ms", static_cast<double>(ms));
        return true;
    }
    case ParamId::Feedback:
        // Uses v rather than the clamped c. Adding 0.5 before truncation rounds non-negative
        // results to the nearest integer: 0.3 gives 26.9 and reads "26".
        std::snprintf(text, sizeof text, "%d", truncToInt(88.0 * v + 0.5));
        return true;
    case ParamId::Tempo:
        // Maps 0..1 to 60..180, so 0.5 reads "120"; values outside that range continue along the
        // same line.
        std::snprintf(text, sizeof text, "%d", truncToInt(120.0 * v + 60.0 + 0.5));
        return true;
    // Every switch reads as the engine reads it: on from one half.
    case ParamId::PlayWater: case ParamId::Hold: case ParamId::Bypass: case ParamId::EchoOn:
    case ParamId::Reverse: case ParamId::PathOn: case ParamId::Drops: case ParamId::FxOn:
    case ParamId::FxBypass: case ParamId::FxPath: case ParamId::RadioOn: case ParamId::RadioPath:
        std::snprintf(text, sizeof text, "%s", v >= 0.5 ? "On" : "Off");
        return true;
    // PathTarget lands here although it is stepped, so its text is left to the caller like that of
    // the plain ranges. The buffer is untouched whenever false is returned.
    default:
        return false;
    }
}

} // namespace lake
