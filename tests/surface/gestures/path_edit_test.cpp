// Paths: a stroke resampled to 48 points (closed loops evenly spaced, open strokes there
// and back), the click-versus-stroke rule, the length and closing thresholds, the stroke's
// point limit, where a stroke is stored and in which order, default paths, and starting,
// pausing and clearing paths from the tool bar.
#include "tests/surface/gestures/gesture_fixture.h"

#include <cmath>
#include <cstring>

#include "engine/presets.h"

namespace gestures {
namespace {

using lake::StrokePoint;

// Resampled points come out of float sums along the stroke, so they are compared with a small
// tolerance; values copied unchanged are compared exactly.
constexpr float kTol = 1e-5f;

// Tool-bar slot x of the path bar (8 slots of 73 columns).
int pathBarX(int slot) { return 6 + 73 * slot + 10; }

// Empty, single and coincident points all have length 0. Spacing points along such a stroke would
// divide by that length, so the result must be marked unusable and still hold finite numbers.
TEST(StrokeToPath, DegenerateStrokesStoreNothing) {
    const std::vector<std::vector<StrokePoint>> strokes = {
        {}, {{0.5f, 0.5f}}, {{0.5f, 0.5f}, {0.5f, 0.5f}}, {{0.2f, 0.3f}, {0.2f, 0.3f}, {0.2f, 0.3f}}};
    for (const auto& s : strokes) {
        const lake::StrokePath p = lake::strokeToPath(s);
        EXPECT_FALSE(p.usable) << s.size() << " points";
        for (float v : p.points)
            EXPECT_TRUE(std::isfinite(v));
    }
}

// The cases close in on the limit from both sides: a weighted length of 0.026 is refused and
// 0.0275 accepted. Unweighted, the vertical 0.04 would pass, so that case also proves the factor.
TEST(StrokeToPath, LengthThresholdCountsVerticalStepsAt055) {
    struct Case {
        float du, dv;
        bool usable;
    };
    const Case cases[] = {
        {0.026f, 0.0f, false}, {0.028f, 0.0f, true},
        {0.0f, 0.04f, false},  // 0.022 weighted
        {0.0f, 0.05f, true},   // 0.0275 weighted
    };
    for (const Case& c : cases) {
        // The middle point lies on the straight line, so the two halves add up to the same length
        // as one step.
        const std::vector<StrokePoint> s = {{0.3f, 0.3f}, {0.3f + c.du / 2, 0.3f + c.dv / 2}, {0.3f + c.du, 0.3f + c.dv}};
        EXPECT_EQ(lake::strokeToPath(s).usable, c.usable) << c.du << " " << c.dv;
    }
}

// A stroke counts as closed when the gap between its ends is below both limits. For long strokes
// 0.12 decides: 0.4 out and 0.3 back is 0.7 long, and 29 % of that would be 0.203. For short ones
// the share decides: 0.175 long allows about 0.051.
TEST(StrokeToPath, ClosingThresholdIsTheSmallerOf29PercentAnd012) {
    struct Case {
        float out, back;
        bool closed;
    };
    // Out along u and back: length out + back, gap out - back.
    const Case cases[] = {
        {0.4f, 0.3f, true},    // gap 0.10 < 0.12
        {0.4f, 0.27f, false},  // gap 0.13 > 0.12 (29 % would allow 0.19)
        {0.1f, 0.075f, true},  // gap 0.025 < 0.29 x 0.175
        {0.1f, 0.05f, false},  // gap 0.05 > 0.29 x 0.15
    };
    for (const Case& c : cases) {
        const std::vector<StrokePoint> s = {{0.2f, 0.5f}, {0.2f + c.out, 0.5f}, {0.2f + c.out - c.back, 0.5f}};
        const lake::StrokePath p = lake::strokeToPath(s);
        ASSERT_TRUE(p.usable);
        EXPECT_EQ(p.closed, c.closed) << c.out << " " << c.back;
    }
}

TEST(StrokeToPath, ClosedLoopIsEvenlySpacedByArcLength) {
    // A square in the stroke's measure (0.4 across, 0.4 / 0.55 down), ending just short of
    // its start: length 1.6, so the corners are points 12, 24 and 36.
    const float h = 0.4f / 0.55f;
    // The end is 0.02 below the start, which counts as 0.011 and so closes the loop. That gap is
    // part of the 1.6, giving four sides of 0.4 with 12 steps each.
    const std::vector<StrokePoint> s = {{0.2f, 0.1f}, {0.6f, 0.1f}, {0.6f, 0.1f + h}, {0.2f, 0.1f + h}, {0.2f, 0.12f}};
    const lake::StrokePath p = lake::strokeToPath(s);
    ASSERT_TRUE(p.usable);
    ASSERT_TRUE(p.closed);
    // Point i has its u at index 2 * i and its v right after it.
    struct Want {
        int i;
        float u, v;
    };
    // Point 47 is one step before the start: a step of 1.6 / 48 in the stroke's measure is h / 12
    // in v.
    const Want want[] = {{0, 0.2f, 0.1f}, {6, 0.4f, 0.1f}, {12, 0.6f, 0.1f}, {18, 0.6f, 0.1f + h / 2},
                         {24, 0.6f, 0.1f + h}, {36, 0.2f, 0.1f + h}, {47, 0.2f, 0.1f + h / 12}};
    for (const Want& w : want) {
        EXPECT_NEAR(p.points[2 * w.i], w.u, kTol) << w.i;
        // An error in length grows by 1 / 0.55, about 1.8 times, when it is turned into v; the
        // doubled tolerance leaves room for that.
        EXPECT_NEAR(p.points[2 * w.i + 1], w.v, 2 * kTol) << w.i;
    }
    // Along the straight sides every step is the same 1.6 / 48.
    for (int i = 1; i <= 12; ++i)
        EXPECT_NEAR(p.points[2 * i] - p.points[2 * i - 2], 1.6f / 48.0f, kTol) << i;
}

// An open stroke has to return to its start to repeat without a jump, so points 0 to 24 run out
// and 25 to 47 come back over the same places.
TEST(StrokeToPath, OpenStrokeRunsToItsEndAtPoint24AndBack) {
    const std::vector<StrokePoint> s = {{0.1f, 0.5f}, {0.4f, 0.5f}, {0.7f, 0.52f}};
    const lake::StrokePath p = lake::strokeToPath(s);
    ASSERT_TRUE(p.usable);
    // The ends are 0.6 apart, far over the 0.12 limit for closing.
    ASSERT_FALSE(p.closed);
    EXPECT_EQ(p.points[0], 0.1f); // the first point is kept exactly
    EXPECT_EQ(p.points[1], 0.5f);
    EXPECT_NEAR(p.points[48], 0.7f, 1e-6f); // point 24 is the stroke's end
    EXPECT_NEAR(p.points[49], 0.52f, 1e-6f);
    // Point i out pairs with point 48 - i back: 1 with 47, up to 23 with 25. Points 0 and 24 are
    // the turning points and have no partner.
    for (int i = 1; i < 24; ++i) {
        EXPECT_NEAR(p.points[2 * i], p.points[2 * (48 - i)], 1e-6f) << i; // there and back alike
        EXPECT_NEAR(p.points[2 * i + 1], p.points[2 * (48 - i) + 1], 1e-6f) << i;
    }
    // Closer together near both ends than in the middle.
    EXPECT_LT(p.points[2] - p.points[0], p.points[26] - p.points[24]);
    // Indices 46 and 48 are points 23 and 24, and 24 and 26 are points 12 and 13, so the step into
    // the far end is compared with one halfway out.
    EXPECT_LT(p.points[48] - p.points[46], p.points[26] - p.points[24]);
}

// A drag adds a point when it is at least about 0.004 from the last stored one, with rows weighted
// by 0.55, and the stroke stops growing at its limit.
TEST_F(GestureTest, StrokePointsNeedAStepAndStopAt4096) {
    click(shelfX(6), kShelfY);
    press(100, 200);
    // Stroke target 1 is the pointer dot, chosen because no object is selected or under the press;
    // 0 means that no stroke is being drawn.
    ASSERT_EQ(surface.ui.strokeTarget, 1);
    EXPECT_EQ(surface.ui.stroke.size(), 1u);
    drag(102, 200); // 2/577 < 0.004
    EXPECT_EQ(surface.ui.stroke.size(), 1u);
    // The distance is taken from the stored point at 100, not from the refused one at 102;
    // otherwise slow drawing would never add a point.
    drag(103, 200); // 3/577
    EXPECT_EQ(surface.ui.stroke.size(), 2u);
    drag(103, 201); // 0.55/189
    EXPECT_EQ(surface.ui.stroke.size(), 2u);
    // Three rows count as 3 x 0.55 / 189, about 0.009.
    drag(103, 203);
    EXPECT_EQ(surface.ui.stroke.size(), 3u);
    // The pointer leaps 180 columns each time, so every drag is far enough to count, and 5000 of
    // them on top of the 3 points overrun the limit.
    for (int i = 0; i < 5000; ++i)
        drag(i % 2 ? 120 : 300, 150 + (i % 7));
    EXPECT_EQ(surface.ui.stroke.size(), lake::kMaxStrokePoints);
    release();
    EXPECT_EQ(surface.ui.strokeTarget, 0);
    EXPECT_EQ(param(ParamId::PathOn), 1.0f); // the long stroke is stored
    EXPECT_EQ(surface.ui.stroke.size(), lake::kMaxStrokePoints); // kept until the next stroke
}

// A press and release counts as a click when the pointer moved little and the stroke gained no
// point. Anything more is a stroke, but these are all too short to store, so the parameters stay
// as they were either way.
TEST_F(GestureTest, AClickWithThePathToolSelectsThePathBarAndStoresNothing) {
    putObject(0, 1, 0.5f, 0.5f);
    const int x = hitX(0.5f), y = hitY(0.5f);
    struct Case {
        const char* name;
        int dx, dy;
        bool click;
    };
    // One pixel each way is about 0.0034 in the stroke's measure and adds no point. Two rows are 2
    // x 0.55 / 189, about 0.0058, and do, although that is no farther in pixels than the sideways
    // move that still counts as a click.
    const Case cases[] = {
        {"no move", 0, 0, true},
        {"two pixels: no new point", 2, 0, true},
        {"three pixels but a new point", 3, 0, false},
        {"one pixel each way", 1, 1, true},
        {"two pixels down: a new point", 0, 2, false},
        {"four pixels", 4, 0, false},
    };
    for (const Case& c : cases) {
        surface.ui = lake::UiState();
        click(shelfX(6), kShelfY);
        const lake::Params before = params();
        press(x, y);
        // The press on the object makes it the stroke's target: slot 0 is target 2.
        EXPECT_EQ(surface.ui.strokeTarget, 2) << c.name;
        EXPECT_EQ(surface.ui.stroke.size(), 2u) << c.name; // the object's position, then the pointer
        drag(x + c.dx, y + c.dy);
        release();
        EXPECT_EQ(std::memcmp(before.values, params().values, sizeof(before.values)), 0) << c.name;
        // A click selects the object; a stroke that was too short selects nothing.
        EXPECT_EQ(surface.ui.selectedObject, c.click ? 0 : -1) << c.name;
        EXPECT_EQ(surface.ui.pathTool, 1) << c.name;
        EXPECT_EQ(surface.ui.tool, 6) << c.name;
    }
}

// Replacing the points of a running path takes three steps: switch it off, write the points,
// switch it on. In another order the path would run for a while over a mix of old and new points.
TEST_F(GestureTest, StrokeForThePointerDotStopsWritesThenStarts) {
    attach(true);
    param(ParamId::PathTarget) = 0.1f;
    param(ParamId::PathOn) = 1.0f;
    // 48 points with two values each. The old value 0.9 can then be told from the new start.
    for (int i = 0; i < 96; ++i)
        param(ParamId::PathPoints + i) = 0.9f;
    surface.ui.pathTool = 1;
    surface.ui.tool = 6;
    // The stroke goes to the pointer dot because its path is selected and no object is.
    surface.ui.waterPathSelected = 1;
    press(100, 200);
    drag(250, 200);
    drag(400, 200);
    sink.calls.clear();
    // The sink notes this parameter's value at every call, in step with the list of calls, which
    // shows what the points held when each notice went out.
    sink.watchIndex = ParamId::PathPoints;
    release();
    int stopAt = -1, startAt = -1;
    for (std::size_t i = 0; i < sink.calls.size(); ++i) {
        if (sink.calls[i] == SinkCall{SinkCall::Perform, ParamId::PathOn, 0.0f})
            stopAt = static_cast<int>(i);
        if (sink.calls[i] == SinkCall{SinkCall::Perform, ParamId::PathOn, 1.0f})
            startAt = static_cast<int>(i);
    }
    // Both are used as indices below, so a missing call has to end the test here.
    ASSERT_GE(stopAt, 0);
    ASSERT_GT(startAt, stopAt);
    EXPECT_EQ(sink.watched[stopAt], 0.9f);          // stopped before the points changed
    EXPECT_EQ(sink.watched[startAt], lakeU(100));   // started after
    EXPECT_EQ(sink.calls.back().op, SinkCall::Dirty); // the host learns of the points
    // Index 48 is the u of point 24, the far end of an open stroke.
    EXPECT_NEAR(param(ParamId::PathPoints + 48), lakeU(400), 1e-6f);
    EXPECT_EQ(param(ParamId::PathTarget), 0.1f);
    EXPECT_EQ(surface.ui.waterPathSelected, 1);
    EXPECT_EQ(surface.ui.selectedObject, -1);
}

// Stones use the main path while it is free and their own block otherwise; the candle and the
// radio have points of their own. Each case checks where the points land and which switches change
// with them.
TEST_F(GestureTest, StrokesGoWhereTheirTargetsPathLives) {
    struct Case {
        const char* name;
        std::function<void(GestureTest&)> setup;
        int selected;
        // Index of the first point's u in the place where the stroke should be stored.
        int pointsIndex;
        std::vector<std::pair<int, float>> after;
    };
    const int block2 = lake::pathBlockIndex(2);
    const Case cases[] = {
        {"object, main path free: the main path",
         [](GestureTest& t) { t.putObject(0, 1, 0.3f, 0.3f); }, 0, ParamId::PathPoints,
         {{ParamId::PathTarget, 0.2f}, {ParamId::PathOn, 1.0f}}},
        {"object, main path busy: its own block",
         [](GestureTest& t) {
             t.putObject(0, 1, 0.3f, 0.3f);
             // A target in PathTarget is enough to make the main path count as taken; this case
             // does not switch PathOn on.
             t.param(ParamId::PathTarget) = 0.1f;
         },
         0, block2 + lake::BlockPoints,
         {{block2, 1.0f}, {block2 + lake::BlockOn, 1.0f}, {block2 + lake::BlockLength, 0.8f},
          {ParamId::PathTarget, 0.1f}}},
        {"candle on the main path gets its own points",
         [](GestureTest& t) {
             t.param(ParamId::FxOn) = 1.0f;
             t.param(ParamId::FxDrive) = 0.3f;
             t.param(ParamId::FxY) = 0.3f;
             // FxPath is on without points of its own, so the candle is following the main path.
             // The stroke gives it its own points, and the main path, which then moves nothing, is
             // stopped and set back to mode 0.
             t.param(ParamId::FxPath) = 1.0f;
             t.param(ParamId::PathOn) = 1.0f;
             t.param(ParamId::PathMode) = 0.5f;
         },
         9, ParamId::FxPathPoints,
         {{ParamId::FxPathHasPoints, 1.0f}, {ParamId::FxPath, 1.0f}, {ParamId::PathOn, 0.0f},
          {ParamId::PathMode, 0.0f}}},
        {"radio",
         [](GestureTest& t) {
             t.param(ParamId::RadioOn) = 1.0f;
             t.param(ParamId::RadioPan) = 0.3f;
             t.param(ParamId::RadioProximity) = 0.3f;
         },
         10, ParamId::RadioPathPoints, {{ParamId::RadioPathHasPoints, 1.0f}, {ParamId::RadioPath, 1.0f}}},
    };
    for (const Case& c : cases) {
        clearLake();
        surface.ui = lake::UiState();
        c.setup(*this);
        surface.ui.selectedObject = c.selected;
        surface.ui.pathTool = 1;
        surface.ui.tool = 6;
        press(500, 300); // the press need not be on the object
        drag(450, 200);
        drag(400, 120);
        release();
        // The object's position is put in front of the pointer's points, so the path starts there
        // and not at (500, 300).
        EXPECT_FLOAT_EQ(param(c.pointsIndex), 0.3f) << c.name << ": starts at the object";
        EXPECT_FLOAT_EQ(param(c.pointsIndex + 1), 0.3f) << c.name;
        EXPECT_NEAR(param(c.pointsIndex + 48), lakeU(400), 1e-6f) << c.name << ": ends at the release";
        for (auto [id, value] : c.after)
            EXPECT_FLOAT_EQ(param(id), value) << c.name << " id " << id;
        EXPECT_EQ(surface.ui.selectedObject, c.selected) << c.name;
        EXPECT_EQ(surface.ui.pathTool, 1) << c.name;
    }
}

// The ellipse has radii 0.115 and 0.15, and the object sits at its right end. From (0.5, 0.5) the
// centre is (0.385, 0.5), a quarter turn leads to (0.385, 0.65) and half a turn to u 0.27.
TEST_F(GestureTest, StartWithoutAPathMakesAnEllipseThroughTheObject) {
    struct Case {
        const char* name;
        float x, y;
        bool mainBusy;
        // Points 0, 12 and 24: the start, a quarter of the way round and the opposite side. Point
        // 24 has the same v as the start.
        float u0, v0, u12, v12, u24;
    };
    // At (0.05, 0.9) the centre would be at u -0.065. It is moved to (0.135, 0.835), which keeps
    // the ellipse on the water, so there the path no longer passes through the object's own
    // position.
    const Case cases[] = {
        {"centre", 0.5f, 0.5f, false, 0.5f, 0.5f, 0.385f, 0.65f, 0.27f},
        {"own block", 0.5f, 0.5f, true, 0.5f, 0.5f, 0.385f, 0.65f, 0.27f},
        {"near the corner the centre is clamped", 0.05f, 0.9f, false, 0.25f, 0.835f, 0.135f, 0.985f, 0.02f},
    };
    for (const Case& c : cases) {
        clearLake();
        putObject(0, 1, c.x, c.y);
        if (c.mainBusy)
            param(ParamId::PathTarget) = 0.1f;
        surface.ui = lake::UiState();
        surface.ui.selectedObject = 0;
        surface.ui.pathTool = 1;
        click(pathBarX(5), kToolBarY); // START
        const int block = lake::pathBlockIndex(2);
        // As with a stroke, the main path is used when it is free and the object's block when it
        // is not.
        const int points = c.mainBusy ? block + lake::BlockPoints : ParamId::PathPoints;
        EXPECT_NEAR(param(points), c.u0, kTol) << c.name;
        EXPECT_NEAR(param(points + 1), c.v0, kTol) << c.name;
        EXPECT_NEAR(param(points + 24), c.u12, kTol) << c.name;
        EXPECT_NEAR(param(points + 25), c.v12, kTol) << c.name;
        EXPECT_NEAR(param(points + 48), c.u24, kTol) << c.name;
        EXPECT_NEAR(param(points + 49), c.v0, kTol) << c.name;
        if (c.mainBusy) {
            EXPECT_EQ(param(block), 1.0f);
            EXPECT_EQ(param(block + lake::BlockOn), 1.0f);
            // A block that held no path before gets the length 0.8.
            EXPECT_FLOAT_EQ(param(block + lake::BlockLength), 0.8f);
        } else {
            EXPECT_FLOAT_EQ(param(ParamId::PathTarget), 0.2f);
            EXPECT_EQ(param(ParamId::PathOn), 1.0f);
        }
        EXPECT_EQ(surface.ui.selectedObject, 0) << c.name;
        EXPECT_EQ(surface.ui.pathTool, 1) << c.name;
    }
}

// The pointer dot has no position of its own to draw an ellipse through, so it gets the figure of
// a preset. The mode buttons then follow each other to show which of them start a path and which
// ask for the preview.
TEST_F(GestureTest, LoopOnThePointerDotWithoutAPathRunsPreset10sFigure) {
    attach(true);
    // Put to 0 first, so that both 1, which asks for the preview, and -1, which ends it, show up
    // as changes.
    engine->loopPreviewRequest.store(0);
    surface.ui.pathTool = 1;
    surface.ui.waterPathSelected = 1;
    click(pathBarX(3), kToolBarY); // LOOP
    // The preset is loaded into a separate set of parameters, so the surface's own are changed by
    // the click alone.
    lake::Params preset;
    lake::loadPreset(preset, 10);
    for (int i = 0; i < 96; ++i)
        EXPECT_EQ(param(ParamId::PathPoints + i), preset[ParamId::PathPoints + i]) << i;
    EXPECT_FLOAT_EQ(param(ParamId::PathTarget), 0.1f);
    // Modes are stored as 0 for Move, 0.5 for Keys and 1 for Loop.
    EXPECT_EQ(param(ParamId::PathMode), 1.0f);
    EXPECT_EQ(param(ParamId::PathOn), 1.0f);
    EXPECT_EQ(engine->loopPreviewRequest.load(), 1);
    EXPECT_EQ(surface.ui.waterPathSelected, 1);

    // KEYS: runs in Keys mode; no Loop path is left running, so the preview ends.
    click(pathBarX(4), kToolBarY);
    EXPECT_EQ(param(ParamId::PathMode), 0.5f);
    EXPECT_EQ(engine->loopPreviewRequest.load(), -1);
    // MOVE only sets the mode.
    param(ParamId::PathOn) = 0.0f;
    // The path is switched off beforehand, because a MOVE that also started it would otherwise go
    // unnoticed.
    click(pathBarX(2), kToolBarY);
    EXPECT_EQ(param(ParamId::PathMode), 0.0f);
    EXPECT_EQ(param(ParamId::PathOn), 0.0f);
}

// A mode button other than MOVE starts a path too, so it has to make one first. Slot 4 is target
// 6, stored as 0.6, and the far side of the ellipse is 0.23 left of the object.
TEST_F(GestureTest, KeysOnAnObjectWithoutAPathMakesTheEllipse) {
    putObject(4, 2, 0.5f, 0.5f);
    surface.ui.selectedObject = 4;
    surface.ui.pathTool = 1;
    click(pathBarX(4), kToolBarY);
    EXPECT_NEAR(param(ParamId::PathPoints + 48), 0.27f, kTol);
    EXPECT_FLOAT_EQ(param(ParamId::PathTarget), 0.6f);
    EXPECT_EQ(param(ParamId::PathMode), 0.5f);
    EXPECT_EQ(param(ParamId::PathOn), 1.0f);
    EXPECT_EQ(surface.ui.selectedObject, 4);
}

// Pausing copies the drawn position into the object's parameters. Without that the object would
// jump back to (0.2, 0.2) as soon as its path stopped driving it.
TEST_F(GestureTest, PauseLeavesTheObjectWhereItWasDrawn) {
    putObject(0, 1, 0.2f, 0.2f);
    const int block = lake::pathBlockIndex(2);
    param(block) = 1.0f;
    param(block + lake::BlockOn) = 1.0f;
    // The mode matters for the end of the test, where starting again must ask for the preview.
    param(block + lake::BlockMode) = 1.0f; // Loop
    param(ParamId::PathTarget) = 0.1f;
    publish([](lake::Snapshot& s) {
        s.targetPaths[2].x = 0.7f;
        s.targetPaths[2].y = 0.6f;
        s.targetPaths[2].moving = 1;
    });
    surface.ui.selectedObject = 0;
    surface.ui.pathTool = 1;
    click(pathBarX(5), kToolBarY); // PAUSE
    EXPECT_EQ(param(block + lake::BlockOn), 0.0f);
    EXPECT_FLOAT_EQ(param(ParamId::ObjectX), 0.7f);
    EXPECT_FLOAT_EQ(param(ParamId::ObjectY), 0.6f);
    EXPECT_EQ(param(block), 1.0f); // the path itself stays
    // START again: the same path runs; with a host, a Loop path asks for the preview.
    attach(true);
    engine->loopPreviewRequest.store(0);
    // The same button starts or pauses, depending on whether the path is running.
    click(pathBarX(5), kToolBarY);
    EXPECT_EQ(param(block + lake::BlockOn), 1.0f);
    EXPECT_EQ(engine->loopPreviewRequest.load(), 1);
}

// Clearing drops what makes a path belong to its target, namely the target or the flag for points,
// and switches it off. The points themselves are left in place, now without use.
TEST_F(GestureTest, ClearKeepsThePoints) {
    // The main path of object 1 (target 3).
    putObject(1, 1, 0.4f, 0.4f);
    param(ParamId::PathTarget) = 0.3f;
    param(ParamId::PathOn) = 1.0f;
    param(ParamId::PathMode) = 0.5f;
    param(ParamId::PathPoints + 10) = 0.123f;
    surface.ui.selectedObject = 1;
    surface.ui.pathTool = 1;
    click(pathBarX(6), kToolBarY); // CLEAR
    // Target 0 means that the main path is free for another object.
    EXPECT_EQ(param(ParamId::PathTarget), 0.0f);
    EXPECT_EQ(param(ParamId::PathOn), 0.0f);
    EXPECT_EQ(param(ParamId::PathMode), 0.0f);
    EXPECT_EQ(param(ParamId::PathPoints + 10), 0.123f);
    EXPECT_EQ(param(ParamId::ObjectType + 3), 0.25f); // the object stays
    EXPECT_EQ(surface.ui.selectedObject, 1);

    // The candle's own path: its points stay, the path that used them goes.
    clearLake();
    param(ParamId::FxOn) = 1.0f;
    param(ParamId::FxPathHasPoints) = 1.0f;
    param(ParamId::FxPath) = 1.0f;
    param(ParamId::FxPathPoints + 5) = 0.321f;
    // The candle has moved away from its stored position, so clearing has to leave it where it is
    // drawn, as pausing does.
    publish([](lake::Snapshot& s) {
        s.fxPathOn = 1;
        s.fxPathPosition = {0.66f, 0.44f};
    });
    surface.ui = lake::UiState();
    surface.ui.selectedObject = 9;
    surface.ui.pathTool = 1;
    click(6 + 98 * 4 + 10, kToolBarY); // candle path bar: slot 4 CLEAR
    EXPECT_EQ(param(ParamId::FxPathHasPoints), 0.0f);
    EXPECT_EQ(param(ParamId::FxPath), 0.0f);
    EXPECT_EQ(param(ParamId::FxPathPoints + 5), 0.321f);
    EXPECT_FLOAT_EQ(param(ParamId::FxDrive), 0.66f);
    EXPECT_FLOAT_EQ(param(ParamId::FxY), 0.44f);
}

// Unlike a stone's ellipse, these circles go around the object. The candle's has radii 0.22 and
// 0.18, so its centre has to move from (0.1, 0.9) to (0.24, 0.8) to keep it between 0.02 and 0.98.
TEST_F(GestureTest, CandleAndRadioCirclesStartPauseAndClear) {
    // Candle at the edge: circle around the clamped centre (0.24, 0.8).
    param(ParamId::FxOn) = 1.0f;
    param(ParamId::FxDrive) = 0.1f;
    param(ParamId::FxY) = 0.9f;
    surface.ui.selectedObject = 9;
    surface.ui.pathTool = 1;
    click(6 + 98 * 3 + 10, kToolBarY); // START
    EXPECT_NEAR(param(ParamId::FxPathPoints), 0.46f, kTol);
    EXPECT_NEAR(param(ParamId::FxPathPoints + 1), 0.8f, kTol);
    // Index 24 is point 12, a quarter of the way round: its u is that of the centre and its v is
    // one radius below, 0.8 + 0.18.
    EXPECT_NEAR(param(ParamId::FxPathPoints + 24), 0.24f, kTol);
    EXPECT_NEAR(param(ParamId::FxPathPoints + 25), 0.98f, kTol);
    EXPECT_EQ(param(ParamId::FxPathHasPoints), 1.0f);
    EXPECT_EQ(param(ParamId::FxPath), 1.0f);
    EXPECT_EQ(surface.ui.tool, 6);
    // DONE returns to the candle's panel.
    click(6 + 98 * 5 + 10, kToolBarY);
    EXPECT_EQ(surface.ui.pathTool, 0);
    EXPECT_EQ(surface.ui.selectedObject, 9);

    // Radio: circle, then pause where the snapshot shows it, then clear.
    param(ParamId::RadioOn) = 1.0f;
    param(ParamId::RadioPan) = 0.5f;
    param(ParamId::RadioProximity) = 0.5f;
    surface.ui = lake::UiState();
    surface.ui.selectedObject = 10;
    surface.ui.pathTool = 1;
    click(6 + 98 * 3 + 10, kToolBarY);
    // The radio's radii are 0.24 and 0.29. Its centre needs no moving, so the circle starts at 0.5
    // + 0.24 and reaches v 0.5 + 0.29 a quarter of the way round.
    EXPECT_NEAR(param(ParamId::RadioPathPoints), 0.74f, kTol);
    EXPECT_NEAR(param(ParamId::RadioPathPoints + 25), 0.79f, kTol);
    EXPECT_EQ(param(ParamId::RadioPathHasPoints), 1.0f);
    EXPECT_EQ(param(ParamId::RadioPath), 1.0f);
    publish([](lake::Snapshot& s) {
        s.radioPathOn = 1;
        s.radioPathPosition = {0.61f, 0.39f};
    });
    // The path now runs, so the button that started it pauses it.
    click(6 + 98 * 3 + 10, kToolBarY);
    EXPECT_EQ(param(ParamId::RadioPath), 0.0f);
    EXPECT_FLOAT_EQ(param(ParamId::RadioPan), 0.61f);
    EXPECT_FLOAT_EQ(param(ParamId::RadioProximity), 0.39f);
    EXPECT_NEAR(param(ParamId::RadioPathPoints), 0.74f, kTol);
    click(6 + 98 * 4 + 10, kToolBarY); // CLEAR
    // Dropping the flag is what removes the path; the points stay as they were, as for the candle.
    EXPECT_EQ(param(ParamId::RadioPathHasPoints), 0.0f);
    EXPECT_NEAR(param(ParamId::RadioPathPoints), 0.74f, kTol);
}

} // namespace
} // namespace gestures

