// Hit tests of the screen layout and the tool bar's slot contents.
#include "render/layout.h"

#include <initializer_list>

#include "render/ui_state.h"

namespace lake {

namespace {

// The codes of one tool-bar layout.
struct SlotCodes {
    // The only mark of where the list ends. Unused codes stay 0, which is itself a valid parameter
    // index, so readers must check count first.
    int count = 0;
    int codes[8] = {};
};

// Keeps the order given, which is the slot order from left to right. A list may hold at most eight
// codes, the size of the array.
SlotCodes makeCodes(std::initializer_list<int> list) {
    SlotCodes s;
    for (int c : list)
        s.codes[s.count++] = c;
    return s;
}

// The length control of the path bar: the main path's length when the main path drives the
// bar's target, or when no path exists anywhere for it (a new path goes into the main path);
// otherwise the target's own length.
int pathBarLength(const UiState& ui, const Params& p, int e) {
    const int t = toolBarPathTarget(ui, p);
    // Selections 9 and 10 give targets 11 and 12, which have no numbered block here, so the target
    // is capped at 10 before it is used as a block number.
    const int tc = t < 10 ? t : 10;
    if (e == tc)
        return ParamId::PathLength;
    // With e = 5 and target 3, block 3's own length is shown even before it has a path, because
    // the main path is taken. With e = 0 and no path in block 3, the main length below applies.
    if (decodeToggle(p[pathBlockIndex(tc) + BlockHasPath]) || e != 0)
        return pathBlockIndex(tc) + BlockLength;
    return ParamId::PathLength;
}

// The tests run from special to general: radio and candle leave before the shared path-tool
// layout, and everything after that one has the path tool closed. The number of codes in each list
// must match the count toolBarLayout gives for the same state, or slots and hit areas drift apart.
SlotCodes slotCodes(const UiState& ui, const Params& p, const Snapshot& snap) {
    const int sel = ui.selectedObject;
    const bool pt = ui.pathTool != 0;
    const int tempo = snap.hostTempo ? static_cast<int>(ToolAction::HostTempo) : static_cast<int>(ParamId::Tempo);
    if (sel < 0 && !pt)
        return makeCodes({ParamId::VoiceMode, ParamId::GlideTime, ParamId::Light, ParamId::Drift,
                          ParamId::Attack, ParamId::Release, ParamId::Space, ParamId::Level});
    if (pt && sel == 10)
        return makeCodes({tempo, ParamId::RadioBars, ParamId::RadioFog, ToolAction::RadioPathPlay,
                          ToolAction::RadioPathClear, ToolAction::Done});
    if (!pt && sel == 10)
        return makeCodes({ToolAction::RadioSource, ParamId::RadioFog, ParamId::RadioBlend, ParamId::RadioScan,
                          ParamId::RadioTune, ToolAction::Path, ToolAction::Done});
    const int e = mainPathTarget(p);
    // Targets are slot + 2, so 11 is the candle: when the main path drives it, the main length is
    // edited instead of the candle's own bars.
    if (pt && sel == 9)
        return makeCodes({tempo, e == 11 ? ParamId::PathLength : ParamId::FxBars, ToolAction::FxToggle,
                          ToolAction::FxPathPlay, ToolAction::FxPathClear, ToolAction::Done});
    if (pt)
        return makeCodes({tempo, pathBarLength(ui, p, e), ToolAction::PathModeMove, ToolAction::PathModeLoop,
                          ToolAction::PathModeKeys, ToolAction::ObjectPathPlay, ToolAction::ObjectPathClear,
                          ToolAction::Done});
    if (sel == 8)
        return makeCodes({ParamId::EchoLevel, ParamId::Feedback, ParamId::EchoY, ToolAction::Reverse,
                          ToolAction::Remove, ToolAction::Path, ToolAction::Done});
    if (sel == 9)
        return makeCodes({ParamId::FxDrive, ParamId::FxY, ParamId::FxColor, ParamId::FxMix, ToolAction::FxToggle,
                          ToolAction::Path, ToolAction::Done});
    if (sel >= 0 && sel <= 7) {
        // Type, x and y of the objects are interleaved, hence the step of 3, while strength and
        // pulse lie one per slot. Slot 2 reads ObjectType + 6 but ObjectStrength + 2.
        const bool lily = decodeList(p[ParamId::ObjectType + 3 * sel], 4) == static_cast<int>(ObjectKind::Pulse);
        return makeCodes({ParamId::ObjectStrength + sel, lily ? ParamId::ObjectPulse + sel : ParamId::Light,
                          ParamId::Spray, ToolAction::Path, ToolAction::Remove, ToolAction::Done});
    }
    return SlotCodes{}; // a selection no layout knows
}
} // namespace

// The first match wins: selected object, selected water path, the main path's target, then the
// lowest block that has a path. Target 1 is the fallback, so there is always an answer.
int toolBarPathTarget(const UiState& ui, const Params& p) {
    if (ui.selectedObject >= 0)
        return ui.selectedObject + 2; // the echo, slot 8, is target 10
    if (ui.waterPathSelected)
        return 1;
    const int m = decodeList(p[ParamId::PathTarget], 10);
    if (m >= 1 && m <= 10)
        return m;
    for (int k = 1; k <= 10; ++k)
        if (decodeToggle(p[pathBlockIndex(k) + BlockHasPath]))
            return k;
    return 1;
}

TopBarZone topBarZoneAt(int x, int y) {
    if (y < kTopBarTop || y > kTopBarBottom)
        return TopBarZone::None;
    if (kWaterButtonZone.contains(x, y)) return TopBarZone::WaterButton;
    if (kPreviousPresetZone.contains(x, y)) return TopBarZone::PreviousPreset;
    if (kPresetNameZone.contains(x, y)) return TopBarZone::PresetName;
    if (kNextPresetZone.contains(x, y)) return TopBarZone::NextPreset;
    if (kStopZone.contains(x, y)) return TopBarZone::Stop;
    if (kHoldZone.contains(x, y)) return TopBarZone::Hold;
    if (kGuideZone.contains(x, y)) return TopBarZone::Guide;
    return TopBarZone::None;
}

// The zone test must come before the division: x = 11 would truncate to cell 0. Inside the zone
// the largest offset is 575, and 575 / 96 gives 5.
int waterMenuCellAt(int x, int y) {
    return kWaterCellsZone.contains(x, y) ? (x - kWaterCellsZone.x0) / kWaterCellWidth : -1;
}

int waterMenuSliderAt(int x, int y) {
    return kWaterSlidersZone.contains(x, y) ? (x - kWaterSlidersZone.x0) / kWaterSliderWidth : -1;
}

int shelfCellAt(int x, int y) {
    if (y < kShelfTop || y > kShelfBottom)
        return -1;
    // The gap after cell 1 rules out a plain division. Cell 1 ends at column 132 and cell 2 starts
    // at 5 + 128 + 14 = 147; a pointer between them matches no cell.
    for (int cell = 0; cell < kShelfCells; ++cell) {
        const int left = shelfCellLeft(cell);
        if (x >= left && x < left + kShelfCellWidth)
            return cell;
    }
    return -1;
}

// Depends on the same two inputs as slotCodes: eight slots for the bare lake or an object's path
// tool, six for the candle's or radio's path tool or a plain object, seven for the rest.
ToolBarLayout toolBarLayout(int selectedObject, bool pathTool) {
    const bool candleOrRadio = selectedObject == 9 || selectedObject == 10;
    if ((selectedObject < 0 && !pathTool) || (pathTool && !candleOrRadio))
        return {73, 8};
    if (pathTool || (selectedObject >= 0 && selectedObject <= 7))
        return {98, 6};
    return {84, 7};
}

int presetMenuCellAt(int x, int y) {
    if (y < kPresetLeftColumn.y0 || y > kPresetLeftColumn.y1)
        return -1;
    // The row test above keeps this within 0 to 8. At x = 350, y = 60 the row is 32 / 28 = 1, and
    // the right column makes it cell 1 + 9 = 10. Columns 299 and 300 belong to neither side.
    const int row = (y - kPresetMenuTop) / kPresetRowHeight;
    if (kPresetLeftColumn.contains(x, y))
        return row;
    if (kPresetRightColumn.contains(x, y))
        return row + kPresetMenuRows;
    return -1;
}

int pathBarsIndex(const PathBinding& b, const Params& p) {
    // Stretch and length are both steps of doubling, so they add: the highest values, 2 + 3, give
    // step 5, 16 bars.
    if (b.isMain)
        return decodeList(p[ParamId::PathStretch], 2) + decodeList(p[ParamId::PathLength], 3);
    const int block = pathBlockIndex(b.target);
    // An own block never given a path shows the 8 bars its first live path will get.
    if (block < 0 || p[block + BlockHasPath] == 0.0f)
        return 4;
    if (b.lengthIndex < 0 || b.lengthIndex >= kParamCount)
        return 4;
    return decodeList(p[b.lengthIndex], 5);
}

// -1 can mean "no control" because action codes start at -2 and parameter indices at 0.
int UiState::controlForSlot(int slot, const Params& p, const Snapshot& snap) const {
    const SlotCodes s = slotCodes(*this, p, snap);
    if (slot < 0 || slot >= s.count)
        return -1;
    return s.codes[slot];
}

int UiState::objectAt(const Params& p) const {
    // Candidates from the highest slot down: on a tie the one scanned first wins.
    int best = 200; // squared distance; a candidate must come strictly closer
    int found = -1;
    auto consider = [&](int slot, float u, float v, int lift) {
        // Wide integers keep the squares from overflowing when the pointer is far off the canvas;
        // the cast back to int is fine because d is then below 200.
        const long long dx = static_cast<long long>(pointerX) - lakePixelX(u);
        const long long dy = static_cast<long long>(pointerY) - lakePixelY(v) + lift;
        const long long d = dx * dx + dy * dy;
        if (d < best) {
            best = static_cast<int>(d);
            found = slot;
        }
    };
    // The candle and the radio stand taller: hit 9 pixels above the anchor, the others 4.
    if (decodeToggle(p[ParamId::RadioOn]))
        consider(10, p[ParamId::RadioPan], p[ParamId::RadioProximity], 9);
    // The candle has no separate x: its drive is its horizontal place on the lake, as pan is the
    // radio's.
    if (decodeToggle(p[ParamId::FxOn]))
        consider(9, p[ParamId::FxDrive], p[ParamId::FxY], 9);
    if (decodeToggle(p[ParamId::EchoOn]))
        consider(8, p[ParamId::EchoX], p[ParamId::EchoY], 4);
    for (int k = kObjectSlots - 1; k >= 0; --k)
        if (decodeList(p[ParamId::ObjectType + 3 * k], 4) != 0)
            consider(k, p[ParamId::ObjectX + 3 * k], p[ParamId::ObjectY + 3 * k], 4);
    return found;
}

int UiState::presetCellAt() const { return presetMenuCellAt(pointerX, pointerY); }

// The slot under the pointer, counted with the layout for the current selection; controlForSlot
// turns it into a code. With seven slots, x = 300 gives 294 / 84 = slot 3.
int UiState::toolbarButtonAt() const {
    if (pointerY < kToolBarTop || pointerY > kToolBarBottom || pointerX < kToolBarLeft)
        return -1;
    const ToolBarLayout layout = toolBarLayout(selectedObject, pathTool != 0);
    // 8 x 73 ends at 590, 7 x 84 and 6 x 98 at 594.
    if (pointerX >= kToolBarLeft + layout.width * layout.count)
        return -1;
    return (pointerX - kToolBarLeft) / layout.width;
}

// Returns the object kind, not the cell: cell 1 holds kind 6.
int UiState::shelfSlotAt() const {
    const int cell = shelfCellAt(pointerX, pointerY);
    return cell < 0 ? -1 : kShelfKinds[cell];
}

} // namespace lake
