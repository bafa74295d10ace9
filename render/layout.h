// The geometry of the screen, defined once for drawing and input alike: the bands of the
// canvas, the lake-to-canvas mapping, and the zones of the top bar, the water menu, the
// object shelf, the tool bar, the preset menu and the DROPS switch. All in canvas pixels,
// ranges inclusive unless said otherwise.
#pragma once

#include <cstdint>

#include "engine/params.h"
#include "engine/transport/path_helpers.h"

namespace lake {

// ---- Bands (rows inclusive; each spans columns 0..599) ----
inline constexpr int kTopBarTop = 0, kTopBarBottom = 27;     // row 27 is its bottom line
inline constexpr int kSkyTop = 28, kSkyBottom = 104;         // the water menu covers it while shown
inline constexpr int kWaterTop = 105, kWaterBottom = 314;    // the shaded lake
inline constexpr int kShelfTop = 315, kShelfBottom = 358;    // row 315 is its top line
inline constexpr int kToolBarTop = 359, kToolBarBottom = 401; // row 359 is its top line
inline constexpr int kHelpTop = 402, kHelpBottom = 417;      // help line and status row

inline bool inWaterBand(int x, int y) {
    return y >= kWaterTop && y <= kWaterBottom && x >= 0 && x <= 599;
}

// ---- Lake coordinates: (u, v) in 0..1, u left to right, v far (top) to near (bottom) ----
inline float lakeToCanvasX(float u) { return 11.5f + 577.0f * u; }
inline float lakeToCanvasY(float v) { return 114.5f + 189.0f * v; }
// The pixel of a lake position, truncated toward zero (drawing and object hit tests).
inline int lakePixelX(float u) { return static_cast<int>(lakeToCanvasX(u)); }
inline int lakePixelY(float v) { return static_cast<int>(lakeToCanvasY(v)); }
// Pointer to lake, half a pixel apart from the drawing mapping.
inline float canvasToLakeU(int x) { return clamp01(static_cast<float>(x - 11) / 577.0f); }
inline float canvasToLakeV(int y) { return clamp01(static_cast<float>(y - 114) / 189.0f); }

// ---- Zones ----
struct Zone {
    int x0, y0, x1, y1; // inclusive
    bool contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Top bar, all for rows 0..27.
inline constexpr Zone kWaterButtonZone{112, 0, 198, 27};
inline constexpr Zone kPreviousPresetZone{205, 0, 228, 27};
inline constexpr Zone kPresetNameZone{229, 0, 371, 27};
inline constexpr Zone kNextPresetZone{372, 0, 394, 27};
inline constexpr Zone kStopZone{501, 0, 516, 27};
inline constexpr Zone kHoldZone{521, 0, 565, 27};
inline constexpr Zone kGuideZone{573, 0, 590, 27}; // the "?" button

enum class TopBarZone { None, WaterButton, PreviousPreset, PresetName, NextPreset, Stop, Hold, Guide };
TopBarZone topBarZoneAt(int x, int y);

// Water menu (only while shown): six water cells of 96 columns, four sliders of 144.
inline constexpr Zone kWaterCellsZone{12, 33, 587, 72};
inline constexpr Zone kWaterSlidersZone{12, 74, 587, 101};
inline constexpr int kWaterCellWidth = 96;
inline constexpr int kWaterSliderWidth = 144;
// The water cell (0..5, in lake::Water order) or -1.
int waterMenuCellAt(int x, int y);
// The water slider (0 DEPTH, 1 SHAPE, 2 PULL, 3 SPRAY) or -1.
int waterMenuSliderAt(int x, int y);

// Object shelf: nine cells of 64 columns; a gap of 14 (columns 133..146) follows cell 1.
inline constexpr int kShelfCells = 9;
inline constexpr int kShelfCellWidth = 64;
inline constexpr int kShelfKinds[kShelfCells] = {0, 6, 1, 2, 3, 4, 7, 5, 8};
inline constexpr int shelfCellLeft(int cell) { return 5 + 64 * cell + (cell >= 2 ? 14 : 0); }
// The shelf cell (0..8, not the kind) or -1.
int shelfCellAt(int x, int y);

// Tool bar: slots from column 6, 8 x 73, 7 x 84 or 6 x 98 columns.
inline constexpr int kToolBarLeft = 6;
struct ToolBarLayout {
    int width; // columns per slot
    int count; // slots
};
// The layout chosen by the selection and the path tool.
ToolBarLayout toolBarLayout(int selectedObject, bool pathTool);
inline int toolBarSlotLeft(const ToolBarLayout& layout, int slot) { return kToolBarLeft + layout.width * slot; }

// DROPS switch in the status row.
inline constexpr Zone kDropsZone{503, 402, 599, 417};

// Preset menu: 18 cells, two columns of nine rows of 28 pixels from row 28.
inline constexpr int kPresetMenuTop = 28;
inline constexpr int kPresetRowHeight = 28;
inline constexpr int kPresetMenuRows = 9;
inline constexpr Zone kPresetLeftColumn{110, 28, 298, 279};
inline constexpr Zone kPresetRightColumn{301, 28, 489, 279};
// The preset-menu cell (0..17, display order) or -1.
int presetMenuCellAt(int x, int y);

// ---- Tool-bar codes: a slot holds a lake::Params index (>= 0, a slider) or one of these ----
struct ToolAction {
    enum : int {
        Done = -2,
        Remove = -3,
        Path = -4,
        Reverse = -5,
        ObjectPathPlay = -6,
        ObjectPathClear = -8,
        HostTempo = -9,
        FxToggle = -10,
        FxPathPlay = -11,
        FxPathClear = -12,
        RadioSource = -13,
        RadioPathPlay = -14,
        RadioPathClear = -15,
        PathModeMove = -16,
        PathModeLoop = -17,
        PathModeKeys = -18,
    };
};

// The path target (1..10, the echo 10) that the path panel of the tool bar addresses.
struct UiState;
int toolBarPathTarget(const UiState& ui, const Params& p);

// The bars step 0..5 (1/2, 1, 2, 4, 8, 16 bars) of the path a binding addresses.
int pathBarsIndex(const PathBinding& b, const Params& p);

} // namespace lake
