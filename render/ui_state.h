// lake::UiState: the surface's interaction state. The surface alone writes it, on the UI
// thread; the renderer's painters and hit tests read it. The hit tests are shared by input
// and drawing, so a highlight is always exactly where a press would land.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/params.h"
#include "engine/snapshot.h"

namespace lake {

// A lake position of a path stroke.
struct StrokePoint {
    float u, v;
};

struct UiState {
    // Armed shelf tool: 0 none (the pointer plays the water), 1 BASS, 2 GLASS, 3 CORE,
    // 4 PULSE, 5 ECHO, 6 PATH, 7 FX, 8 RADIO.
    std::int32_t tool = 0;
    std::int32_t pointerX = -1; // canvas pixels; -1 after the pointer left the window
    std::int32_t pointerY = -1;
    std::int32_t draggedObject = -1; // 0..7 object slot, 8 echo, 9 candle, 10 radio; -1 none
    std::int32_t draggedParam = -1;  // parameter index of the dragged slider; -1 none
    std::uint8_t helpOverlay = 0;    // the playing guide is shown
    std::uint8_t presetListOpen = 0;
    std::uint8_t standalone = 0;     // no edit sink: the guide's keys line depends on it
    std::uint8_t noAudio = 0;        // no audio device opened
    std::int32_t selectedObject = -1; // 0..7 object slot, 8 echo, 9 candle, 10 radio; -1 none
    // Path target of the stroke being drawn: 1 pointer dot, 2..9 object slot t - 2,
    // 10 echo, 11 candle, 12 radio; 0 none.
    std::int32_t strokeTarget = 0;
    // Control being dragged: tool-bar slot (>= 0) or -2 - i for water-menu slider i; -1 none.
    std::int32_t sliderGroup = -1;
    std::uint8_t waterPathSelected = 0; // the path tool addresses the pointer dot's path
    std::uint8_t radioMenuOpen = 0;
    std::uint8_t openFileRequest = 0;
    std::string tapeName;   // display name of the custom tape, refreshed every paint
    std::string statusText; // one-line status shown in the help line while not empty
    std::uint8_t pathTool = 0;
    std::uint8_t waterMenuOpen = 0;
    std::int32_t strengthDragSlot = -1; // object slot whose Strength is Shift-dragged; -1 none
    std::vector<StrokePoint> stroke;    // lake positions of the stroke in progress

    // The code of tool-bar slot `slot` in the current layout: a lake::Params index or a
    // lake::ToolAction code; -1 for a slot outside the layout.
    int controlForSlot(int slot, const Params& p, const Snapshot& snap) const;
    // The object under the pointer: 0..7 object slot, 8 echo, 9 candle, 10 radio; -1 none.
    // Pass the effective parameters so that a moving object is hit where it is drawn.
    int objectAt(const Params& p) const;
    // The preset-menu cell (0..17, display order) under the pointer, -1 none.
    int presetCellAt() const;
    // The tool-bar slot under the pointer, -1 none.
    int toolbarButtonAt() const;
    // The shelf kind (a value of lake::kShelfKinds) under the pointer, -1 none.
    int shelfSlotAt() const;
};

} // namespace lake
