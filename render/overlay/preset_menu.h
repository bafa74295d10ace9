// The water of each factory preset, as the preset menu pictures it.
#pragma once

#include <cstdint>

#include "engine/presets.h"

namespace lake {

struct PresetWaterTable {
    std::int32_t water[kPresetCount]; // lake::Water of each factory preset
};

// Loads every factory preset into a scratch block and records its water.
PresetWaterTable buildPresetWaterTable();
// The table, built once per process on first use (the first paint of the open menu), with
// the thread-safe initialisation of a function-local static; read-only afterwards. [ui thread]
const PresetWaterTable& presetWaters();

} // namespace lake
