// The overlay's shared vocabulary: its palette, the water colours and names, and the
// values worked out once per frame before the lower panels are drawn.
#pragma once

#include <cstdint>
#include <string>

#include "engine/params.h"
#include "engine/transport/path_helpers.h"

namespace lake {

struct UiState;

// ---- Palette ----
inline constexpr std::uint32_t kOverlayDark = 0x090F21;
inline constexpr std::uint32_t kOverlayPanel = 0x101932;
inline constexpr std::uint32_t kOverlayCell = 0x1C3147;
inline constexpr std::uint32_t kOverlayLine = 0x293D5D;
inline constexpr std::uint32_t kOverlayDim = 0x86A1C3;
inline constexpr std::uint32_t kOverlayBright = 0xE0F3FF;
inline constexpr std::uint32_t kOverlayAccent = 0x64FFE1;
inline constexpr std::uint32_t kOverlayWarm = 0xFFBC8C;

// Indexed by lake::Water.
inline constexpr std::uint32_t kWaterColours[6] = {0x90D7FA, 0x849BFF, 0xD3BEFF, 0x87F5FC, 0xFDAC8F, 0x6AEDD2};
inline constexpr const char* kWaterNames[6] = {"LAKE", "DEEP SEA", "MIST", "ICE", "SURF", "LAGOON"};

// Names of the shelf's kinds, numbered like lake::UiState::tool.
inline constexpr const char* kKindNames[9] = {"WAVE", "BASS", "GLASS", "CORE", "PULSE", "ECHO", "PATH", "FX", "RADIO"};
inline constexpr std::uint32_t kKindColours[9] = {0x64FFE1, 0xB7CFE0, 0x70DEFE, 0xFF9FCA, 0xC4A5FF,
                                                  0xFFBC8C, 0x64FFE1, 0xFFD48C, 0x93F1FF};
// Names of the radio's built-in sources, indexed by lake::RadioSource 0..5.
inline constexpr const char* kRadioSourceNames[6] = {"BRASS", "VOWEL", "WIRE", "SHORTWAVE", "WOOD", "RAIN"};

// What the panels share within one frame.
struct OverlayFrame {
    int preset = 0;         // p, the current factory preset 0..17
    int presetDisplay = 0;  // d, its place in the preset list (preset 7 first)
    int water = 0;          // w, the current water 0..5
    bool waterMenuShown = false; // the water menu was drawn in this frame
    int activeKind = 0;     // the shelf's active kind 0..8
    int pathTarget = 1;     // the tool bar's path target
    PathBinding binding{};  // resolvePathTarget(min(pathTarget, 10))
    std::string radioName;  // radioSourceName
    int pathCount = 0;      // the number of paths that exist
};

// The shelf's active kind: PATH with the path tool, else the armed tool or the kind of
// the selected object (WAVE for a single object that is off).
int shelfActiveKind(const UiState& ui, const Params& p);
// The number of paths that exist: the candle's, one per target 1..10, the radio's.
int overlayPathCount(const Params& p);
// The display name of the radio's sound source ("LOAD FILE" for a custom source without
// a sample).
std::string radioSourceName(const UiState& ui, const Params& p);

} // namespace lake
