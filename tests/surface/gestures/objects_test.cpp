// Objects under the pointer: placing from the shelf (type last, nothing with the slots
// full), moving (leaving the paths that drive it first), the boat's double click, removing
// (position and strength kept), and Control with a left press as a right press.
#include "tests/surface/gestures/gesture_fixture.h"

#include <cstring>

namespace gestures {
namespace {

// Pressing on the water writes the whole new stone at once, before any drag, and the same press
// goes on as a move of that stone. The full list of host calls is compared, so a changed order
// fails as surely as a changed value.
TEST_F(GestureTest, ClickOnAShelfKindThenOnTheWaterPlacesIt) {
    attach(true);
    putObject(0, 3, 0.1f, 0.1f); // slot 0 in use: the new stone takes slot 1
    click(shelfX(1), kShelfY);   // BASS
    // The shelf click's own calls are dropped here, so the list below holds just what the press on
    // the water sends.
    sink.calls.clear();
    press(300, 200);
    const float u = lakeU(300), v = lakeV(200);
    std::vector<SinkCall> want;
    // Type comes last because a type other than 0 is what puts the slot in use: written earlier,
    // the stone would show for a moment at the slot's old position. X, Y and type lie 3 apart per
    // slot, strength and pulse 1 apart, so slot 1 is + 3 for the former and + 1 for the latter.
    for (auto [id, value] : std::initializer_list<std::pair<int, float>>{
             {ParamId::ObjectX + 3, u}, {ParamId::ObjectY + 3, v}, {ParamId::ObjectStrength + 1, 0.91f},
             {ParamId::ObjectPulse + 1, 1.0f / 3.0f}, {ParamId::ObjectType + 3, 0.25f}}) {
        // Each value gets a closed begin, perform and end of its own, so X and Y can be begun
        // again for the move that follows.
        want.push_back({SinkCall::Begin, static_cast<std::uint32_t>(id), 0.0f});
        want.push_back({SinkCall::Perform, static_cast<std::uint32_t>(id), value});
        want.push_back({SinkCall::End, static_cast<std::uint32_t>(id), 0.0f});
    }
    // Then the new object moves with the pointer as one gesture.
    want.push_back({SinkCall::Begin, ParamId::ObjectX + 3, 0.0f});
    want.push_back({SinkCall::Begin, ParamId::ObjectY + 3, 0.0f});
    EXPECT_EQ(sink.calls, want);
    EXPECT_EQ(surface.ui.draggedObject, 1);
    EXPECT_EQ(surface.ui.selectedObject, 1);
    // Tool 0 means none chosen: one shelf click places one object.
    EXPECT_EQ(surface.ui.tool, 0);
    drag(350, 230);
    release();
    EXPECT_FLOAT_EQ(param(ParamId::ObjectX + 3), lakeU(350));
    EXPECT_FLOAT_EQ(param(ParamId::ObjectY + 3), lakeV(230));
    // The move's two gestures stay open through the drag and are closed at the release, Y last.
    EXPECT_EQ(sink.calls.back(), (SinkCall{SinkCall::End, ParamId::ObjectY + 3, 0.0f}));
}

TEST_F(GestureTest, EachShelfKindPlacesItsObject) {
    struct Case {
        int kind;
        int onId;     // switched on by the placement
        int xId;      // position written
        // For a stone this is its kind divided by 4, so kind 3 gives 0.75; the echo, candle and
        // radio have a plain switch, which goes to 1.
        float typeValue;
    };
    // Kind 6 is left out because it is the path tool, which places no object.
    const Case cases[] = {
        {1, ParamId::ObjectType, ParamId::ObjectX, 0.25f}, {2, ParamId::ObjectType, ParamId::ObjectX, 0.5f},
        {3, ParamId::ObjectType, ParamId::ObjectX, 0.75f}, {4, ParamId::ObjectType, ParamId::ObjectX, 1.0f},
        {5, ParamId::EchoOn, ParamId::EchoX, 1.0f},       {7, ParamId::FxOn, ParamId::FxDrive, 1.0f},
        {8, ParamId::RadioOn, ParamId::RadioPan, 1.0f},
    };
    for (const Case& c : cases) {
        // The stones all expect slot 0, so the one from the case before has to be gone.
        clearLake();
        surface.ui = lake::UiState();
        // Blend and bypass start at the opposite of what the checks for kinds 8 and 7 expect, so
        // those pass through the placement's own writes and not through defaults.
        param(ParamId::RadioBlend) = 0.0f;
        param(ParamId::FxBypass) = 1.0f;
        click(shelfX(c.kind), kShelfY);
        click(250, 180);
        EXPECT_FLOAT_EQ(param(c.onId), c.typeValue) << c.kind;
        EXPECT_FLOAT_EQ(param(c.xId), lakeU(250)) << c.kind;
        // For each of these objects the vertical position is the parameter right after the
        // horizontal one.
        EXPECT_FLOAT_EQ(param(c.xId + 1), lakeV(180)) << c.kind;
        if (c.kind == 8) {
            EXPECT_EQ(param(ParamId::RadioBlend), 1.0f); // a silent blend would hide the boat
        }
        if (c.kind == 7) {
            EXPECT_EQ(param(ParamId::FxBypass), 0.0f);
        }
    }
}

// With no free slot neither way of placing may write a parameter, yet the tool stays chosen.
TEST_F(GestureTest, NothingIsPlacedWithEverySlotInUse) {
    for (int k = 0; k < lake::kObjectSlots; ++k)
        putObject(k, 2, 0.1f * static_cast<float>(k + 1), 0.05f);
    // A full copy is compared bytewise at the end, so a stray write to an unrelated parameter is
    // caught too.
    const lake::Params before = params();
    // Pressed on the water, and dragged from the shelf onto it.
    click(shelfX(1), kShelfY);
    press(300, 250);
    EXPECT_EQ(surface.ui.draggedObject, -1);
    EXPECT_EQ(surface.ui.tool, 1); // the tool stays chosen
    release();
    press(shelfX(1), kShelfY);
    drag(300, 250);
    // Entering the water used up the attempt. The tool is no longer armed, so the further drag and
    // the release do not try again.
    EXPECT_EQ(surface.toolArmed, 0);
    EXPECT_EQ(surface.ui.tool, 1);
    drag(320, 260);
    release();
    EXPECT_EQ(std::memcmp(before.values, params().values, sizeof(before.values)), 0);
}

// A tool dragged off the shelf becomes an object at the first drag event over the water, and the
// rest of that drag moves it.
TEST_F(GestureTest, ShelfToolDraggedOntoTheWaterIsPlacedWhereItEnters) {
    press(shelfX(2), kShelfY); // GLASS
    drag(300, 330);            // still over the shelf: nothing yet
    EXPECT_EQ(param(ParamId::ObjectType), 0.0f);
    // Row 314 still counts as water while row 330 above was shelf, so the change falls between the
    // two.
    drag(300, 314); // the water's last row
    EXPECT_EQ(param(ParamId::ObjectType), 0.5f);
    EXPECT_FLOAT_EQ(param(ParamId::ObjectY), lakeV(314));
    drag(200, 150);
    release();
    EXPECT_FLOAT_EQ(param(ParamId::ObjectX), lakeU(200));
    EXPECT_FLOAT_EQ(param(ParamId::ObjectY), lakeV(150));
    // Released over the water without a drag: placed at the release.
    clearLake();
    press(shelfX(3), kShelfY);
    // This moves the pointer without a drag event, which leaves the placing to the release.
    at(400, 250);
    release();
    EXPECT_EQ(param(ParamId::ObjectType), 0.75f);
    EXPECT_FLOAT_EQ(param(ParamId::ObjectX), lakeU(400));
}

// A running path decides where its object is drawn, so a move has to switch that path off before
// the pointer's position can hold. Each case names the switch that must fall and, where there is
// one, a path of another target that must go on.
TEST_F(GestureTest, MovingAnObjectFirstLeavesThePathsThatDriveIt) {
    struct Case {
        const char* name;
        std::function<void(GestureTest&)> setup;
        float u, v;    // where the object stands
        int stoppedId; // the value that must be 0 after the first drag
        int xId;
        int keptId; // another path's On value that must stay 1, or -1
    };
    // Paths are numbered by target, which is the object's slot plus 2: block 2 belongs to slot 0
    // and block 10 to the echo in slot 8.
    const int ownOn2 = lake::pathBlockIndex(2) + lake::BlockOn;
    const int ownOn10 = lake::pathBlockIndex(10) + lake::BlockOn;
    const Case cases[] = {
        {"object on its own path",
         [](GestureTest& t) {
             t.putObject(0, 1, 0.4f, 0.4f);
             // The block's first value says that it holds a path; BlockOn says that the path runs.
             t.param(lake::pathBlockIndex(2)) = 1.0f;
             t.param(lake::pathBlockIndex(2) + lake::BlockOn) = 1.0f;
             t.param(ParamId::PathTarget) = 0.1f; // the main path is the pointer dot's
             t.param(ParamId::PathOn) = 1.0f;
         },
         0.4f, 0.4f, ownOn2, ParamId::ObjectX, ParamId::PathOn},
        {"object on the main path",
         [](GestureTest& t) {
             t.putObject(1, 1, 0.4f, 0.4f);
             // PathTarget stores the target divided by 10, so 0.3 is target 3, the object in slot
             // 1.
             t.param(ParamId::PathTarget) = 0.3f;
             t.param(ParamId::PathOn) = 1.0f;
         },
         0.4f, 0.4f, ParamId::PathOn, ParamId::ObjectX + 3, -1},
        {"echo on its own path",
         [](GestureTest& t) {
             t.param(ParamId::EchoOn) = 1.0f;
             t.param(ParamId::EchoX) = 0.4f;
             t.param(ParamId::EchoY) = 0.4f;
             t.param(lake::pathBlockIndex(10)) = 1.0f;
             t.param(lake::pathBlockIndex(10) + lake::BlockOn) = 1.0f;
         },
         0.4f, 0.4f, ownOn10, ParamId::EchoX, -1},
        {"candle on its own path",
         [](GestureTest& t) {
             t.param(ParamId::FxOn) = 1.0f;
             t.param(ParamId::FxDrive) = 0.4f;
             t.param(ParamId::FxY) = 0.4f;
             // With points of its own the candle does not follow the main path, so dragging it
             // must leave PathOn alone.
             t.param(ParamId::FxPathHasPoints) = 1.0f;
             t.param(ParamId::FxPath) = 1.0f;
             t.param(ParamId::PathOn) = 1.0f; // another path: stays
             t.param(ParamId::PathTarget) = 0.1f;
         },
         0.4f, 0.4f, ParamId::FxPath, ParamId::FxDrive, ParamId::PathOn},
        {"candle on the main path",
         [](GestureTest& t) {
             t.param(ParamId::FxOn) = 1.0f;
             t.param(ParamId::FxDrive) = 0.4f;
             t.param(ParamId::FxY) = 0.4f;
             // FxPath without FxPathHasPoints makes the candle follow the main path, so here
             // PathOn is the switch that has to fall.
             t.param(ParamId::FxPath) = 1.0f;
             t.param(ParamId::PathOn) = 1.0f;
         },
         0.4f, 0.4f, ParamId::PathOn, ParamId::FxDrive, -1},
        {"radio on its path",
         [](GestureTest& t) {
             t.param(ParamId::RadioOn) = 1.0f;
             t.param(ParamId::RadioPan) = 0.4f;
             t.param(ParamId::RadioProximity) = 0.4f;
             t.param(ParamId::RadioPathHasPoints) = 1.0f;
             t.param(ParamId::RadioPath) = 1.0f;
         },
         0.4f, 0.4f, ParamId::RadioPath, ParamId::RadioPan, -1},
    };
    for (const Case& c : cases) {
        clearLake();
        surface.ui = lake::UiState();
        c.setup(*this);
        // The candle and the boat are pressed 5 rows above their stored point. The drag still
        // stores the pointer's own position, so those 5 rows are not carried along as an offset.
        const int lift = c.xId == ParamId::FxDrive || c.xId == ParamId::RadioPan ? 5 : 0;
        press(hitX(c.u), hitY(c.v) - lift);
        // A press that missed would leave -1 here, and the checks after it would say nothing about
        // moving.
        ASSERT_GE(surface.ui.draggedObject, 0) << c.name;
        EXPECT_EQ(param(c.stoppedId), 1.0f) << c.name << ": the press alone stops nothing";
        drag(200, 160);
        EXPECT_EQ(param(c.stoppedId), 0.0f) << c.name;
        EXPECT_FLOAT_EQ(param(c.xId), lakeU(200)) << c.name;
        EXPECT_FLOAT_EQ(param(c.xId + 1), lakeV(160)) << c.name;
        if (c.keptId >= 0) {
            EXPECT_EQ(param(c.keptId), 1.0f) << c.name << ": another target's path stopped";
        }
        // Ends the move, so the next case does not start with a gesture still open.
        release();
    }
}

// Hit testing follows the position in the published snapshot, not the stored parameters, while the
// object's path runs.
TEST_F(GestureTest, AnObjectOnARunningPathIsHitWhereItIsDrawn) {
    putObject(0, 1, 0.2f, 0.2f);
    param(lake::pathBlockIndex(2)) = 1.0f;
    param(lake::pathBlockIndex(2) + lake::BlockOn) = 1.0f;
    // Target 1 is the pointer dot. Giving it the main path leaves block 2 as the one path of slot
    // 0.
    param(ParamId::PathTarget) = 0.1f;
    publish([](lake::Snapshot& s) {
        s.targetPaths[2].x = 0.7f;
        s.targetPaths[2].y = 0.6f;
        s.targetPaths[2].moving = 1;
    });
    press(hitX(0.2f), hitY(0.2f)); // where it was stored: open water
    EXPECT_EQ(surface.playingWater, 1);
    release();
    press(hitX(0.7f), hitY(0.6f));
    EXPECT_EQ(surface.ui.draggedObject, 0);
    release();
}

// The path has to stop as well: left running, it would carry the boat away from the centre again.
TEST_F(GestureTest, DoubleClickOnTheBoatBringsItHome) {
    param(ParamId::RadioOn) = 1.0f;
    param(ParamId::RadioPan) = 0.2f;
    param(ParamId::RadioProximity) = 0.7f;
    param(ParamId::RadioPath) = 1.0f;
    param(ParamId::RadioPathHasPoints) = 1.0f;
    // A double click arrives as a plain click followed by one with count 2, so the first must not
    // disturb the second.
    click(hitX(0.2f), hitY(0.7f) - 5);
    click(hitX(0.2f), hitY(0.7f) - 5, 2);
    EXPECT_EQ(param(ParamId::RadioPath), 0.0f);
    EXPECT_EQ(param(ParamId::RadioPan), 0.5f);
    EXPECT_EQ(param(ParamId::RadioProximity), 0.5f);
    EXPECT_EQ(surface.ui.selectedObject, 10);
    EXPECT_EQ(surface.ui.draggedObject, -1);
}

// The press lands far from the candle at (0.8, 0.8) and still takes hold of it. There is one
// candle, so its tool moves the one that is there instead of placing another.
TEST_F(GestureTest, CandleToolWhileTheCandleIsOnDragsIt) {
    click(shelfX(7), kShelfY); // FX off: armed
    param(ParamId::FxOn) = 1.0f; // turned on from outside (the host)
    param(ParamId::FxDrive) = 0.8f;
    param(ParamId::FxY) = 0.8f;
    press(150, 150);
    EXPECT_EQ(surface.ui.draggedObject, 9);
    EXPECT_EQ(surface.ui.selectedObject, 9);
    drag(160, 160);
    release();
    EXPECT_FLOAT_EQ(param(ParamId::FxDrive), lakeU(160));
    EXPECT_FLOAT_EQ(param(ParamId::FxY), lakeV(160));
}

// Removing sets the type to 0, which frees the slot, and wipes the object's own path block, but
// leaves the other values for later use.
TEST_F(GestureTest, RemoveKeepsPositionAndStrengthAndEmptiesTheSlot) {
    putObject(3, 2, 0.3f, 0.6f);
    param(ParamId::ObjectStrength + 3) = 0.44f;
    param(ParamId::ObjectPulse + 3) = 0.66f;
    // Slot 3 is target 5.
    const int block = lake::pathBlockIndex(5);
    param(block) = 1.0f;
    param(block + lake::BlockLength) = 0.6f;
    param(block + lake::BlockPoints) = 0.3f;
    param(ParamId::PathTarget) = 0.1f;
    surface.ui.selectedObject = 3;
    // A chosen tool is set up as well, to show that the right press also puts it away.
    surface.ui.tool = 2;
    at(hitX(0.3f), hitY(0.6f));
    surface.onRightClick(lake::ClickInfo());
    EXPECT_EQ(param(ParamId::ObjectType + 9), 0.0f);
    EXPECT_EQ(param(ParamId::ObjectX + 9), 0.3f);
    EXPECT_EQ(param(ParamId::ObjectY + 9), 0.6f);
    EXPECT_EQ(param(ParamId::ObjectStrength + 3), 0.44f);
    EXPECT_EQ(param(ParamId::ObjectPulse + 3), 0.66f);
    // The block is cleared completely, points included, unlike the candle's points, which outlive
    // its removal.
    for (int i = 0; i < lake::kPathBlockSize; ++i)
        EXPECT_EQ(param(block + i), 0.0f) << i;
    EXPECT_EQ(param(ParamId::PathTarget), 0.1f); // another target's main path stays
    EXPECT_EQ(surface.ui.selectedObject, -1);
    EXPECT_EQ(surface.ui.tool, 0);
}

TEST_F(GestureTest, RemovingEchoCandleAndRadio) {
    struct Case {
        int slot;
        int onId;
        // The echo has no such flag because its own path lives in a path block, like a stone's.
        int hasPointsId; // -1 none
    };
    const Case cases[] = {{8, ParamId::EchoOn, -1},
                          {9, ParamId::FxOn, ParamId::FxPathHasPoints},
                          {10, ParamId::RadioOn, ParamId::RadioPathHasPoints}};
    for (const Case& c : cases) {
        clearLake();
        param(c.onId) = 1.0f;
        if (c.hasPointsId >= 0)
            param(c.hasPointsId) = 1.0f;
        // Set in each case, so removing the echo or the radio is shown to leave the candle's
        // points alone too.
        param(ParamId::FxPathPoints) = 0.33f;
        surface.removeObject(c.slot);
        EXPECT_EQ(param(c.onId), 0.0f) << c.slot;
        if (c.hasPointsId >= 0) {
            EXPECT_EQ(param(c.hasPointsId), 0.0f) << c.slot;
        }
        EXPECT_EQ(param(ParamId::FxPathPoints), 0.33f) << "points stay";
    }
}

TEST_F(GestureTest, ControlWithALeftPressIsARightPress) {
    putObject(2, 1, 0.6f, 0.5f);
    // A gesture in progress (water play) is not ended by it.
    press(100, 150);
    ASSERT_EQ(surface.playingWater, 1);
    // The last argument is the Control key. The stone in slot 2 is removed, its type being at + 6,
    // while the water note started by the first press sounds on until the release.
    press(hitX(0.6f), hitY(0.5f), 1, false, true);
    EXPECT_EQ(param(ParamId::ObjectType + 6), 0.0f);
    EXPECT_EQ(surface.playingWater, 1);
    EXPECT_EQ(param(ParamId::PlayWater), 1.0f);
    release();
    EXPECT_EQ(param(ParamId::PlayWater), 0.0f);
    // It closes the menus as a right press does, and plays nothing.
    surface.ui.presetListOpen = 1;
    surface.ui.helpOverlay = 1;
    press(300, 200, 1, false, true);
    EXPECT_EQ(surface.ui.presetListOpen, 0);
    EXPECT_EQ(surface.ui.helpOverlay, 0);
    EXPECT_EQ(surface.playingWater, 0);
    // With the radio menu open the press closes that menu and goes no further, so the help stays,
    // whereas with the preset list open both closed.
    surface.ui.radioMenuOpen = 1;
    surface.ui.helpOverlay = 1;
    press(300, 200, 1, false, true);
    EXPECT_EQ(surface.ui.radioMenuOpen, 0);
    EXPECT_EQ(surface.ui.helpOverlay, 1);
}

// The press on the stone has begun gestures for X and Y. They must be ended before the removal
// writes the position, or the same ids would be begun twice.
TEST_F(GestureTest, RightPressRemovingTheMovedObjectEndsTheMoveFirst) {
    attach(true);
    putObject(0, 1, 0.5f, 0.5f);
    param(ParamId::PathTarget) = 0.2f; // the main path moves it, now at (0.6, 0.5)
    param(ParamId::PathOn) = 1.0f;
    publish([](lake::Snapshot& s) {
        // Target 2 is slot 0, so the stone is drawn and hit at (0.6, 0.5) although (0.5, 0.5) is
        // stored.
        s.mainTarget = 2;
        s.mainPathPosition = {0.6f, 0.5f};
    });
    press(hitX(0.6f), hitY(0.5f));
    ASSERT_EQ(surface.ui.draggedObject, 0);
    surface.onRightClick(lake::ClickInfo());
    EXPECT_EQ(param(ParamId::ObjectType), 0.0f);
    EXPECT_EQ(surface.ui.draggedObject, -1);
    EXPECT_FLOAT_EQ(param(ParamId::ObjectX), 0.6f); // left where it was drawn
    // The fixture checks that no id was begun twice or left open.
}

} // namespace
} // namespace gestures
