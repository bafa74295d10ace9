// Layout and hit tests: one pixel inside and one outside every zone, the nearest object,
// and the contents of every tool-bar layout.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/transport/path_helpers.h"
#include "render/layout.h"
#include "render/ui_state.h"

namespace lake {
namespace {

// Turns pixels and parameter values into zone, cell, slot and object numbers and compares them
// with tables of known answers. The helpers give a UiState with a chosen pointer, parameters that
// are all zero and a cleared snapshot, so a test writes just the values its case needs. -1, or
// Z::None in the top bar, stands for no hit. The tool-bar tests also hold the slot count used for
// hits against the list of controls in the slots.
UiState at(int x, int y) {
    UiState ui;
    ui.pointerX = x;
    ui.pointerY = y;
    return ui;
}

// Zero means no object kind and echo, candle and radio switched off, so nothing can be hit until a
// test sets it. The sizeof covers the whole table because values is an array member.
std::unique_ptr<Params> emptyParams() {
    auto p = std::make_unique<Params>();
    std::memset(p->values, 0, sizeof(p->values));
    return p;
}

std::unique_ptr<Snapshot> clearSnapshot() {
    auto s = std::make_unique<Snapshot>();
    s->clear();
    return s;
}

TEST(Layout, UiStateStartValues) {
    const UiState ui;
    EXPECT_EQ(ui.tool, 0);
    // -1 marks nothing wherever 0 is a real value: a pixel column or row, object slot 0, parameter
    // 0.
    EXPECT_EQ(ui.pointerX, -1);
    EXPECT_EQ(ui.pointerY, -1);
    EXPECT_EQ(ui.draggedObject, -1);
    EXPECT_EQ(ui.draggedParam, -1);
    EXPECT_EQ(ui.helpOverlay, 0);
    EXPECT_EQ(ui.presetListOpen, 0);
    EXPECT_EQ(ui.standalone, 0);
    EXPECT_EQ(ui.noAudio, 0);
    EXPECT_EQ(ui.selectedObject, -1);
    // Path targets count from 1, so here 0 can mean that no stroke is being drawn.
    EXPECT_EQ(ui.strokeTarget, 0);
    EXPECT_EQ(ui.sliderGroup, -1);
    EXPECT_EQ(ui.waterPathSelected, 0);
    EXPECT_EQ(ui.radioMenuOpen, 0);
    EXPECT_EQ(ui.openFileRequest, 0);
    EXPECT_TRUE(ui.tapeName.empty());
    EXPECT_TRUE(ui.statusText.empty());
    EXPECT_EQ(ui.pathTool, 0);
    EXPECT_EQ(ui.waterMenuOpen, 0);
    EXPECT_EQ(ui.strengthDragSlot, -1);
    EXPECT_TRUE(ui.stroke.empty());
}

// u from 0 to 1 covers columns 11 to 588, v covers rows 114 to 303. Half a pixel is added before
// truncation: u = 1 gives 11.5 + 577 = 588.5, so column 588.
TEST(Layout, LakeMapping) {
    EXPECT_EQ(lakePixelX(0.0f), 11);
    EXPECT_EQ(lakePixelX(1.0f), 588);
    EXPECT_EQ(lakePixelY(0.0f), 114);
    EXPECT_EQ(lakePixelY(1.0f), 303);
    EXPECT_EQ(lakePixelX(0.5f), 300); // 11.5 + 288.5 = 300.0
    // The way back clamps: column 0 is left of 11 and gives 0, column 599 is right of 588 and
    // gives 1. Column 299 gives (299 - 11) / 577.
    EXPECT_FLOAT_EQ(canvasToLakeU(11), 0.0f);
    EXPECT_FLOAT_EQ(canvasToLakeU(0), 0.0f);
    EXPECT_FLOAT_EQ(canvasToLakeU(588), 1.0f);
    EXPECT_FLOAT_EQ(canvasToLakeU(599), 1.0f);
    EXPECT_FLOAT_EQ(canvasToLakeV(303), 1.0f);
    EXPECT_FLOAT_EQ(canvasToLakeV(114), 0.0f);
    EXPECT_FLOAT_EQ(canvasToLakeU(299), 288.0f / 577.0f);
    // The water band is larger than the area that u and v map, so a pixel such as (0, 105) lies in
    // the band and still clamps to u = 0.
    EXPECT_TRUE(inWaterBand(0, 105));
    EXPECT_TRUE(inWaterBand(599, 314));
    EXPECT_FALSE(inWaterBand(0, 104));
    EXPECT_FALSE(inWaterBand(600, 200));
    EXPECT_FALSE(inWaterBand(-1, 200));
    EXPECT_FALSE(inWaterBand(0, 315));
}

TEST(Layout, TopBarZones) {
    struct Case { int x, y; TopBarZone zone; };
    using Z = TopBarZone;
    // Both edges of a zone belong to it: the water button takes columns 112 to 198 and rows 0 to
    // 27. The preset arrows touch the name without a gap (228 and 229, 371 and 372).
    const Case cases[] = {
        {112, 0, Z::WaterButton},    {198, 27, Z::WaterButton},  {111, 10, Z::None},        {199, 10, Z::None},
        {112, 28, Z::None},          {150, -1, Z::None},
        {204, 10, Z::None},          {205, 10, Z::PreviousPreset}, {228, 10, Z::PreviousPreset},
        {229, 10, Z::PresetName},    {371, 10, Z::PresetName},   {372, 10, Z::NextPreset},  {394, 10, Z::NextPreset},
        {395, 10, Z::None},          {500, 10, Z::None},         {501, 10, Z::Stop},        {516, 27, Z::Stop},
        {517, 10, Z::None},          {520, 10, Z::None},         {521, 10, Z::Hold},        {565, 0, Z::Hold},
        {566, 10, Z::None},          {572, 10, Z::None},         {573, 10, Z::Guide},       {590, 10, Z::Guide},
        {591, 10, Z::None},          {300, 28, Z::None},         {-1, -1, Z::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(topBarZoneAt(c.x, c.y), c.zone) << c.x << ", " << c.y;
}

// Six cells of 96 columns and four sliders of 144 both fill columns 12 to 587: column 156 is
// slider (156 - 12) / 144 = 1. Cells use rows 33 to 72, sliders 74 to 101, and row 73 belongs to
// neither.
TEST(Layout, WaterMenuCellsAndSliders) {
    struct Case { int x, y, cell, slider; };
    const Case cases[] = {
        {12, 33, 0, -1},  {11, 50, -1, -1}, {107, 72, 0, -1}, {108, 50, 1, -1}, {587, 50, 5, -1},
        {588, 50, -1, -1}, {300, 32, -1, -1}, {300, 73, -1, -1}, {12, 74, -1, 0}, {155, 101, -1, 0},
        {156, 80, -1, 1},  {443, 80, -1, 2}, {444, 80, -1, 3}, {587, 80, -1, 3}, {588, 80, -1, -1},
        {300, 102, -1, -1}, {-1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(waterMenuCellAt(c.x, c.y), c.cell) << c.x << ", " << c.y;
        EXPECT_EQ(waterMenuSliderAt(c.x, c.y), c.slider) << c.x << ", " << c.y;
    }
}

TEST(Layout, ShelfSlots) {
    struct Case { int x, y, kind; };
    // The answer is the kind of the cell, not its place: the second cell from the left, columns 69
    // to 132, gives 6. Columns 133 to 146 are a gap.
    const Case cases[] = {
        {4, 320, -1},  {5, 315, 0},   {68, 358, 0},  {69, 320, 6},  {132, 320, 6}, {133, 320, -1},
        {146, 320, -1}, {147, 320, 1}, {210, 320, 1}, {211, 320, 2}, {274, 320, 2}, {275, 320, 3},
        {339, 320, 4}, {403, 320, 7}, {467, 320, 5}, {530, 320, 5}, {531, 320, 8}, {594, 320, 8},
        {595, 320, -1}, {100, 314, -1}, {100, 359, -1}, {-1, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(at(c.x, c.y).shelfSlotAt(), c.kind) << c.x << ", " << c.y;
    // shelfCellAt counts places from the left. The left column of a cell must map back to that
    // cell, so both functions have to agree on widths and on the gap.
    for (int cell = 0; cell < kShelfCells; ++cell)
        EXPECT_EQ(shelfCellAt(shelfCellLeft(cell), 330), cell);
}

TEST(Layout, ToolBarSlotsPerLayout) {
    // sel is -1 for nothing, 0 to 7 for an object, 8 for the echo, 9 for the candle and 10 for the
    // radio.
    struct Case { int sel; bool pathTool; int x, y, slot; };
    // The slot is (x - 6) / width, and the width depends on the layout: column 90 is slot 1 with
    // 84-column slots but slot 0 with 98-column ones. Only rows 359 to 401 count.
    const Case cases[] = {
        // Global controls: 8 x 73 from column 6, ending at 589.
        {-1, false, 5, 380, -1}, {-1, false, 6, 359, 0}, {-1, false, 78, 401, 0}, {-1, false, 79, 380, 1},
        {-1, false, 589, 380, 7}, {-1, false, 590, 380, -1}, {-1, false, 100, 358, -1}, {-1, false, 100, 402, -1},
        // Echo panel: 7 x 84; with the path tool: 8 x 73.
        {8, false, 89, 380, 0}, {8, false, 90, 380, 1}, {8, false, 593, 380, 6}, {8, false, 594, 380, -1},
        {8, true, 78, 380, 0}, {8, true, 79, 380, 1}, {8, true, 589, 380, 7}, {8, true, 590, 380, -1},
        // Object panel: 6 x 98.
        {3, false, 103, 380, 0}, {3, false, 104, 380, 1}, {3, false, 593, 380, 5}, {3, false, 594, 380, -1},
        // Candle and radio panels: 7 x 84; their path bars: 6 x 98.
        {9, false, 90, 380, 1}, {9, false, 594, 380, -1}, {10, false, 593, 380, 6},
        {9, true, 104, 380, 1}, {10, true, 593, 380, 5}, {10, true, 594, 380, -1},
        // Open water with the path tool: 8 x 73.
        {-1, true, 589, 380, 7}, {-1, true, 590, 380, -1},
        {-1, false, -1, -1, -1},
    };
    for (const Case& c : cases) {
        UiState ui = at(c.x, c.y);
        ui.selectedObject = c.sel;
        ui.pathTool = c.pathTool;
        EXPECT_EQ(ui.toolbarButtonAt(), c.slot) << c.sel << " " << c.pathTool << " " << c.x << ", " << c.y;
    }
}

TEST(Layout, PresetMenuCells) {
    struct Case { int x, y, cell; };
    // Nine rows of 28 pixels start at row 28, in two columns. The right one adds 9: pixel (400,
    // 140) is row (140 - 28) / 28 = 4, so cell 13.
    const Case cases[] = {
        {110, 28, 0}, {109, 28, -1}, {110, 27, -1}, {298, 55, 0}, {298, 56, 1}, {298, 279, 8}, {200, 280, -1},
        {299, 100, -1}, {300, 100, -1}, {301, 28, 9}, {489, 279, 17}, {490, 100, -1}, {400, 140, 13}, {-1, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(at(c.x, c.y).presetCellAt(), c.cell) << c.x << ", " << c.y;
}

// The zone starts at row 402, right below the tool bar's last row 401, so the two can't both claim
// a pixel.
TEST(Layout, DropsSwitchZone) {
    EXPECT_TRUE(kDropsZone.contains(503, 402));
    EXPECT_TRUE(kDropsZone.contains(599, 417));
    EXPECT_FALSE(kDropsZone.contains(502, 410));
    EXPECT_FALSE(kDropsZone.contains(550, 401));
    EXPECT_FALSE(kDropsZone.contains(600, 410));
    EXPECT_FALSE(kDropsZone.contains(550, 418));
}

TEST(Layout, PointerOutsideTheWindowHitsNothing) {
    // The stone and the radio sit at u = 0, v = 0, the lake corner closest to a pointer at (-1,
    // -1), and must still not be hit.
    auto p = emptyParams();
    (*p)[ParamId::ObjectType] = 0.25f;
    (*p)[ParamId::ObjectX] = 0.0f;
    (*p)[ParamId::ObjectY] = 0.0f;
    (*p)[ParamId::RadioOn] = 1.0f;
    const UiState ui; // pointer -1, -1
    EXPECT_EQ(ui.objectAt(*p), -1);
    EXPECT_EQ(ui.presetCellAt(), -1);
    EXPECT_EQ(ui.toolbarButtonAt(), -1);
    EXPECT_EQ(ui.shelfSlotAt(), -1);
}

// Object 0 at u = 0.5, v = 0.5: anchor (300, 209); hit around (300, 205).
TEST(Layout, ObjectHitRadius) {
    auto p = emptyParams();
    (*p)[ParamId::ObjectType] = 0.25f;
    (*p)[ParamId::ObjectX] = 0.5f;
    (*p)[ParamId::ObjectY] = 0.5f;
    struct Case { int x, y, hit; };
    // A hit needs a squared distance below 200: 14 pixels straight give 196 and hit, 15 give 225
    // and miss, and (10, 9) gives 181 and hits.
    const Case cases[] = {
        {300, 205, 0}, {314, 205, 0}, {315, 205, -1}, {286, 205, 0}, {285, 205, -1}, {300, 219, 0},
        {300, 220, -1}, {300, 191, 0}, {300, 190, -1}, {310, 215, -1} /* exactly 200 */, {310, 214, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(at(c.x, c.y).objectAt(*p), c.hit) << c.x << ", " << c.y;
}

TEST(Layout, ObjectCandidatesAndTies) {
    auto p = emptyParams();
    auto put = [&](int slot, float u, float v) {
        if (slot <= 7) {
            (*p)[ParamId::ObjectType + 3 * slot] = 0.5f;
            (*p)[ParamId::ObjectX + 3 * slot] = u;
            (*p)[ParamId::ObjectY + 3 * slot] = v;
        }
    };
    // Objects 0 and 7 at the same place: the higher slot wins.
    put(0, 0.3f, 0.3f);
    put(7, 0.3f, 0.3f);
    // The point measured for a stone is 4 pixels above its anchor, so y - 4 is distance 0 for both
    // stones and the slot order decides.
    const int x = lakePixelX(0.3f), y = lakePixelY(0.3f);
    EXPECT_EQ(at(x, y - 4).objectAt(*p), 7);
    // A Type that rounds to 0 is never hit.
    (*p)[ParamId::ObjectType + 21] = 0.12f;
    // 4 x 0.12 + 0.5 = 0.98 truncates to 0, so slot 7 counts as empty and the stone under it in
    // slot 0 is found.
    EXPECT_EQ(at(x, y - 4).objectAt(*p), 0);
    (*p)[ParamId::ObjectType + 21] = 0.125f; // 4 x 0.125 + 0.5 = 1: BASS
    EXPECT_EQ(at(x, y - 4).objectAt(*p), 7);

    // Echo, candle and radio at one place, hit only while switched on; radio before candle
    // before echo. The candle and the radio are hit 9 pixels above their anchor.
    auto q = emptyParams();
    (*q)[ParamId::EchoX] = 0.6f;  (*q)[ParamId::EchoY] = 0.6f;
    (*q)[ParamId::FxDrive] = 0.6f; (*q)[ParamId::FxY] = 0.6f;
    (*q)[ParamId::RadioPan] = 0.6f; (*q)[ParamId::RadioProximity] = 0.6f;
    const int ex = lakePixelX(0.6f), ey = lakePixelY(0.6f);
    EXPECT_EQ(at(ex, ey - 4).objectAt(*q), -1);
    (*q)[ParamId::EchoOn] = 1.0f;
    EXPECT_EQ(at(ex, ey - 4).objectAt(*q), 8);
    (*q)[ParamId::FxOn] = 1.0f;
    // The echo is 0 away and the candle 5. The scan order matters just for equal distances.
    EXPECT_EQ(at(ex, ey - 4).objectAt(*q), 8);  // nearer the echo's point
    EXPECT_EQ(at(ex, ey - 9).objectAt(*q), 9);  // nearer the candle's
    EXPECT_EQ(at(ex, ey - 7).objectAt(*q), 9);  // the echo is 3 away, the candle 2
    (*q)[ParamId::RadioOn] = 1.0f;
    EXPECT_EQ(at(ex, ey - 9).objectAt(*q), 10); // tie with the candle: the radio is scanned first
    // 7 above the anchor the radio and the candle are both 2 away and the echo 3.
    EXPECT_EQ(at(ex, ey - 6 - 1).objectAt(*q), 10);
    // Candle hit radius around its point 9 above: (14, 0) hits, (15, 0) misses.
    auto c = emptyParams();
    (*c)[ParamId::FxOn] = 1.0f;
    (*c)[ParamId::FxDrive] = 0.5f;
    (*c)[ParamId::FxY] = 0.5f;
    EXPECT_EQ(at(314, 200).objectAt(*c), 9);
    EXPECT_EQ(at(315, 200).objectAt(*c), -1);
}

struct SlotState {
    int sel;
    bool pathTool;
};

// Asks for slot 0, 1, 2 and so on until -1, so the list is empty when slot 0 has no control. Codes
// of -2 and lower are real entries and don't end it. The limit of 10 lies above the widest layout
// tested, 8 slots.
std::vector<int> codesOf(const UiState& ui, const Params& p, const Snapshot& s) {
    std::vector<int> codes;
    for (int slot = 0; slot < 10; ++slot) {
        const int c = ui.controlForSlot(slot, p, s);
        if (c == -1)
            break;
        codes.push_back(c);
    }
    return codes;
}

TEST(Layout, ToolBarContents) {
    auto p = emptyParams();
    auto s = clearSnapshot();
    struct Case { int sel; bool pt; std::vector<int> codes; };
    const std::vector<Case> cases = {
        {-1, false, {1382, 1383, 0, 1, 2, 3, 4, 5}},
        {10, true, {61, 1283, 1278, -14, -15, -2}},
        {10, false, {-13, 1278, 1279, 1281, 1280, -4, -2}},
        {9, true, {61, 80, -10, -11, -12, -2}},
        {-1, true, {61, 64, -16, -17, -18, -6, -8, -2}},
        {8, false, {57, 58, 56, -5, -3, -4, -2}},
        {9, false, {74, 75, 76, 77, -10, -4, -2}},
        {0, false, {38, 0, 60, -4, -3, -2}},
        {7, false, {45, 0, 60, -4, -3, -2}},
        {12, false, {}},
    };
    for (const Case& c : cases) {
        UiState ui;
        ui.selectedObject = c.sel;
        ui.pathTool = c.pt;
        EXPECT_EQ(codesOf(ui, *p, *s), c.codes) << c.sel << " " << c.pt;
        // Slots before the first and after the last hold no control; for the empty list the latter
        // is slot 0.
        EXPECT_EQ(ui.controlForSlot(-1, *p, *s), -1);
        EXPECT_EQ(ui.controlForSlot(static_cast<int>(c.codes.size()), *p, *s), -1);
        // The hit test's layout has as many slots as the contents.
        if (!c.codes.empty()) {
            // Were the counts to differ, a click could land on a slot without a control, or a
            // control could have no place to be clicked.
            EXPECT_EQ(toolBarLayout(c.sel, c.pt).count, static_cast<int>(c.codes.size())) << c.sel << " " << c.pt;
        }
    }
    // A host tempo replaces the Tempo slider with the HOST button.
    s->hostTempo = 1;
    UiState ui;
    ui.pathTool = 1;
    EXPECT_EQ(ui.controlForSlot(0, *p, *s), ToolAction::HostTempo);
    ui.selectedObject = 10;
    EXPECT_EQ(ui.controlForSlot(0, *p, *s), ToolAction::HostTempo);
}

TEST(Layout, LilyPanelShowsItsOwnPulse) {
    auto p = emptyParams();
    auto s = clearSnapshot();
    UiState ui;
    ui.selectedObject = 5;
    (*p)[ParamId::ObjectType + 15] = 1.0f; // PULSE
    // Type 1.0 gives 4 x 1.0 + 0.5 = 4.5, so kind 4, and slot 1 holds the pulse parameter of
    // object 5 itself. Kind 3 gets the light control, which has no offset per object.
    EXPECT_EQ(ui.controlForSlot(1, *p, *s), 46 + 5);
    (*p)[ParamId::ObjectType + 15] = 0.75f; // CORE
    EXPECT_EQ(ui.controlForSlot(1, *p, *s), ParamId::Light);
}

TEST(Layout, CandlePathLengthFollowsTheMainPathWhenItDrivesTheCandle) {
    auto p = emptyParams();
    auto s = clearSnapshot();
    UiState ui;
    ui.selectedObject = 9;
    ui.pathTool = 1;
    EXPECT_EQ(ui.controlForSlot(1, *p, *s), ParamId::FxBars);
    (*p)[ParamId::FxOn] = 1.0f;
    (*p)[ParamId::FxPath] = 1.0f;
    // FxOn and FxPath without points of its own mean that the candle rides on the main path, whose
    // length then counts.
    EXPECT_EQ(ui.controlForSlot(1, *p, *s), ParamId::PathLength);
    (*p)[ParamId::FxPathHasPoints] = 1.0f; // its own path
    EXPECT_EQ(ui.controlForSlot(1, *p, *s), ParamId::FxBars);
}

TEST(Layout, PathBarLengthSlider) {
    struct Case {
        const char* what;
        int sel;
        bool waterPath;
        float pathTarget;
        int ownPath;     // target whose own block has a path, 0 none
        bool candleMain; // the main path drives the candle
        int length;
    };
    // The expected code is 64 for the main path and 377 + 100 * (target - 2) for a target's own
    // length. Object 0 is target 2, so 377; the echo is target 10, so 1177. pathTarget holds the
    // target divided by 10.
    const Case cases[] = {
        {"pointer dot, main path on it", -1, true, 0.1f, 0, false, 64},
        {"object without any path", 0, false, 0.0f, 0, false, 64},
        {"object while the main path has another target", 0, false, 0.3f, 0, false, 377},
        {"object with its own path", 0, false, 0.0f, 2, false, 377},
        {"object the main path drives", 0, false, 0.2f, 2, false, 64},
        {"echo the main path drives", 8, false, 1.0f, 0, false, 64},
        {"echo with the main path on the candle", 8, false, 0.0f, 0, true, 1177},
        {"nothing selected, first own path", -1, false, 0.0f, 4, false, 577},
        {"nothing selected, main target", -1, false, 0.5f, 0, false, 64},
        {"nothing selected, nothing anywhere", -1, false, 0.0f, 0, false, 64},
    };
    auto s = clearSnapshot();
    for (const Case& c : cases) {
        // New parameters for each case, or a HasPath flag from an earlier row would change later
        // answers.
        auto p = emptyParams();
        (*p)[ParamId::PathTarget] = c.pathTarget;
        if (c.ownPath)
            (*p)[pathBlockIndex(c.ownPath) + BlockHasPath] = 1.0f;
        if (c.candleMain) {
            (*p)[ParamId::FxOn] = 1.0f;
            (*p)[ParamId::FxPath] = 1.0f;
        }
        UiState ui;
        ui.pathTool = 1;
        ui.selectedObject = c.sel;
        ui.waterPathSelected = c.waterPath;
        EXPECT_EQ(ui.controlForSlot(1, *p, *s), c.length) << c.what;
    }
}

TEST(Layout, PathBarsIndex) {
    auto p = emptyParams();
    PathBinding main{1, 81, 63, 65, 64, true, true};
    (*p)[ParamId::PathStretch] = 0.5f; // x2 -> 1
    (*p)[ParamId::PathLength] = 1.0f;  // 4 bars -> 3
    // Indexes add where lengths multiply: 4 bars is index 3, x2 adds 1, and the sum 4 stands for 8
    // bars.
    EXPECT_EQ(pathBarsIndex(main, *p), 4);
    (*p)[ParamId::PathStretch] = 1.0f;
    EXPECT_EQ(pathBarsIndex(main, *p), 5);
    // The fifth number, 477, is the parameter with this path's length. While parameter 474 is 0
    // the length stored there is ignored.
    PathBinding own{3, 478, 475, 476, 477, false, false};
    (*p)[477] = 0.0f;
    EXPECT_EQ(pathBarsIndex(own, *p), 4); // never given a path: shows 8 bars
    (*p)[474] = 0.25f;                    // its length was chosen before a path
    EXPECT_EQ(pathBarsIndex(own, *p), 0);
    (*p)[474] = 1.0f;
    (*p)[477] = 0.2f;
    EXPECT_EQ(pathBarsIndex(own, *p), 1);
    (*p)[477] = 1.0f;
    EXPECT_EQ(pathBarsIndex(own, *p), 5);
}

} // namespace
} // namespace lake
