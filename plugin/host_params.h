// The 93 values of the parameter block that a host sees: which ids, in what order, with
// what titles, steps and value texts. Plain data and formatting, free of the plug-in API.
#pragma once

#include <cstdint>

namespace lake {

inline constexpr int kHostParamCount = 93;

// id <= 80, 1274..1283, 1382 or 1383.
bool isHostParam(std::uint32_t id);
// The id at position 0..92 of the host's list: 0..80, then 1274..1283, 1382, 1383.
int hostParamId(int position);

// How the host sees a value: a range in plain units, or steps (1 for a toggle).
enum class HostParamKind { Percent, Feedback, Tempo, Stepped };
HostParamKind hostParamKind(int id);
// 0 for the ranges, 1 for toggles, n for a list of n + 1 choices.
int hostParamStepCount(int id);

// The host-visible title, e.g. "Object 3 Strength"; empty for an id that is not a host id.
void hostParamTitle(int id, char (&title)[64]);

// The value text of the ids that have texts of their own (lists by name, Preset by preset
// name, Radio tune, Glide time, Feedback, Tempo and the switches). False for any
// other id or a value that is not finite; the generic parameter text applies then.
bool formatHostValue(int id, double value, char (&text)[128]);

} // namespace lake
