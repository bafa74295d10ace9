// Which panel a press lands on and what it does there: the fixed order of the panels (each
// modal for one press), the radio source menu, the DROPS switch, the top bar, the water
// menu, the shelf and the VOICE button.
#include "tests/surface/gestures/gesture_fixture.h"

#include "engine/presets.h"
#include "engine/radio/tape.h"

namespace gestures {
namespace {

// The Preset parameter holds preset n as n / 17, so 17 is the highest number and not the count.
// Presets run from 0 to 17, and 7 / 17 reads back as 7.
int presetOf(const lake::Params& p) { return lake::decodeList(p[ParamId::Preset], 17); }

// The cases with several panels open fix the order: radio menu, then guide, then preset menu. A
// press closes the first open one and stops there, so the panels behind it stay open and the top
// bar does not see it.
TEST_F(GestureTest, OpenPanelsTakeOnePressEachInOrder) {
    struct Case {
        const char* name;
        bool radioMenu, guide, presetMenu;
        // what stays open after one press on HOLD
        bool radioMenuAfter, guideAfter, presetMenuAfter;
    };
    const Case cases[] = {
        {"radio menu", true, false, false, false, false, false},
        {"guide", false, true, false, false, false, false},
        {"preset menu", false, false, true, false, false, false},
        {"radio menu before guide", true, true, false, false, true, false},
        {"guide before preset menu", false, true, true, false, false, true},
        {"radio menu before both", true, true, true, false, true, true},
    };
    for (const Case& c : cases) {
        // Hold starts at 0 in each case, so a press that got through to the HOLD zone would show
        // as 1.
        param(ParamId::Hold) = 0.0f;
        surface.ui.radioMenuOpen = c.radioMenu;
        surface.ui.helpOverlay = c.guide;
        surface.ui.presetListOpen = c.presetMenu;
        click(540, 12); // HOLD
        EXPECT_EQ(param(ParamId::Hold), 0.0f) << c.name << ": the press reached the top bar";
        EXPECT_EQ(surface.ui.radioMenuOpen, c.radioMenuAfter) << c.name;
        EXPECT_EQ(surface.ui.helpOverlay, c.guideAfter) << c.name;
        EXPECT_EQ(surface.ui.presetListOpen, c.presetMenuAfter) << c.name;
    }
    // With nothing open the same press toggles Hold.
    surface.ui = lake::UiState();
    // Column 540, row 12 lies in the HOLD zone (columns 521 to 565, rows 0 to 27). Hold is still 0
    // from the last case, so the toggle gives 1.
    click(540, 12);
    EXPECT_EQ(param(ParamId::Hold), 1.0f);
}

// The position in the menu is not the preset number. Preset 7 comes first and pushes 0 to 6 down
// by one, so cell 7 at (298, 251) holds preset 6. From cell 8 on, position and number agree again.
TEST_F(GestureTest, PresetMenuCellsSelectInDisplayOrder) {
    struct Case {
        int x, y, preset;
    };
    // Display order 7, 0, 1, ..., 6, 8, ..., 17; left column cells 0..8, right 9..17.
    const Case cases[] = {{150, 40, 7}, {150, 70, 0}, {298, 251, 6}, {301, 30, 9}, {489, 279, 17}};
    for (const Case& c : cases) {
        // Preset 3 is not the answer of any case, so a press that selects nothing fails the check.
        surface.selectPreset(3);
        surface.ui.presetListOpen = 1;
        click(c.x, c.y);
        EXPECT_EQ(presetOf(params()), c.preset) << c.x << "," << c.y;
        EXPECT_EQ(surface.ui.presetListOpen, 0);
    }
    // Between the columns: the menu closes and the preset stays.
    surface.selectPreset(3);
    surface.ui.presetListOpen = 1;
    // Column 298 still belongs to the left cells and 301 to the right ones, which leaves 300 in
    // the gap.
    click(300, 40);
    EXPECT_EQ(presetOf(params()), 3);
    EXPECT_EQ(surface.ui.presetListOpen, 0);
}

// Rows 0 to 5 pick a built-in source, row 6 the custom tape, row 7 asks for a file, and row 8
// removes the tape. Row 8 exists only while a tape name is set. A press beside the menu closes it
// and changes nothing else.
TEST_F(GestureTest, RadioMenuRows) {
    // The test keeps its own reference, so the tape outlives the case that removes it from the
    // engine and can be set again for the next one.
    auto tape = std::make_shared<lake::Tape>();
    tape->custom = true;
    tape->name = "TAKE";
    struct Case {
        const char* name;
        int x, y;
        bool hasTape;
        float sourceBefore;
        float sourceAfter;
        bool openFile;
        bool tapeAfter;
    };
    // Source k is stored as k / 6, so row 5 gives 5 / 6 and CUSTOM, the seventh choice, gives 1.
    const float custom = 1.0f;
    const Case cases[] = {
        {"row 0 BRASS", 100, 130, false, 0.5f, 0.0f, false, false},
        {"row 5 RAIN", 100, 245, false, 0.0f, 5.0f / 6.0f, false, false},
        {"row 5 last pixel", 249, 245, false, 0.0f, 5.0f / 6.0f, false, false},
        {"right of the menu", 250, 245, false, 0.0f, 0.0f, false, false},
        {"above the menu", 100, 125, false, 0.5f, 0.5f, false, false},
        {"row 6 CUSTOM without a tape asks for a file", 100, 265, false, 0.0f, 0.0f, true, false},
        {"row 6 CUSTOM with a tape", 100, 265, true, 0.0f, custom, false, true},
        {"row 7 LOAD FILE", 100, 285, true, 0.0f, 0.0f, true, true},
        {"row 7 LOAD FILE without a tape", 100, 285, false, 0.0f, 0.0f, true, false},
        {"row 8 REMOVE SAMPLE", 100, 300, true, custom, 0.0f, false, false},
        {"row 8 keeps a built-in source", 100, 305, true, 0.5f, 0.5f, false, false},
        {"row 8 is outside without a tape name", 100, 295, false, custom, custom, false, false},
    };
    for (const Case& c : cases) {
        // The engine's tape and the name in the UI state are separate, so both are set together.
        // The name decides whether row 8 is there: with an empty one, a press at row 295 counts as
        // outside the menu.
        engine->setTape(c.hasTape ? tape : std::shared_ptr<lake::Tape>());
        surface.ui.tapeName = c.hasTape ? tape->name : std::string();
        param(ParamId::RadioSource) = c.sourceBefore;
        // The request stays raised once set, so it is cleared before each press. Otherwise a LOAD
        // FILE case would make the next one look as if it had asked for a file too.
        surface.ui.openFileRequest = 0;
        // No case presses at -1, so the position checked below can only come from this press.
        surface.openFilePressX = surface.openFilePressY = -1;
        surface.ui.radioMenuOpen = 1;
        click(c.x, c.y);
        EXPECT_EQ(surface.ui.radioMenuOpen, 0) << c.name;
        EXPECT_FLOAT_EQ(param(ParamId::RadioSource), c.sourceAfter) << c.name;
        EXPECT_EQ(surface.ui.openFileRequest, c.openFile ? 1 : 0) << c.name;
        // LOAD FILE only raises the request and leaves the current tape in place. REMOVE SAMPLE is
        // the one row here that takes the tape away.
        EXPECT_EQ(engine->getTape() != nullptr, c.tapeAfter) << c.name;
        if (c.openFile) {
            EXPECT_EQ(surface.openFilePressX, c.x) << c.name;
            EXPECT_EQ(surface.openFilePressY, c.y) << c.name;
        }
    }
}

// Removing the tape while it is the source also moves RadioSource from 1 back to 0. The host sees
// that as a complete Begin, Perform, End gesture, followed by one Dirty call.
TEST_F(GestureTest, RemovingTheSampleTellsTheHost) {
    attach(true);
    auto tape = std::make_shared<lake::Tape>();
    tape->custom = true;
    engine->setTape(tape);
    surface.ui.tapeName = "TAKE";
    param(ParamId::RadioSource) = 1.0f;
    surface.ui.radioMenuOpen = 1;
    // Row 300 is REMOVE SAMPLE, which is there only because the tape name was set above.
    click(100, 300);
    const std::vector<SinkCall> want = {{SinkCall::Begin, ParamId::RadioSource, 0.0f},
                                        {SinkCall::Perform, ParamId::RadioSource, 0.0f},
                                        {SinkCall::End, ParamId::RadioSource, 0.0f},
                                        {SinkCall::Dirty, 0, 0.0f}};
    // The whole list is compared, so an extra or repeated call fails as well as a missing one or a
    // changed order.
    EXPECT_EQ(sink.calls, want);
}

// The switch counts as on only with Drops at 0.5 or near it and some Spray. Turning it on fills in
// a missing Spray, first from the preset and then with 0.25. Turning it off leaves Spray alone, so
// the next press brings the same amount back.
TEST_F(GestureTest, DropsSwitch) {
    struct Case {
        const char* name;
        int preset;
        float drops, spray;
        float dropsAfter, sprayAfter;
    };
    // Preset 0 has Spray 0.27, preset 1 none.
    const Case cases[] = {
        {"off, no spray: the preset's spray", 0, 0.0f, 0.0f, 1.0f, 0.27f},
        {"off, no spray, a preset without: 0.25", 1, 0.0f, 0.0f, 1.0f, 0.25f},
        {"on but no spray counts as off", 0, 1.0f, 0.0f, 1.0f, 0.27f},
        {"on", 0, 1.0f, 0.4f, 0.0f, 0.4f},
        {"off with spray", 0, 0.0f, 0.4f, 1.0f, 0.4f},
        {"a hair of spray is kept", 1, 0.0f, 1e-6f, 1.0f, 1e-6f},
        {"just below on", 0, 0.49f, 0.4f, 1.0f, 0.4f},
    };
    for (const Case& c : cases) {
        // The preset is written as n / 17 and not selected through the surface. The switch needs
        // this number to look up the preset's Spray.
        param(ParamId::Preset) = static_cast<float>(c.preset) / 17.0f;
        param(ParamId::Drops) = c.drops;
        param(ParamId::Spray) = c.spray;
        click(550, 410);
        // The result is exactly 0 or 1. A Drops value of 0.49 becomes 1, not its mirror image
        // 0.51.
        EXPECT_EQ(param(ParamId::Drops), c.dropsAfter) << c.name;
        EXPECT_FLOAT_EQ(param(ParamId::Spray), c.sprayAfter) << c.name;
    }
    // Column 502 is the help line, not the switch.
    param(ParamId::Drops) = 0.0f;
    // Spray is still 0.4 here and Drops is 0, so a press that hit the switch would turn Drops to
    // 1.
    click(502, 410);
    EXPECT_EQ(param(ParamId::Drops), 0.0f);
}

TEST_F(GestureTest, TopBarZonesByColumn) {
    enum Effect { None, Prev, Menu, Next, WaterMenu, Stop, Hold, Guide };
    struct Case {
        int x;
        Effect effect;
    };
    // Each zone is tried at its first and last column and the gaps at their edges. PREV, the
    // preset name and NEXT touch without a gap: 228 is PREV, 229 opens the menu, 371 still does,
    // and 372 is NEXT.
    const Case cases[] = {
        {111, None}, {112, WaterMenu}, {198, WaterMenu}, {199, None}, {204, None}, {205, Prev}, {228, Prev},
        {229, Menu}, {371, Menu},      {372, Next},      {394, Next}, {395, None}, {500, None}, {501, Stop},
        {516, Stop}, {517, None},      {520, None},      {521, Hold}, {565, Hold}, {566, None}, {572, None},
        {573, Guide}, {590, Guide},    {591, None},
    };
    for (const Case& c : cases) {
        // Rows 0 and 27 are the first and last rows of the bar.
        for (int y : {0, 27}) {
            // Preset 7 is first in display order, so PREV has to wrap to 17, while NEXT goes to 0
            // and not to 8.
            surface.selectPreset(7);
            // A menu or guide opened by the previous press would still be open and could take this
            // one, so the UI state starts afresh.
            surface.ui = lake::UiState();
            // With Hold on beforehand, both HOLD, which toggles it, and STOP, which clears it, end
            // at 0. The reset request tells the two apart.
            param(ParamId::Hold) = 1.0f;
            param(ParamId::PathMode) = 1.0f;
            param(ParamId::PlayWater) = 1.0f;
            // The request is a flag in the engine and does not go away with the UI state, so it is
            // cleared by hand before each press.
            engine->resetRequest.store(0);
            click(c.x, y);
            const int preset = presetOf(params());
            EXPECT_EQ(preset, c.effect == Prev ? 17 : (c.effect == Next ? 0 : 7)) << c.x << "," << y;
            EXPECT_EQ(surface.ui.presetListOpen, c.effect == Menu ? 1 : 0) << c.x;
            EXPECT_EQ(surface.ui.waterMenuOpen, c.effect == WaterMenu ? 1 : 0) << c.x;
            EXPECT_EQ(surface.ui.helpOverlay, c.effect == Guide ? 1 : 0) << c.x;
            EXPECT_EQ(engine->resetRequest.load(), c.effect == Stop ? 1 : 0) << c.x;
            EXPECT_EQ(param(ParamId::Hold), (c.effect == Stop || c.effect == Hold) ? 0.0f : 1.0f) << c.x;
            if (c.effect == Stop) {
                EXPECT_EQ(param(ParamId::PathMode), 0.0f);
                EXPECT_EQ(param(ParamId::PlayWater), 0.0f);
            }
        }
    }
    // Row 28 is the sky.
    surface.ui = lake::UiState();
    // Column 150 opens the water menu inside the bar, so only the row can be the reason that
    // nothing opens here.
    click(150, 28);
    EXPECT_EQ(surface.ui.waterMenuOpen, 0);
}

// The cases sit where display order and numbers part: the step back from 0 goes to 7, the step on
// from 6 skips to 8, and the step back from 8 returns to 6. Both ends wrap, 7 back to 17 and 17 on
// to 7.
TEST_F(GestureTest, PresetArrowsWrapInDisplayOrder) {
    struct Case {
        int from, prev, next;
    };
    // Display order: 7, 0, 1, 2, 3, 4, 5, 6, 8, 9, ..., 17.
    const Case cases[] = {{7, 17, 0}, {0, 7, 1}, {6, 5, 8}, {8, 6, 9}, {17, 16, 7}};
    for (const Case& c : cases) {
        surface.selectPreset(c.from);
        click(215, 10);
        EXPECT_EQ(presetOf(params()), c.prev) << "previous of " << c.from;
        // The first click has already moved the preset, so the start is selected again before the
        // other arrow is tried.
        surface.selectPreset(c.from);
        click(380, 10);
        EXPECT_EQ(presetOf(params()), c.next) << "next of " << c.from;
    }
    // The water menu toggles.
    click(150, 10);
    EXPECT_EQ(surface.ui.waterMenuOpen, 1);
    click(150, 10);
    EXPECT_EQ(surface.ui.waterMenuOpen, 0);
}

TEST_F(GestureTest, WaterMenuCellsAndSliders) {
    surface.ui.waterMenuOpen = 1;
    // A cell other than LAKE brings the depth back when it is off.
    param(ParamId::Depth) = 0.0f;
    // Cell i starts at column 12 + 96 i and stands for Water i / 5. Column 209 is 5 pixels into
    // cell 2, which gives 0.4.
    click(12 + 96 * 2 + 5, 50);
    EXPECT_FLOAT_EQ(param(ParamId::Water), 0.4f);
    EXPECT_FLOAT_EQ(param(ParamId::Depth), 0.88f);
    param(ParamId::Depth) = 0.0f;
    // 12 + 96 * 5 + 95 = 587, and row 72 is the last one that counts, since row 73 already does
    // nothing.
    click(587, 72); // the last pixel of cell 5
    EXPECT_FLOAT_EQ(param(ParamId::Water), 1.0f);
    EXPECT_FLOAT_EQ(param(ParamId::Depth), 0.88f);
    // A depth this close to zero shows that LAKE writes nothing to it: both a reset to 0 and a
    // return to 0.88 would be seen.
    param(ParamId::Depth) = 0.0005f;
    click(20, 50); // LAKE keeps its depth
    EXPECT_FLOAT_EQ(param(ParamId::Water), 0.0f);
    EXPECT_FLOAT_EQ(param(ParamId::Depth), 0.0005f);

    struct Case {
        const char* name;
        float water;
        int slider;
        int x;
        int id;
        float value; // -1: unchanged
    };
    // Bar i runs from x = 64 + 144 i over 79 pixels.
    const Case cases[] = {
        {"PULL on LAKE does nothing", 0.0f, 2, 64 + 288 + 40, ParamId::Pull, -1.0f},
        {"DEPTH on LAKE does nothing", 0.0f, 0, 64 + 40, ParamId::Depth, -1.0f},
        {"SPRAY on LAKE", 0.0f, 3, 64 + 432 + 40, ParamId::Spray, 40.0f / 79.0f},
        {"PULL on MIST", 0.4f, 2, 64 + 288 + 40, ParamId::Pull, 40.0f / 79.0f},
        {"SHAPE start of the bar", 0.4f, 1, 64 + 144, ParamId::Shape, 0.0f},
        {"SHAPE before the bar", 0.4f, 1, 160, ParamId::Shape, 0.0f},
        {"SHAPE end of the bar", 0.4f, 1, 64 + 144 + 79, ParamId::Shape, 1.0f},
    };
    for (const Case& c : cases) {
        param(ParamId::Water) = c.water;
        // No case expects 0.3 as a new value, so it marks a slider that was left alone.
        param(c.id) = 0.3f;
        // The button stays down during the checks, because the dragged parameter and the slider
        // group are cleared on release.
        press(c.x, 90);
        EXPECT_FLOAT_EQ(param(c.id), c.value < 0.0f ? 0.3f : c.value) << c.name;
        EXPECT_EQ(surface.ui.draggedParam, c.value < 0.0f ? -1 : c.id) << c.name;
        // Slider i is stored as group -2 - i, so SPRAY is -5. This keeps the sliders apart from
        // -1, which means no group.
        EXPECT_EQ(surface.ui.sliderGroup, c.value < 0.0f ? -1 : -2 - c.slider) << c.name;
        release();
        EXPECT_EQ(surface.ui.draggedParam, -1);
        EXPECT_EQ(surface.ui.sliderGroup, -1);
    }
    // A double click returns SPRAY to the preset's value.
    surface.selectPreset(0);
    surface.ui.waterMenuOpen = 1;
    param(ParamId::Spray) = 0.9f;
    // The last argument is the click count. A single press at this column would set 10 / 79, about
    // 0.13, so 0.27 can only come from the preset.
    click(64 + 432 + 10, 90, 2);
    EXPECT_FLOAT_EQ(param(ParamId::Spray), 0.27f);
    EXPECT_EQ(surface.ui.draggedParam, -1);
    // The gaps between the cells and the sliders do nothing.
    for (int y : {28, 32, 73, 102, 104}) {
        param(ParamId::Water) = 0.4f;
        click(300, y);
        EXPECT_FLOAT_EQ(param(ParamId::Water), 0.4f) << y;
    }
}

// The press opens the gesture and already sends a value, each drag sends one more, and the release
// closes it. A second Begin and End pair would split one movement into two for the host.
TEST_F(GestureTest, WaterMenuSliderIsOneHostGesture) {
    attach(true);
    surface.ui.waterMenuOpen = 1;
    param(ParamId::Water) = 0.4f;
    press(64 + 432 + 10, 90);
    drag(64 + 432 + 20, 80);
    drag(64 + 432 + 30, 20); // the row does not matter while dragging
    release();
    // The SPRAY bar starts at column 496, so the pointer is 10, 20 and 30 pixels into it. The
    // value field matters only for Perform; Begin and End carry 0.
    const std::vector<SinkCall> want = {{SinkCall::Begin, ParamId::Spray, 0.0f},
                                        {SinkCall::Perform, ParamId::Spray, 10.0f / 79.0f},
                                        {SinkCall::Perform, ParamId::Spray, 20.0f / 79.0f},
                                        {SinkCall::Perform, ParamId::Spray, 30.0f / 79.0f},
                                        {SinkCall::End, ParamId::Spray, 0.0f}};
    EXPECT_EQ(sink.calls, want);
}

// WAVE and PATH are chosen without being armed, while the other kinds are armed for placing. ECHO,
// FX and RADIO act differently once their parameter is on: the press selects the existing object
// 8, 9 or 10. FX and RADIO then fall back to tool 0, but ECHO keeps its own tool.
TEST_F(GestureTest, ShelfRulesPerKind) {
    struct Case {
        const char* name;
        int kind;
        int onId; // switched on before the press, or -1
        int tool, armed, selected, pathTool;
    };
    const Case cases[] = {
        {"WAVE", 0, -1, 0, 0, -1, 0},
        {"BASS", 1, -1, 1, 1, -1, 0},
        {"GLASS", 2, -1, 2, 1, -1, 0},
        {"CORE", 3, -1, 3, 1, -1, 0},
        {"PULSE", 4, -1, 4, 1, -1, 0},
        {"ECHO off", 5, -1, 5, 1, -1, 0},
        {"ECHO on selects it and stays armed", 5, ParamId::EchoOn, 5, 1, 8, 0},
        {"PATH", 6, -1, 6, 0, -1, 1},
        {"FX off", 7, -1, 7, 1, -1, 0},
        {"FX on selects the candle", 7, ParamId::FxOn, 0, 0, 9, 0},
        {"RADIO off", 8, -1, 8, 1, -1, 0},
        {"RADIO on selects the boat", 8, ParamId::RadioOn, 0, 0, 10, 0},
    };
    for (const Case& c : cases) {
        clearLake();
        if (c.onId >= 0)
            param(c.onId) = 1.0f;
        surface.ui = lake::UiState();
        // PATH starts with no selection because a selected object changes what it does; that rule
        // has its own check after the table.
        surface.ui.selectedObject = c.kind == 6 ? -1 : 3; // any selection is dropped
        surface.ui.waterPathSelected = 1;
        // The armed state lasts only until the release, so it is read while the button is still
        // down.
        press(shelfX(c.kind), kShelfY);
        EXPECT_EQ(surface.ui.tool, c.tool) << c.name;
        EXPECT_EQ(surface.toolArmed, c.armed) << c.name;
        EXPECT_EQ(surface.ui.selectedObject, c.selected) << c.name;
        EXPECT_EQ(surface.ui.pathTool, c.pathTool) << c.name;
        EXPECT_EQ(surface.ui.waterPathSelected, 0) << c.name;
        release(); // over the shelf: nothing placed, the armed tool waits for the water
        EXPECT_EQ(surface.toolArmed, 0) << c.name;
        EXPECT_EQ(surface.ui.tool, c.tool) << c.name;
    }
    // PATH with an object selected and the path tool off: the path tool for that object.
    clearLake();
    putObject(2, 1, 0.5f, 0.5f);
    surface.ui = lake::UiState();
    surface.ui.selectedObject = 2;
    // Unlike the presses in the table, this one must keep the selection, since the path tool needs
    // to know which object it works on.
    click(shelfX(6), kShelfY);
    EXPECT_EQ(surface.ui.selectedObject, 2);
    EXPECT_EQ(surface.ui.pathTool, 1);
    EXPECT_EQ(surface.ui.tool, 6);
    // The gap between cell 1 and cell 2 is no cell.
    surface.ui = lake::UiState();
    // Cell 1 would give tool 1 and cell 2 tool 2, so tool 0 shows that neither was hit.
    click(140, kShelfY);
    EXPECT_EQ(surface.ui.tool, 0);
    EXPECT_EQ(surface.ui.pathTool, 0);
}

// The three modes are stored as 0, 0.5 and 1. The expected value after press i is order[i], and
// the third press wraps from the last mode to the first.
TEST_F(GestureTest, VoiceButtonCyclesPolyLegatoGlide) {
    const float order[] = {0.0f, 0.5f, 1.0f, 0.0f};
    param(ParamId::VoiceMode) = 0.0f;
    for (int i = 1; i < 4; ++i) {
        click(30, kToolBarY);
        EXPECT_EQ(param(ParamId::VoiceMode), order[i]) << i;
        EXPECT_EQ(surface.ui.draggedParam, -1);
    }
    // A value between the steps steps from its rounded choice.
    param(ParamId::VoiceMode) = 0.3f; // LEGATO
    click(30, kToolBarY);
    EXPECT_EQ(param(ParamId::VoiceMode), 1.0f);
}

// The bar's slots depend on what is selected and on the path tool, so the clicks build on each
// other. The Path click changes the bar from slots of 84 to slots of 73, and the last click here
// finds Done only in the new layout.
TEST_F(GestureTest, ToolBarCommandsRun) {
    // Echo panel: 57, 58, 56, Reverse, Remove, Path, Done in slots of 84.
    param(ParamId::EchoOn) = 1.0f;
    param(ParamId::Reverse) = 0.0f;
    surface.ui.selectedObject = 8;
    click(6 + 84 * 3 + 10, kToolBarY);
    EXPECT_EQ(param(ParamId::Reverse), 1.0f);
    click(6 + 84 * 5 + 10, kToolBarY);
    EXPECT_EQ(surface.ui.pathTool, 1);
    EXPECT_EQ(surface.ui.tool, 6);
    // Path bar of the echo: 8 slots of 73; Done (slot 7) closes everything.
    click(6 + 73 * 7 + 10, kToolBarY);
    EXPECT_EQ(surface.ui.pathTool, 0);
    EXPECT_EQ(surface.ui.selectedObject, -1);
    // Radio panel: RADIO SOURCE opens the menu.
    param(ParamId::RadioOn) = 1.0f;
    // Done has just cleared the selection, so the radio must be selected before its panel takes
    // the place of the bar.
    surface.ui.selectedObject = 10;
    click(20, kToolBarY);
    EXPECT_EQ(surface.ui.radioMenuOpen, 1);
}

} // namespace
} // namespace gestures

namespace gestures {
namespace {

// No fixture is used, so the surface has no engine behind it. The entry points called here must
// return without touching one and leave no object grabbed and no water playing.
TEST(GesturesWithoutEngine, DoNothing) {
    lake::SurfaceLogic surface;
    surface.ui.pointerX = 300;
    surface.ui.pointerY = 200;
    const lake::ClickInfo click;
    surface.onPress(click);
    surface.onDrag(click);
    surface.onHover(click);
    surface.onRightClick(click);
    surface.onButtonUp();
    surface.endDrag();
    // Tool commands are negative numbers, and the loop runs each code from -18 to -1.
    for (int code = -18; code <= -1; ++code)
        surface.runToolCommand(code);
    surface.removeObject(3);
    surface.placeArmedObject();
    surface.placeRadio();
    surface.placeFx();
    surface.clearFxPath();
    EXPECT_EQ(surface.ui.draggedObject, -1);
    EXPECT_EQ(surface.playingWater, 0);
}

} // namespace
} // namespace gestures
