// The eighteen factory presets.
#pragma once

#include "engine/params.h"

namespace lake {

inline constexpr int kPresetCount = 18;

// Fills a whole block with factory preset index (0..17).
void loadPreset(Params& p, int index);
// The display name of preset index.
const char* presetName(int index);

} // namespace lake