namespace gestures {
namespace {

// The rule for the main path holds for a block as well: it is switched off before its new points
// arrive and on again afterwards.
TEST_F(GestureTest, StrokeIntoAnOwnBlockStopsItBeforeTheNewPoints) {
    attach(true);
    putObject(0, 1, 0.3f, 0.3f);
    param(ParamId::PathTarget) = 0.1f; // the main path is the pointer dot's
    const int block = lake::pathBlockIndex(2);
    param(block) = 1.0f;
    param(block + lake::BlockOn) = 1.0f;
    // Different from the 0.8 given to a fresh block, so the check at the end can tell a kept
    // length from a new one.
    param(block + lake::BlockLength) = 0.2f;
    param(block + lake::BlockPoints) = 0.9f;
    surface.ui.selectedObject = 0;
    surface.ui.pathTool = 1;
    surface.ui.tool = 6;
    press(300, 250);
    drag(450, 200);
    sink.calls.clear();
    // Watching the block's switch shows its state at every notice, since the first notice here is
    // a Dirty call, which carries no value of its own.
    sink.watchIndex = block + lake::BlockOn;
    release();
    // Two notices to the host: the path switched off (points still old), then on again.
    ASSERT_EQ(sink.calls.size(), 3u);
    EXPECT_EQ(sink.watched[0], 0.0f);
    EXPECT_EQ(sink.calls[0].op, SinkCall::Dirty);
    EXPECT_EQ(sink.watched.back(), 1.0f);
    EXPECT_FLOAT_EQ(param(block + lake::BlockPoints), 0.3f);
    EXPECT_FLOAT_EQ(param(block + lake::BlockLength), 0.2f); // a block that had a path keeps its length
    EXPECT_EQ(param(ParamId::PathTarget), 0.1f);
    // The pointer dot's path is neither taken over nor started by a stroke for another target.
    EXPECT_EQ(param(ParamId::PathOn), 0.0f);
}

} // namespace
} // namespace gestures
