// The eighteen factory presets. Preset 7 ("WELLSPRING") is the start-up set and the
// plug-in's parameter defaults; every other preset differs from it in a few values.
#pragma once

#include "engine/params.h"

namespace lake {

inline constexpr int kPresetCount = 18;

// Writes all 1384 values of p: preset index (clamped to 0..17), with Preset (13) :=
// index / 17. Neither reads p nor clamps; every value written lies in 0..1. Returns p.
Params& loadPreset(Params& p, int index);
// The display name of preset index (clamped to 0..17); a static string.
const char* presetName(int index);

} // namespace lake
