// The per-water table of positions and colours shared by the scenery and the water shading.
#pragma once

#include <cstdint>

namespace lake {

inline constexpr int kWaterCount = 6;

// Columns of lake::kWaterScenery.
struct SceneryColumn {
    enum : int {
        LightX = 0,       // column of the sun or moon and of its light path
        SecondLightX = 1, // column of a shore light's path; -90 where there is none
        LightColour = 2,  // the sun's large glow, the light path on the water
        GlintColour = 3,  // the fainter glints
        BrightColour = 4, // the sun or moon disc, the bright glints
        CrestColour = 5,  // crest highlights
        SkyTop = 6, SkyMiddle = 7, SkyHorizon = 8,
        WaterHorizon = 9, WaterUpper = 10, WaterBottom = 11, // at 0, 0.28 and 1 of the band
        RippleColour = 12,
        Count = 13,
    };
};

// Indexed [water][column]; LAKE's columns 6..12 are 0 (its painter has its own colours).
extern const std::int32_t kWaterScenery[kWaterCount][SceneryColumn::Count];

// The sky colour of a non-LAKE water (1..5) at (x, y), rows 28..104.
std::uint32_t waterSkyColour(int water, int x, int y);

} // namespace lake
