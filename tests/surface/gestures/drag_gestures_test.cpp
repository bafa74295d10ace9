// Drags: tool-bar sliders and their steps, the Shift-drag of Strength, water play, the hover
// rule, and the end of every gesture towards the host (release, capture loss, twice).
#include "tests/surface/gestures/gesture_fixture.h"

namespace gestures {
namespace {

// Feeds presses, drags and hovers at canvas pixels to the surface and compares the engine's
// parameters, the ui state and, where a sink is attached, the edit calls. The fixture starts
// without a sink, so tests that judge the host's view call attach(true) first. Set-up through
// param() writes straight to the engine and therefore never appears among the recorded calls. The
// table tests reset both the lake and surface.ui for each row, since clearLake leaves the ui state
// alone. The slider and hover tables also plant a value that a wrong or missing write would
// expose.
TEST_F(GestureTest, SliderQuantisationTable) {
    struct Case {
        const char* name;
        std::function<void(GestureTest&)> setup;
        int x;
        int id;
        float value;
        float stretch; // Path stretch after the drag, -1 when not driven
    };
    auto lily = [](GestureTest& t) {
        t.putObject(0, 4, 0.5f, 0.5f);
        t.surface.ui.selectedObject = 0;
    };
    auto radioPanel = [](GestureTest& t) {
        t.param(ParamId::RadioOn) = 1.0f;
        t.surface.ui.selectedObject = 10;
    };
    auto radioPathBar = [](GestureTest& t) {
        t.param(ParamId::RadioOn) = 1.0f;
        t.surface.ui.selectedObject = 10;
        t.surface.ui.pathTool = 1;
    };
    auto candlePathBar = [](GestureTest& t) {
        t.param(ParamId::FxOn) = 1.0f;
        t.param(ParamId::FxPathHasPoints) = 1.0f;
        t.surface.ui.selectedObject = 9;
        t.surface.ui.pathTool = 1;
    };
    // The object sits in slot 0 while its path block is that of target 2, so the two numberings
    // differ; the block's first value must be non-zero for the path to count as the object's own.
    auto ownPathBar = [](GestureTest& t) {
        t.putObject(0, 1, 0.5f, 0.5f);
        t.param(lake::pathBlockIndex(2)) = 1.0f; // target 2 has an own path
        t.surface.ui.selectedObject = 0;
        t.surface.ui.pathTool = 1;
    };
    // No object is selected here: waterPathSelected is what brings up the bar for the main path,
    // whose length slider also drives PathStretch.
    auto dotPathBar = [](GestureTest& t) {
        t.param(ParamId::PathTarget) = 0.1f; // the main path drives the pointer dot
        t.surface.ui.waterPathSelected = 1;
        t.surface.ui.pathTool = 1;
    };
    auto candlePanel = [](GestureTest& t) {
        t.param(ParamId::FxOn) = 1.0f;
        t.surface.ui.selectedObject = 9;
    };
    auto echoPanel = [](GestureTest& t) {
        t.param(ParamId::EchoOn) = 1.0f;
        t.surface.ui.selectedObject = 8;
    };
    auto global = [](GestureTest&) {};
    const int block2Length = lake::pathBlockIndex(2) + lake::BlockLength;
    // Bars: object panel slot 1 (x - 115) / 76; radio panel slot 4 (x - 353) / 62; path bars
    // of 73 slot 1 (x - 90) / 51, of 98 slot 1 (x - 115) / 76; candle panel slot 1
    // (x - 101) / 62; echo panel slot 2 (x - 185) / 62; global slot 2 (x - 163) / 51.
    const Case cases[] = {
        {"Pulse 44/76 -> 3/6", lily, 159, ParamId::ObjectPulse, 0.5f, -1.0f},
        {"Pulse 45/76 -> 4/6", lily, 160, ParamId::ObjectPulse, 4.0f / 6.0f, -1.0f},
        {"Pulse far left", lily, 20 + 98, ParamId::ObjectPulse, 0.0f, -1.0f},
        {"Tune 0", radioPanel, 353, ParamId::RadioTune, 0.0f, -1.0f},
        {"Tune 1/62 -> 1/48", radioPanel, 354, ParamId::RadioTune, 1.0f / 48.0f, -1.0f},
        {"Tune half", radioPanel, 384, ParamId::RadioTune, 0.5f, -1.0f},
        {"Radio bars 22/76 -> 1/5", radioPathBar, 137, ParamId::RadioBars, 0.2f, -1.0f},
        {"Radio bars 23/76 -> 2/5", radioPathBar, 138, ParamId::RadioBars, 0.4f, -1.0f},
        {"FX bars 23/76 -> 2/5", candlePathBar, 138, ParamId::FxBars, 0.4f, -1.0f},
        {"block length 25/51 -> 2/5", ownPathBar, 115, block2Length, 0.4f, -1.0f},
        {"block length 26/51 -> 3/5", ownPathBar, 116, block2Length, 0.6f, -1.0f},
        {"block length end", ownPathBar, 141, block2Length, 1.0f, -1.0f},
        {"path length 1/2 bar", dotPathBar, 90, ParamId::PathLength, 0.0f, 0.0f},
        {"path length 25/51: 2 bars", dotPathBar, 115, ParamId::PathLength, 2.0f / 3.0f, 0.0f},
        {"path length 35/51: 4 bars", dotPathBar, 125, ParamId::PathLength, 1.0f, 0.0f},
        {"path length 36/51: 4 bars x2", dotPathBar, 126, ParamId::PathLength, 1.0f, 0.5f},
        {"path length end: 4 bars x4", dotPathBar, 141, ParamId::PathLength, 1.0f, 1.0f},
        {"FX Y inverted, left end", candlePanel, 101, ParamId::FxY, 1.0f, -1.0f},
        {"FX Y inverted, right end", candlePanel, 163, ParamId::FxY, 0.0f, -1.0f},
        {"FX Y inverted 15/62", candlePanel, 116, ParamId::FxY, 1.0f - 15.0f / 62.0f, -1.0f},
        {"Echo Y inverted, left end", echoPanel, 185, ParamId::EchoY, 1.0f, -1.0f},
        {"Echo Y inverted, right end", echoPanel, 247, ParamId::EchoY, 0.0f, -1.0f},
        {"Light is continuous", global, 170, ParamId::Light, 7.0f / 51.0f, -1.0f},
        {"Glide time is continuous", global, 91, ParamId::GlideTime, 1.0f / 51.0f, -1.0f},
    };
    for (const Case& c : cases) {
        clearLake();
        surface.ui = lake::UiState();
        c.setup(*this);
        // Neither 0.77 nor the stretch of 0.25 is a result any row expects from a write, so a
        // slider that writes nothing fails, and one that touches the stretch without owning it
        // fails too. This has to follow the setup, which may set parameters itself.
        param(c.id) = 0.77f;
        param(ParamId::PathStretch) = 0.25f;
        press(c.x, kToolBarY);
        EXPECT_EQ(surface.ui.draggedParam, c.id) << c.name;
        EXPECT_FLOAT_EQ(param(c.id), c.value) << c.name << " at the press";
        EXPECT_FLOAT_EQ(param(ParamId::PathStretch), c.stretch < 0.0f ? 0.25f : c.stretch) << c.name;
        // The drag follows the column only; leaving the bar's row changes nothing else.
        param(c.id) = 0.77f;
        // The value was spoiled again after the press, so the drag must write it anew even though
        // the column has not changed.
        drag(c.x, 200);
        EXPECT_FLOAT_EQ(param(c.id), c.value) << c.name << " while dragging";
        release();
        EXPECT_EQ(surface.ui.draggedParam, -1) << c.name;
    }
}

TEST_F(GestureTest, PathLengthDragOpensAndEndsBothHostIds) {
    attach(true);
    param(ParamId::PathTarget) = 0.1f;
    surface.ui.waterPathSelected = 1;
    surface.ui.pathTool = 1;
    param(ParamId::PathStretch) = 0.0f;
    param(ParamId::PathLength) = 0.0f;
    press(141, kToolBarY);
    release();
    // The two ids nest: length opens first and closes last. The stretch is performed before the
    // length, and the single press at 141 (51/51) takes both to 1.
    const std::vector<SinkCall> want = {
        {SinkCall::Begin, ParamId::PathLength, 0.0f}, {SinkCall::Begin, ParamId::PathStretch, 0.0f},
        {SinkCall::Perform, ParamId::PathStretch, 1.0f}, {SinkCall::Perform, ParamId::PathLength, 1.0f},
        {SinkCall::End, ParamId::PathStretch, 0.0f}, {SinkCall::End, ParamId::PathLength, 0.0f}};
    EXPECT_EQ(sink.calls, want);
}

TEST_F(GestureTest, DoubleClickOnASliderRestoresItsPresetValue) {
    surface.selectPreset(0);
    // Light, in the global layout.
    param(ParamId::Light) = 0.1f;
    // As a plain press this column would give 7/51, about 0.14, so 0.58 can only come from the
    // preset.
    click(170, kToolBarY, 2);
    EXPECT_FLOAT_EQ(param(ParamId::Light), 0.58f);
    EXPECT_EQ(surface.ui.draggedParam, -1);
    // An own path's length goes to 8 bars (0.8) instead.
    putObject(0, 1, 0.5f, 0.5f);
    param(lake::pathBlockIndex(2)) = 1.0f;
    surface.ui.selectedObject = 0;
    surface.ui.pathTool = 1;
    param(lake::pathBlockIndex(2) + lake::BlockLength) = 0.2f;
    // A plain press here would give 25/51 rounded to 2/5, that is 0.4, which keeps the double
    // click's 0.8 distinct.
    click(115, kToolBarY, 2);
    EXPECT_FLOAT_EQ(param(lake::pathBlockIndex(2) + lake::BlockLength), 0.8f);
}

TEST_F(GestureTest, StrengthRisesByOnePerNinetyPixelsUp) {
    putObject(1, 2, 0.5f, 0.5f);
    const int x = hitX(0.5f), y = hitY(0.5f);
    struct Step {
        int dy;
        float strength;
    };
    // Each offset counts from the press, not from the previous drag: after -45 has given 0.2 +
    // 45/90 = 0.7, -9 gives 0.2 + 9/90 = 0.3. The results are held to 0..1, so -90 stops at 1
    // instead of 1.2, and 18 after the overshoot of -200 still gives 0.2 - 18/90 = 0.
    const Step steps[] = {{-45, 0.7f}, {-9, 0.3f}, {0, 0.2f}, {-90, 1.0f}, {-200, 1.0f}, {18, 0.0f}, {90, 0.0f}};
    // Strengths lie one per slot, whereas type, X and Y repeat every three parameters; hence + 1
    // here and + 3 for the same object's X below.
    param(ParamId::ObjectStrength + 1) = 0.2f;
    press(x, y, 1, true);
    EXPECT_EQ(surface.ui.strengthDragSlot, 1);
    EXPECT_EQ(surface.ui.selectedObject, 1);
    for (const Step& s : steps) {
        drag(x + 50, y + s.dy, true); // only the row counts
        EXPECT_FLOAT_EQ(param(ParamId::ObjectStrength + 1), s.strength) << s.dy;
    }
    EXPECT_FLOAT_EQ(param(ParamId::ObjectX + 3), 0.5f); // the object stays put
    release();
    EXPECT_EQ(surface.ui.strengthDragSlot, -1);
    // Shift on the echo (not an object slot) moves it instead.
    param(ParamId::EchoOn) = 1.0f;
    param(ParamId::EchoX) = 0.2f;
    param(ParamId::EchoY) = 0.2f;
    press(hitX(0.2f), hitY(0.2f), 1, true);
    EXPECT_EQ(surface.ui.strengthDragSlot, -1);
    EXPECT_EQ(surface.ui.draggedObject, 8);
}

TEST_F(GestureTest, WaterPlayIsOneGestureOnTwoIds) {
    attach(true);
    press(300, 200);
    EXPECT_EQ(surface.playingWater, 1);
    EXPECT_EQ(param(ParamId::PlayWater), 1.0f);
    drag(400, 250);
    drag(-50, 500); // with the capture held the pointer may leave the canvas
    EXPECT_EQ(param(ParamId::WaterX), 0.0f);
    EXPECT_EQ(param(ParamId::WaterY), 1.0f);
    release();
    EXPECT_EQ(param(ParamId::PlayWater), 0.0f);
    // The position ids stay open from press to release, while PlayWater gets a complete short
    // gesture at each switch. The position is performed before PlayWater goes to 1, so play starts
    // at the pressed point, and PlayWater returns to 0 before the position ids end. Values compare
    // exactly because lakeU and lakeV are the conversions the gestures use.
    const std::vector<SinkCall> want = {
        {SinkCall::Begin, ParamId::WaterX, 0.0f},       {SinkCall::Begin, ParamId::WaterY, 0.0f},
        {SinkCall::Perform, ParamId::WaterX, lakeU(300)}, {SinkCall::Perform, ParamId::WaterY, lakeV(200)},
        {SinkCall::Begin, ParamId::PlayWater, 0.0f},    {SinkCall::Perform, ParamId::PlayWater, 1.0f},
        {SinkCall::End, ParamId::PlayWater, 0.0f},      {SinkCall::Perform, ParamId::WaterX, lakeU(400)},
        {SinkCall::Perform, ParamId::WaterY, lakeV(250)}, {SinkCall::Perform, ParamId::WaterX, 0.0f},
        {SinkCall::Perform, ParamId::WaterY, 1.0f},     {SinkCall::Begin, ParamId::PlayWater, 0.0f},
        {SinkCall::Perform, ParamId::PlayWater, 0.0f},  {SinkCall::End, ParamId::PlayWater, 0.0f},
        {SinkCall::End, ParamId::WaterX, 0.0f},         {SinkCall::End, ParamId::WaterY, 0.0f}};
    EXPECT_EQ(sink.calls, want);
}

TEST_F(GestureTest, EveryGestureEndsOnceWhateverEndsIt) {
    attach(true);
    struct Case {
        const char* name;
        std::function<void(GestureTest&)> start;
    };
    // Each entry leaves its gesture running, with no release after the last press. The click on a
    // shelf cell in the candle, radio and path entries is a finished gesture that only chooses the
    // tool.
    const Case cases[] = {
        {"water play", [](GestureTest& t) { t.press(300, 200); }},
        {"strength", [](GestureTest& t) {
             t.putObject(0, 1, 0.5f, 0.5f);
             t.press(hitX(0.5f), hitY(0.5f), 1, true);
         }},
        {"object move", [](GestureTest& t) {
             t.putObject(0, 1, 0.5f, 0.5f);
             t.press(hitX(0.5f), hitY(0.5f));
         }},
        {"placing from the shelf", [](GestureTest& t) {
             t.press(shelfX(2), kShelfY);
             t.drag(300, 200);
         }},
        {"candle placed", [](GestureTest& t) {
             t.click(shelfX(7), kShelfY);
             t.press(300, 200);
         }},
        {"radio placed", [](GestureTest& t) {
             t.click(shelfX(8), kShelfY);
             t.press(300, 200);
         }},
        {"global slider", [](GestureTest& t) { t.press(170, kToolBarY); }},
        {"water-menu slider", [](GestureTest& t) {
             t.surface.ui.waterMenuOpen = 1;
             t.press(520, 90);
         }},
        {"path stroke", [](GestureTest& t) {
             t.click(shelfX(6), kShelfY);
             t.press(100, 150);
             t.drag(300, 250);
         }},
    };
    for (const Case& c : cases) {
        for (int ending = 0; ending < 3; ++ending) {
            clearLake();
            surface.ui = lake::UiState();
            // Only the call list is emptied; open and faults carry on from run to run, so both
            // must be empty after each of the endings.
            sink.calls.clear();
            c.start(*this);
            drag(310, 210);
            switch (ending) {
            case 0: release(); break;            // the button goes up
            case 1: surface.endDrag(); break;    // the capture is lost
            // This press may start a gesture of its own, which the endDrag below closes. If the
            // old gesture were not ended first, an id begun again would be recorded as already
            // open.
            case 2: press(540, 200); break;      // the next press ends it first
            }
            surface.endDrag(); // a second end (WM_CAPTURECHANGED after the release) adds nothing
            // The streamed part of an EXPECT is evaluated only on failure, so begin() is
            // dereferenced only when the set has an element; the same holds for faults.front().
            EXPECT_TRUE(sink.open.empty()) << c.name << " ending " << ending << ": id " << *sink.open.begin();
            EXPECT_TRUE(sink.faults.empty()) << c.name << " ending " << ending << ": " << sink.faults.front();
            EXPECT_EQ(surface.playingWater, 0) << c.name;
            EXPECT_EQ(surface.ui.draggedObject, -1) << c.name;
            EXPECT_EQ(surface.ui.draggedParam, -1) << c.name;
            EXPECT_EQ(surface.ui.strengthDragSlot, -1) << c.name;
            EXPECT_EQ(surface.ui.strokeTarget, 0) << c.name;
            surface.endDrag();
        }
    }
}

TEST_F(GestureTest, HoverMovesThePointerDotOnlyWhileNotesSound) {
    struct Case {
        const char* name;
        float loudness;
        int note;
        std::function<void(GestureTest&)> setup;
        int x, y;
        bool shift;
        bool moves;
    };
    auto none = [](GestureTest&) {};
    // The first row is the one that moves the dot, and each later row spoils one condition. The
    // loudness limit is bracketed between 0.025 and 0.03. The rows after the quiet ones use 0.5,
    // so that loudness cannot be what stops them.
    const Case cases[] = {
        {"a voice sounds", 0.03f, 50, none, 300, 200, false, true},
        {"too quiet", 0.025f, 50, none, 300, 200, false, false},
        {"no note", 0.5f, -1, none, 300, 200, false, false},
        {"shift held", 0.5f, 50, none, 300, 200, true, false},
        {"off the water", 0.5f, 50, none, 300, 320, false, false},
        {"over an object", 0.5f, 50, [](GestureTest& t) { t.putObject(0, 1, lakeU(300), lakeV(204)); }, 300, 200,
         false, false},
        {"a tool chosen", 0.5f, 50, [](GestureTest& t) { t.surface.ui.tool = 1; }, 300, 200, false, false},
        {"the path tool", 0.5f, 50, [](GestureTest& t) { t.surface.ui.pathTool = 1; }, 300, 200, false, false},
        {"a selection", 0.5f, 50, [](GestureTest& t) { t.surface.ui.selectedObject = 8; }, 300, 200, false, false},
        {"preset menu", 0.5f, 50, [](GestureTest& t) { t.surface.ui.presetListOpen = 1; }, 300, 200, false, false},
        {"guide", 0.5f, 50, [](GestureTest& t) { t.surface.ui.helpOverlay = 1; }, 300, 200, false, false},
        {"water menu", 0.5f, 50, [](GestureTest& t) { t.surface.ui.waterMenuOpen = 1; }, 300, 200, false, false},
    };
    for (const Case& c : cases) {
        clearLake();
        surface.ui = lake::UiState();
        c.setup(*this);
        // A single voice, and not the first, carries the note, so the hover rule has to look
        // through the voices rather than at index 0.
        publish([&](lake::Snapshot& s) {
            s.voices[5].note = c.note;
            s.voices[5].loudness = c.loudness;
        });
        // Set after the setup and just before the hover, so a row that must not move the dot has
        // to find exactly 0.9 in both parameters.
        param(ParamId::WaterX) = 0.9f;
        param(ParamId::WaterY) = 0.9f;
        hover(c.x, c.y, c.shift);
        EXPECT_EQ(param(ParamId::WaterX), c.moves ? lakeU(c.x) : 0.9f) << c.name;
        EXPECT_EQ(param(ParamId::WaterY), c.moves ? lakeV(c.y) : 0.9f) << c.name;
    }
}

} // namespace
} // namespace gestures
