// The help line: which text wins in every stage and state, how it is cut to fit beside the
// status row, the radio source names, and how the line is drawn.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "render/overlay/help_line.h"
#include "tests/render/overlay/panel_scene.h"
#include "tests/support/canvas_text.h"

namespace lake {
namespace {

using test::Ink;
using test::PanelScene;

// Checks the help line in three steps: choosing its text, cutting it and painting it. Each row of
// kCases changes a new PanelScene through its setup, then textOf asks helpLineText for the text,
// so the rows show which state wins when several apply. fitHelpLine is tested on its own with
// texts of chosen lengths, and the drawing tests paint a scene and look for the letters in the
// frame. The order inside a setup counts where a helper sets a value that a later line changes.
constexpr const char* kNoAudio = "NO AUDIO OUTPUT   /   CHECK YOUR AUDIO DEVICE AND RESTART";
// Longer than both limits on a radio name, 30 and 16 characters, so a cut shows wherever one is
// made.
constexpr const char* kLongName = "FIELD RECORDING OF A DISTANT HARBOUR.WAV"; // 40 characters

// Gives the text before it is cut to the width of the line: the SOURCE text in the table has 85
// characters and arrives whole. frame() is called after the setup has run, so it belongs to the
// finished scene.
std::string textOf(const PanelScene& sc) {
    return helpLineText(*sc.params, *sc.snapshot, sc.ui, sc.frame()).str();
}

// setup works on a scene made for this row alone, so rows don't depend on their order. name is
// printed when a row fails.
struct Case {
    const char* name;
    std::function<void(PanelScene&)> setup;
    const char* expected;
};

// Shared set-ups.
void mainPathOnWater(PanelScene& sc, float mode) {
    sc[ParamId::PathTarget] = 0.1f; // the pointer dot
    // Moving from the start; rows about a paused path set this back to 0 after the call.
    sc[ParamId::PathOn] = 1.0f;
    // 0 is MOVE, 0.5 is KEYS and 1 is LOOP.
    sc[ParamId::PathMode] = mode;
    sc.ui.pathTool = 1;
}
void customTape(PanelScene& sc, const char* name) {
    // 1.0 selects the last source, the custom one. The name takes the place of LOAD FILE there, so
    // both settings are needed.
    sc[ParamId::RadioSource] = 1.0f;
    sc.ui.tapeName = name;
}

// A new scene has the pointer outside the window and nothing selected, so a setup states just what
// differs. The host counts as playing unless a row sets hostPlaying to 0.
const Case kCases[] = {
    // Idle, and the pointer over the lake.
    {"outside, idle", [](PanelScene&) {}, "CHOOSE WATER AT TOP LEFT   /   CLICK THE LAKE TO PLAY"},
    {"outside, radio on", [](PanelScene& sc) { sc[ParamId::RadioOn] = 1.0f; },
     "PAPER RADIO   /   BRASS   /   CLICK RADIO"},
    {"outside, radio on, custom without a sample",
     [](PanelScene& sc) {
         sc[ParamId::RadioOn] = 1.0f;
         // The custom source is chosen but tapeName is empty, so the text asks for a file in place
         // of a name.
         sc[ParamId::RadioSource] = 1.0f;
     },
     "PAPER RADIO   /   LOAD FILE   /   CLICK RADIO"},
    {"open water", [](PanelScene& sc) { sc.pointer(300, 200); },
     "DRAG TO SHAPE THE SOUND   /   HOLD SHIFT TO CROSS WITHOUT CHANGING IT"},
    {"over a stone",
     [](PanelScene& sc) {
         // The arguments are slot, kind, u and v; kind 1 is BASS, 2 is GLASS and 4 is PULSE.
         sc.object(0, 1, 0.5f, 0.5f); // anchored at (300, 209)
         // A stone is hit around a point 4 pixels above its anchor: 209 - 4 = 205.
         sc.pointer(300, 205);
     },
     "DRAG TO MOVE   /   SHIFT + DRAG FOR STRENGTH   /   RIGHT CLICK TO REMOVE"},
    {"over the candle",
     [](PanelScene& sc) {
         sc[ParamId::FxOn] = 1.0f;
         // Drive and shimmer are also the candle's place on the lake. 0.5 and 0.5 anchor it at
         // (300, 209), and its hit point is 9 higher, at row 200.
         sc[ParamId::FxDrive] = 0.5f;
         sc[ParamId::FxY] = 0.5f;
         sc.pointer(300, 200);
     },
     "FX   /   MOVE RIGHT FOR DRIVE OR UP FOR SHIMMER   /   CLICK TO EDIT"},
    {"over the echo",
     [](PanelScene& sc) {
         sc[ParamId::EchoOn] = 1.0f;
         sc[ParamId::EchoX] = 0.5f;
         sc[ParamId::EchoY] = 0.5f;
         sc.pointer(300, 205);
     },
     "ECHO   /   MOVE UP FOR LONGER DELAYS   /   CLICK FOR FEEDBACK"},
    {"over the boat",
     [](PanelScene& sc) {
         sc[ParamId::RadioOn] = 1.0f;
         sc[ParamId::RadioPan] = 0.5f;
         sc[ParamId::RadioProximity] = 0.5f;
         sc.pointer(300, 200);
     },
     "RADIO  /  DOUBLE CLICK TO CENTER  /  RIGHT CLICK TO REMOVE THE BOAT"},
    {"candle armed over the water, at the far right edge",
     [](PanelScene& sc) {
         sc.ui.tool = 7;
         // A corner of the mapped area: (588 - 11) / 577 = 1, and row 114 is v = 0, which is full
         // shimmer.
         sc.pointer(588, 114);
     },
     "PLACE CANDLE   /   DRIVE 100%   /   SHIMMER 100%   /   WAVE TO CANCEL"},
    {"candle armed over the middle",
     [](PanelScene& sc) {
         sc.ui.tool = 7;
         // Drive is (300 - 11) / 577 = 0.501, shown as 50%. Shimmer grows upward: 1 - (200 - 114)
         // / 189 is just below 0.545, shown as 54%.
         sc.pointer(300, 200);
     },
     "PLACE CANDLE   /   DRIVE 50%   /   SHIMMER 54%   /   WAVE TO CANCEL"},
    {"stone armed with every slot used",
     [](PanelScene& sc) {
         // 1 + k % 4 stays within 1 to 4, so no slot is left with kind 0, which would count as
         // free.
         for (int k = 0; k < 8; ++k)
             sc.object(k, 1 + k % 4, 0.1f * static_cast<float>(k), 0.1f);
         sc.ui.tool = 2;
     },
     "ALL SLOTS IN USE   /   RIGHT CLICK AN OBJECT TO REMOVE IT"},
    {"stone armed, a slot free", [](PanelScene& sc) { sc.ui.tool = 2; },
     "GLASS   /   DRAG THE BLUE STONE INTO THE WATER FOR BRIGHT OVERTONES"},

    // Hovering each panel.
    {"water button", [](PanelScene& sc) { sc.pointer(150, 10); }, "EXPLORE SIX BODIES OF WATER AND ADJUST THE SPRAY"},
    {"water button, menu open",
     [](PanelScene& sc) {
         sc.pointer(112, 27);
         sc.ui.waterMenuOpen = 1;
     },
     "CLOSE THE WATER MENU"},
    {"previous preset", [](PanelScene& sc) { sc.pointer(228, 0); }, "PREVIOUS PRESET"},
    {"preset name", [](PanelScene& sc) { sc.pointer(229, 10); }, "PRESETS   /   CLICK TO CHOOSE A SOUND"},
    {"next preset", [](PanelScene& sc) { sc.pointer(394, 10); }, "NEXT PRESET"},
    {"stop square", [](PanelScene& sc) { sc.pointer(501, 10); }, "STOP ALL NOTES AND TAILS   /   RELEASE HOLD"},
    {"HOLD", [](PanelScene& sc) { sc.pointer(565, 10); }, "HOLD   /   SUSTAIN MOUSE AND MIDI NOTES"},
    {"the guide button", [](PanelScene& sc) { sc.pointer(590, 27); }, "PLAYING GUIDE AND VERSION"},
    {"shelf, WAVE cell", [](PanelScene& sc) { sc.pointer(5, 315); }, "WAVE   /   CLICK TO PLAY OR DRAG TO BEND A NOTE"},
    {"shelf, PATH cell", [](PanelScene& sc) { sc.pointer(132, 358); },
     "PATH   /   DRAW ON OPEN WATER OR START ON AN OBJECT"},
    {"shelf gap keeps the armed tool",
     [](PanelScene& sc) {
         sc.ui.tool = 3;
         // Columns 133 to 146 lie between two cells, so the text comes from the armed tool.
         sc.pointer(140, 330);
     },
     "CORE   /   DRAG IN THE WHITE STONE TO WIDEN AND SOFTEN THE SOUND"},
    {"shelf, RADIO cell", [](PanelScene& sc) { sc.pointer(594, 330); },
     "RADIO   /   DRAG IN THE BOAT OR DROP A WAV OR AIFF ON THE WATER"},
    {"shelf, RADIO cell with the radio on: the name is not cut",
     [](PanelScene& sc) {
         sc[ParamId::RadioOn] = 1.0f;
         customTape(sc, kLongName);
         sc.pointer(531, 330);
     },
     "RADIO   /   FIELD RECORDING OF A DISTANT HARBOUR.WAV   /   CLICK FOR SAMPLE CONTROLS"},
    {"shelf, ECHO cell with the echo on",
     [](PanelScene& sc) {
         sc[ParamId::EchoOn] = 1.0f;
         sc.pointer(500, 330);
     },
     "ECHO   /   CLICK FOR DELAY TIME AND FEEDBACK"},
    {"shelf, FX cell with the candle on",
     [](PanelScene& sc) {
         sc[ParamId::FxOn] = 1.0f;
         sc.pointer(403, 330);
     },
     "FX   /   OPEN THE EFFECTS AND THE CANDLE PATH"},
    {"tool bar, VOICE", [](PanelScene& sc) { sc.pointer(6, 380); },
     "POLY   /   PLAY CHORDS. CLICK FOR LEGATO OR GLIDE."},
    {"tool bar, VOICE in glide",
     [](PanelScene& sc) {
         // 0 is poly, 0.5 is legato and 1 is glide, so a new scene starts in poly.
         sc[ParamId::VoiceMode] = 1.0f;
         sc.pointer(20, 380);
     },
     "GLIDE   /   SLIDE EVEN BETWEEN SEPARATE NOTES. CLICK FOR POLY."},
    {"tool bar, glide TIME in poly", [](PanelScene& sc) { sc.pointer(90, 380); },
     "TIME   /   CLICK POLY TO ENABLE LEGATO OR GLIDE FOR KEYS AND PATHS"},
    {"tool bar, glide TIME in legato",
     [](PanelScene& sc) {
         sc[ParamId::VoiceMode] = 0.5f;
         sc.pointer(90, 380);
     },
     "TIME   /   SLIDE TIME FOR KEYBOARD AND PATH NOTES. DOUBLE CLICK TO RESET."},
    {"tool bar, LEVEL (last slot)", [](PanelScene& sc) { sc.pointer(589, 401); },
     "LEVEL   /   ADJUST THE OUTPUT VOLUME"},
    {"tool bar, right of the last slot", [](PanelScene& sc) { sc.pointer(590, 380); },
     "WAVE   /   CLICK TO PLAY OR DRAG TO BEND A NOTE"},
    {"DROPS switch, off", [](PanelScene& sc) { sc.pointer(503, 402); },
     "TURN ON DROPS   /   PATH NOTES ARE INDEPENDENT"},
    {"DROPS switch, on but Spray 0",
     [](PanelScene& sc) {
         // The switch alone isn't enough: with Spray at 0 the drops still count as off, and the
         // text says to turn them on.
         sc[ParamId::Drops] = 1.0f;
         sc.pointer(599, 417);
     },
     "TURN ON DROPS   /   PATH NOTES ARE INDEPENDENT"},
    {"DROPS switch, on",
     [](PanelScene& sc) {
         sc[ParamId::Drops] = 1.0f;
         sc[ParamId::Spray] = 0.4f;
         sc.pointer(550, 410);
     },
     "MUTE THE DROPS ON ATTACK AND PULSE"},

    // The water menu.
    {"water menu, ICE cell",
     [](PanelScene& sc) {
         sc.ui.waterMenuOpen = 1;
         // 12 + 96 * 3 = 300 is the first column of cell 3, and row 72 is the last row of the
         // cells.
         sc.pointer(12 + 96 * 3, 72);
     },
     "ICE   /   METALLIC ATTACK   /   PULL ADDS PHASE MODULATION"},
    {"water menu, SPRAY with the drops off",
     [](PanelScene& sc) {
         sc.ui.waterMenuOpen = 1;
         sc[ParamId::Spray] = 0.5f;
         // The last column and first row of the fourth slider. With the drops switched off its
         // text gives way to a hint, although Spray is 0.5.
         sc.pointer(587, 74);
     },
     "DROPS OFF   /   ENABLE AT BOTTOM RIGHT"},
    {"water menu, SPRAY",
     [](PanelScene& sc) {
         sc.ui.waterMenuOpen = 1;
         sc[ParamId::Drops] = 1.0f;
         sc[ParamId::Spray] = 0.5f;
         sc.pointer(500, 101);
     },
     "SPRAY   /   LEVEL OF THE DROPS   /   SWITCH AT BOTTOM RIGHT"},
    {"water menu, DEPTH of MIST",
     [](PanelScene& sc) {
         sc.ui.waterMenuOpen = 1;
         // The waters are numbered 0 to 5, so 0.4 x 5 = 2 is MIST. In the same way 0.6 is ICE and
         // 1.0 is LAGOON.
         sc[ParamId::Water] = 0.4f;
         sc.pointer(12, 90);
     },
     "DEPTH   /   BLEND LAKE WITH MIST"},
    {"water menu, DEPTH of LAKE gives the water text",
     [](PanelScene& sc) {
         sc.ui.waterMenuOpen = 1;
         // Water is 0 here, which is LAKE. DEPTH blends LAKE with the chosen water, so there is
         // nothing to blend and the water's own text is shown.
         sc.pointer(12, 90);
     },
     "LAKE   /   THE NATURAL RESONANCE OF THE WATER"},
    {"water menu, PULL gives the water text",
     [](PanelScene& sc) {
         sc.ui.waterMenuOpen = 1;
         sc[ParamId::Water] = 1.0f;
         sc.pointer(12 + 288, 90);
     },
     "LAGOON   /   SHAPE MORPHS BETWEEN VOWELS   /   PULL BRINGS OUT THE VOICE"},
    {"water menu, SHAPE dragged with the pointer over the lake",
     [](PanelScene& sc) {
         sc.ui.waterMenuOpen = 1;
         sc[ParamId::Water] = 0.4f;
         // -3 marks the SHAPE slider as held. The hold decides the text, not the place of the
         // pointer, which is out on the lake.
         sc.ui.sliderGroup = -3;
         sc.pointer(300, 200);
     },
     "SHAPE   /   THE DOT FOLLOWS THE MOTION OF THE WATER"},
    {"water menu, SHAPE dragged over the DEPTH slider",
     [](PanelScene& sc) {
         sc.ui.waterMenuOpen = 1;
         sc[ParamId::Water] = 0.4f;
         sc.ui.sliderGroup = -3;
         // Column 20 belongs to the DEPTH slider, yet the held SHAPE wins.
         sc.pointer(20, 90);
     },
     "SHAPE   /   THE DOT FOLLOWS THE MOTION OF THE WATER"},
    {"water menu open, hidden while the pointer is on the lake",
     [](PanelScene& sc) {
         sc.ui.waterMenuOpen = 1;
         // 0.6 x 5 = 3 is ICE, and the hint names the water in use as the place to click.
         sc[ParamId::Water] = 0.6f;
         sc.pointer(300, 200);
     },
     "MOVE TO THE SKY FOR CONTROLS   /   CLICK ICE TO CLOSE"},
    {"water menu open, pointer outside",
     [](PanelScene& sc) { sc.ui.waterMenuOpen = 1; }, "WAVE   /   CLICK TO PLAY OR DRAG TO BEND A NOTE"},

    // The panels of the selection.
    {"object panel, BASS centre near",
     [](PanelScene& sc) {
         // u = 0.5 reads as CENTER and v = 0.8 as NEAR. In the next two rows 0.55 is already
         // RIGHT, 0.45 is LEFT and v = 0.5 is FAR.
         sc.object(0, 1, 0.5f, 0.8f);
         sc.ui.selectedObject = 0;
     },
     "BASS   /   CENTER   /   NEAR   /   DARK STONE   /   SHIFT + DRAG FOR STRENGTH"},
    {"object panel, GLASS right far",
     [](PanelScene& sc) {
         sc.object(3, 2, 0.55f, 0.5f);
         sc.ui.selectedObject = 3;
     },
     "GLASS   /   RIGHT   /   FAR   /   OVERTONES   /   SHIFT + DRAG FOR STRENGTH"},
    {"object panel, PULSE with its rate",
     [](PanelScene& sc) {
         sc.object(7, 4, 0.45f, 0.2f);
         // Each object has its own rate, at ObjectPulse plus its slot; 0.5 reads as 3/16.
         sc[ParamId::ObjectPulse + 7] = 0.5f;
         sc.ui.selectedObject = 7;
     },
     "PULSE   /   LEFT   /   FAR   /   RATE 3/16   /   SHIFT + DRAG FOR STRENGTH"},
    {"object panel, SPRAY slot with the drops off",
     [](PanelScene& sc) {
         sc.object(0, 1, 0.5f, 0.5f);
         sc.ui.selectedObject = 0;
         // Object panels have slots of 98 columns, so 6 + 98 * 2 = 202 is the first column of slot
         // 2.
         sc.pointer(6 + 98 * 2, 380);
     },
     "DROPS OFF   /   TURN ON DROPS AT THE BOTTOM RIGHT TO HEAR SPRAY"},
    {"object panel, SPRAY slot with the drops on",
     [](PanelScene& sc) {
         sc.object(0, 1, 0.5f, 0.5f);
         sc[ParamId::Drops] = 1.0f;
         sc[ParamId::Spray] = 0.2f;
         sc.ui.selectedObject = 0;
         sc.pointer(6 + 98 * 2, 380);
     },
     "SPRAY   /   VOLUME OF THE DROPS AT NOTE START AND ON EACH PULSE"},
    {"object panel, second slot of a stone is LIGHT",
     [](PanelScene& sc) {
         sc.object(0, 1, 0.5f, 0.5f);
         sc.ui.selectedObject = 0;
         sc.pointer(6 + 98, 380);
     },
     "LIGHT   /   MOVE RIGHT TO BRIGHTEN THE SOUND"},
    {"object panel, DONE",
     [](PanelScene& sc) {
         sc.object(0, 1, 0.5f, 0.5f);
         sc.ui.selectedObject = 0;
         sc.pointer(593, 380);
     },
     "DONE   /   RETURN TO WAVE. YOUR PATHS KEEP MOVING."},
    {"object panel, PATH cell of the shelf",
     [](PanelScene& sc) {
         sc.object(0, 1, 0.5f, 0.5f);
         sc.ui.selectedObject = 0;
         sc.pointer(69, 330);
     },
     "PATH   /   DRAW A ROUTE FOR THE SELECTED OBJECT"},
    {"echo panel, its time",
     [](PanelScene& sc) {
         sc[ParamId::EchoOn] = 1.0f;
         sc[ParamId::EchoY] = 0.5f;
         sc.ui.selectedObject = 8;
     },
     "ECHO   /   3/16   /   FEEDBACK CONTROLS THE REPEATS"},
    {"echo panel, REVERSE",
     [](PanelScene& sc) {
         sc[ParamId::EchoOn] = 1.0f;
         sc.ui.selectedObject = 8;
         sc.pointer(6 + 84 * 3, 380);
     },
     "REVERSE   /   SWITCH BETWEEN FORWARD AND BACKWARD ECHOES"},
    {"candle panel", [](PanelScene& sc) { sc.ui.selectedObject = 9; }, "FX   /   MOVE RIGHT FOR DRIVE OR UP FOR SHIMMER"},
    {"candle panel, bypassed",
     [](PanelScene& sc) {
         sc[ParamId::FxBypass] = 1.0f;
         sc.ui.selectedObject = 9;
     },
     "FX OFF   /   YOUR SETTINGS AND PATH ARE SAVED"},
    {"candle panel, DRIVE slot",
     [](PanelScene& sc) {
         sc.ui.selectedObject = 9;
         sc.pointer(6, 359);
     },
     "DRIVE   /   MOVE RIGHT FOR WARMTH. ABOVE 72% ADDS STRONGER SATURATION."},
    {"candle panel, FX toggle slot",
     [](PanelScene& sc) {
         sc.ui.selectedObject = 9;
         // Slots here are 84 columns wide: 6 + 84 * 4 = 342 is slot 4, and slot 5 in the following
         // rows starts at 426.
         sc.pointer(6 + 84 * 4, 380);
     },
     "FX   /   TURN THE CANDLE ON OR OFF WITHOUT LOSING YOUR SETTINGS"},
    {"candle panel, PATH slot",
     [](PanelScene& sc) {
         sc.ui.selectedObject = 9;
         sc.pointer(6 + 84 * 5, 380);
     },
     "PATH   /   DRAW A ROUTE FOR THIS OBJECT OR START A CIRCLE"},
    {"candle panel, PATH slot while a candle slider is dragged",
     [](PanelScene& sc) {
         sc.ui.selectedObject = 9;
         // Holding a candle slider changes the text of the PATH slot; the row above has the same
         // pointer without it.
         sc.ui.draggedParam = ParamId::FxDrive;
         sc.pointer(6 + 84 * 5, 380);
     },
     "PATH   /   DRAW AN INDEPENDENT ROUTE FOR THE CANDLE"},
    {"radio panel, the name cut to 30",
     [](PanelScene& sc) {
         // Thirty characters end in the middle of a word, after the H of HARBOUR.
         customTape(sc, kLongName);
         sc.ui.selectedObject = 10;
     },
     "RADIO  /  FIELD RECORDING OF A DISTANT H  /  MOVE CLOSER FOR MORE SAMPLE"},
    {"radio panel, SOURCE slot: the name is not cut",
     [](PanelScene& sc) {
         customTape(sc, kLongName);
         sc.ui.selectedObject = 10;
         sc.pointer(89, 380);
     },
     "SOURCE  /  FIELD RECORDING OF A DISTANT HARBOUR.WAV  /  CHOOSE A SOUND OR LOAD A FILE"},
    {"radio panel, TUNE slot",
     [](PanelScene& sc) {
         sc.ui.selectedObject = 10;
         sc.pointer(6 + 84 * 4, 380);
     },
     "TUNE   /   SHIFT THE RADIO UP OR DOWN TWO OCTAVES"},
    {"radio panel, right of the last slot keeps the panel text",
     [](PanelScene& sc) {
         sc.ui.selectedObject = 10;
         // The last of the seven slots ends at 6 + 84 * 7 - 1 = 593, so no slot answers at 594.
         sc.pointer(594, 380);
     },
     "RADIO  /  BRASS  /  MOVE CLOSER FOR MORE SAMPLE"},

    // The path tool.
    {"path tool, no path anywhere", [](PanelScene& sc) { sc.ui.pathTool = 1; },
     "WATER   /   DRAW A PATH OR START A CIRCLE"},
    {"path tool over open water without a path",
     [](PanelScene& sc) {
         sc.ui.pathTool = 1;
         sc.pointer(300, 200);
     },
     "DRAW FROM AN OBJECT OR START ON OPEN WATER"},
    {"path tool, a stone in slot 2",
     [](PanelScene& sc) {
         sc.object(2, 1, 0.3f, 0.3f);
         sc.ui.pathTool = 1;
         // The number in the text counts from 1, so slot 2 is shown as BASS 3.
         sc.ui.selectedObject = 2;
     },
     "BASS 3   /   DRAW A PATH OR START A CIRCLE"},
    {"path tool, the echo",
     [](PanelScene& sc) {
         sc[ParamId::EchoOn] = 1.0f;
         sc.ui.pathTool = 1;
         sc.ui.selectedObject = 8;
     },
     "ECHO   /   DRAW A PATH OR START A CIRCLE"},
    {"path tool, a stroke in progress",
     [](PanelScene& sc) {
         sc.ui.pathTool = 1;
         // 0 would mean no stroke, so target 1 puts one in progress. Its text beats the one for
         // hovering over open water.
         sc.ui.strokeTarget = 1;
         sc.pointer(300, 200);
     },
     "RELEASE TO START THIS PATH. THE OTHERS KEEP MOVING."},
    {"MOVE path", [](PanelScene& sc) { mainPathOnWater(sc, 0.0f); },
     "WATER   /   MOVE   /   PLAY A NOTE TO HEAR THE MOTION"},
    {"paused path",
     [](PanelScene& sc) {
         mainPathOnWater(sc, 0.0f);
         // Set after mainPathOnWater, which turns the path on. The target stays, so the text is
         // PAUSED and not the invitation to draw.
         sc[ParamId::PathOn] = 0.0f;
     },
     "WATER   /   PAUSED   /   PRESS START TO RESUME"},
    {"KEYS path without a note yet", [](PanelScene& sc) { mainPathOnWater(sc, 0.5f); },
     "WATER   /   KEYS   /   HOLD A NOTE OR CHORD TO PLAY THE PATH"},
    {"KEYS path playing",
     [](PanelScene& sc) {
         mainPathOnWater(sc, 0.5f);
         // Steps count from 0 and are shown from 1, so 2 becomes STEP 3. Note 62 is 12 x 5 + 2: a
         // D, in octave 5 - 1 = 4.
         sc.snapshot->mainPathStep = 2;
         sc.snapshot->mainPathNote = 62;
     },
     "WATER   /   KEYS   /   STEP 3 OF 8   /   D4"},
    {"KEYS path with a step but no note",
     [](PanelScene& sc) {
         mainPathOnWater(sc, 0.5f);
         // The note keeps its value from the new scene, which means none, so a step alone isn't
         // shown.
         sc.snapshot->mainPathStep = 2;
     },
     "WATER   /   KEYS   /   HOLD A NOTE OR CHORD TO PLAY THE PATH"},
    {"LOOP path without host playback or preview",
     [](PanelScene& sc) {
         mainPathOnWater(sc, 1.0f);
         // LOOP needs the host playing or the preview. With neither, the text says how to start
         // one.
         sc.snapshot->hostPlaying = 0;
     },
     "WATER   /   PRESS LOOP TO PREVIEW OR START YOUR DAW"},
    {"LOOP path with the host playing, no note",
     [](PanelScene& sc) { mainPathOnWater(sc, 1.0f); }, "WATER   /   LOOP   /   EIGHT NOTES PER CYCLE"},
    {"LOOP path with the host playing",
     [](PanelScene& sc) {
         mainPathOnWater(sc, 1.0f);
         sc.snapshot->mainPathStep = 7;
         sc.snapshot->mainPathNote = 69;
     },
     "WATER   /   LOOP   /   NOTE 8 OF 8   /   A4"},
    {"LOOP path in preview",
     [](PanelScene& sc) {
         mainPathOnWater(sc, 1.0f);
         sc.snapshot->hostPlaying = 0;
         // The preview stands in for the host, which is stopped. Step 0 is a real step and shows
         // as NOTE 1; note 50 is 12 x 4 + 2, so D3.
         sc.snapshot->loopPreview = 1;
         sc.snapshot->mainPathStep = 0;
         sc.snapshot->mainPathNote = 50;
     },
     "WATER   /   PREVIEW   /   NOTE 1 OF 8   /   D3"},
    {"own KEYS path of a lily reads its own step and note",
     [](PanelScene& sc) {
         sc.object(1, 4, 0.3f, 0.3f);
         // Object 1 is target 3: 0 is none and 1 is the open water, so objects start at target 2.
         const int block = pathBlockIndex(3);
         sc[block + BlockHasPath] = 1.0f;
         sc[block + BlockOn] = 1.0f;
         sc[block + BlockMode] = 0.5f;
         sc[ParamId::PathTarget] = 0.1f; // the main path drives the pointer dot
         // The main path holds other numbers. If they were read here, the text would say STEP 6
         // and E2 instead of STEP 2 and A3.
         sc.snapshot->mainPathStep = 5;
         sc.snapshot->mainPathNote = 40;
         sc.snapshot->targetPaths[3].step = 1;
         sc.snapshot->targetPaths[3].note = 57;
         sc.ui.pathTool = 1;
         sc.ui.selectedObject = 1;
     },
     "PULSE 2   /   KEYS   /   STEP 2 OF 8   /   A3"},
    {"path bar, BPM", [](PanelScene& sc) {
         sc.ui.pathTool = 1;
         // This path bar has slots of 73 columns: slot n begins at 6 + 73 * n, so column 6 is slot
         // 0.
         sc.pointer(6, 380);
     },
     "BPM   /   DRAG TO SET THE TEMPO FOR PATHS AND ECHO"},
    {"path bar, HOST tempo",
     [](PanelScene& sc) {
         sc.snapshot->hostTempo = 1;
         sc.ui.pathTool = 1;
         sc.pointer(6, 380);
     },
     "HOST   /   TEMPO FOLLOWS YOUR DAW"},
    {"path bar, the length", [](PanelScene& sc) {
         sc.ui.pathTool = 1;
         sc.pointer(6 + 73, 380);
     },
     "BARS   /   LONGER PATHS MOVE MORE SLOWLY. EACH HAS ITS OWN LENGTH."},
    {"path bar, KEYS segment", [](PanelScene& sc) {
         sc.ui.pathTool = 1;
         sc.pointer(6 + 73 * 4, 380);
     },
     "KEYS   /   HOLD ONE KEY FOR MINOR PENTATONIC OR PLAY A CHORD"},
    {"path bar, play without a path", [](PanelScene& sc) {
         sc.ui.pathTool = 1;
         // Slot 5, column 371, has three texts: CIRCLE without a path, PAUSE while the path moves
         // and START while it's paused.
         sc.pointer(6 + 73 * 5, 380);
     },
     "CIRCLE   /   MAKE A ROUND PATH AND START IT"},
    {"path bar, play with a moving path",
     [](PanelScene& sc) {
         mainPathOnWater(sc, 0.0f);
         sc.pointer(6 + 73 * 5, 380);
     },
     "PAUSE   /   STOP THIS PATH BUT KEEP THE DRAWING"},
    {"path bar, play with a paused path",
     [](PanelScene& sc) {
         mainPathOnWater(sc, 0.0f);
         sc[ParamId::PathOn] = 0.0f;
         sc.pointer(6 + 73 * 5, 380);
     },
     "START   /   RESUME THIS PATH"},
    {"path bar, CLEAR", [](PanelScene& sc) {
         sc.ui.pathTool = 1;
         sc.pointer(6 + 73 * 6, 380);
     },
     "CLEAR   /   ERASE ONLY THIS PATH AND KEEP THE OBJECT"},
    {"path bar, DONE", [](PanelScene& sc) {
         sc.ui.pathTool = 1;
         sc.pointer(589, 380);
     },
     "DONE   /   RETURN TO WAVE. YOUR PATHS KEEP MOVING."},
    {"path tool, PATH cell with a selection",
     [](PanelScene& sc) {
         sc.object(0, 1, 0.5f, 0.5f);
         sc.ui.pathTool = 1;
         sc.ui.selectedObject = 0;
         // On the PATH cell a selection replaces the path text with this hint; the next row,
         // without a selection, keeps the path text.
         sc.pointer(100, 330);
     },
     "CLICK PATH AGAIN TO PICK A DIFFERENT OBJECT OR OPEN WATER"},
    {"path tool, PATH cell without a selection keeps the path text",
     [](PanelScene& sc) {
         sc.ui.pathTool = 1;
         sc.pointer(100, 330);
     },
     "WATER   /   DRAW A PATH OR START A CIRCLE"},
    {"candle path tool, the main path moving it",
     [](PanelScene& sc) {
         sc[ParamId::FxOn] = 1.0f;
         // FxPath without FxPathHasPoints means that the main path moves the candle, so PathOn has
         // to be set for it to count as moving.
         sc[ParamId::FxPath] = 1.0f;
         sc[ParamId::PathOn] = 1.0f;
         sc.ui.pathTool = 1;
         sc.ui.selectedObject = 9;
     },
     "FX  /  MOVING   /   DRAW AGAIN TO CHANGE THE PATH"},
    {"candle path tool, own path paused",
     [](PanelScene& sc) {
         // The candle has points of its own but FxPath is 0, so that path stands still.
         sc[ParamId::FxPathHasPoints] = 1.0f;
         sc.ui.pathTool = 1;
         sc.ui.selectedObject = 9;
     },
     "FX  /  PAUSED   /   PRESS START OR DRAW A NEW PATH"},
    {"candle path tool, back to the panel",
     [](PanelScene& sc) {
         sc.ui.pathTool = 1;
         sc.ui.selectedObject = 9;
         // Candle and radio path bars have six slots of 98 columns, ending at 593. Their last slot
         // leads back to the panel, not to WAVE.
         sc.pointer(593, 380);
     },
     "BACK TO THE CANDLE CONTROLS"},
    {"radio path tool, the name cut to 16",
     [](PanelScene& sc) {
         // Sixteen characters end with the space after RECORDING, so three spaces stand before the
         // slash.
         customTape(sc, kLongName);
         sc.ui.pathTool = 1;
         sc.ui.selectedObject = 10;
     },
     "RADIO  /  FIELD RECORDING   /  DRAW A PATH OR START A CIRCLE"},
    {"radio path tool, drawing",
     [](PanelScene& sc) {
         sc.ui.pathTool = 1;
         sc.ui.selectedObject = 10;
         // The radio is selection 10 and path target 12, two higher like the objects.
         sc.ui.strokeTarget = 12;
     },
     "RADIO  /  BRASS  /  RELEASE TO START THE PATH"},
    {"radio path tool, FOG",
     [](PanelScene& sc) {
         sc.ui.pathTool = 1;
         sc.ui.selectedObject = 10;
         sc.pointer(6 + 98 * 2, 380);
     },
     "FOG   /   MOVE RIGHT TO SCATTER THE SAMPLE INTO GRAINS"},
    {"radio path tool, play with a moving path",
     [](PanelScene& sc) {
         sc[ParamId::RadioOn] = 1.0f;
         sc[ParamId::RadioPath] = 1.0f;
         sc[ParamId::RadioPathHasPoints] = 1.0f;
         sc.ui.pathTool = 1;
         sc.ui.selectedObject = 10;
         sc.pointer(6 + 98 * 3, 380);
     },
     "PAUSE   /   STOP THIS PATH BUT KEEP THE DRAWING"},
    {"radio path tool, back to the panel",
     [](PanelScene& sc) {
         sc.ui.pathTool = 1;
         sc.ui.selectedObject = 10;
         sc.pointer(593, 380);
     },
     "BACK TO THE RADIO CONTROLS"},

    // Precedence.
    {"a dragged slider beats open water",
     [](PanelScene& sc) {
         sc.ui.draggedParam = ParamId::Space;
         // This spot alone would give the open water text; the held slider counts for as long as
         // it's dragged.
         sc.pointer(300, 200);
     },
     "SPACE   /   MOVE RIGHT FOR A LONGER AND WIDER REVERB"},
    {"a dragged slider beats a shelf cell and the top bar",
     [](PanelScene& sc) {
         sc.ui.draggedParam = ParamId::Release;
         sc.pointer(300, 330);
     },
     "RELEASE   /   HOW LONG NOTES RING AFTER YOU LET GO"},
    {"a dragged slider beats the preset selector",
     [](PanelScene& sc) {
         sc.ui.draggedParam = ParamId::Level;
         sc.pointer(300, 10);
     },
     "LEVEL   /   ADJUST THE OUTPUT VOLUME"},
    {"a dragged strength slider of a stone",
     [](PanelScene& sc) {
         // The strength parameters are indexed by slot. The text is found even though no object is
         // placed or selected.
         sc.ui.draggedParam = ParamId::ObjectStrength + 5;
         sc.pointer(-1, -1);
     },
     "STRENGTH   /   HOW MUCH THIS OBJECT CHANGES THE SOUND"},
    {"the DROPS switch beats a dragged slider",
     [](PanelScene& sc) {
         sc.ui.draggedParam = ParamId::Level;
         // The DROPS zone comes ahead of a held slider, unlike the shelf and top bar spots in the
         // rows above.
         sc.pointer(550, 410);
     },
     "TURN ON DROPS   /   PATH NOTES ARE INDEPENDENT"},
    {"a strength drag beats a dragged slider",
     [](PanelScene& sc) {
         sc.ui.draggedParam = ParamId::Level;
         sc.ui.strengthDragSlot = 0;
         sc.pointer(300, 200);
     },
     "DRAG UP TO INCREASE STRENGTH"},
    {"the FX cell beats a dragged slider",
     [](PanelScene& sc) {
         sc[ParamId::FxOn] = 1.0f;
         sc.ui.draggedParam = ParamId::Level;
         // The shelf cell in the RELEASE row loses to a held slider; the FX cell, columns 403 to
         // 466, wins.
         sc.pointer(430, 330);
     },
     "FX   /   OPEN THE EFFECTS AND THE CANDLE PATH"},
    {"the open preset menu beats hover texts",
     [](PanelScene& sc) {
         sc.ui.presetListOpen = 1;
         // Column 300 falls between the two columns of the list and hits no preset; the open list
         // still decides the text.
         sc.pointer(300, 100);
     },
     "CLICK A PRESET TO LOAD IT OR CLICK OUTSIDE TO CANCEL"},
    {"a status text beats every hover text",
     [](PanelScene& sc) {
         sc.ui.presetListOpen = 1;
         sc.ui.strengthDragSlot = 0;
         // Three other texts apply here as well: the preset list, the strength drag and the DROPS
         // zone.
         sc.ui.statusText = "RAIN.WAV   /   2.4 S LOADED";
         sc.pointer(550, 410);
     },
     "RAIN.WAV   /   2.4 S LOADED"},
    {"the no-audio text beats a status text",
     [](PanelScene& sc) {
         sc.ui.statusText = "RAIN.WAV   /   2.4 S LOADED";
         sc.ui.noAudio = 1;
         sc.pointer(300, 200);
     },
     kNoAudio},
    {"the no-audio text beats the path tool", [](PanelScene& sc) {
         sc.ui.noAudio = 1;
         mainPathOnWater(sc, 0.5f);
     },
     kNoAudio},
};

TEST(HelpLine, TextOfEveryStageAndItsPrecedence) {
    for (const Case& c : kCases) {
        // Built inside the loop so that no setting reaches the next row.
        PanelScene sc;
        c.setup(sc);
        EXPECT_EQ(textOf(sc), c.expected) << c.name;
    }
}

TEST(HelpLine, RadioSourceNames) {
    PanelScene sc;
    const char* names[] = {"BRASS", "VOWEL", "WIRE", "SHORTWAVE", "WOOD", "RAIN", "LOAD FILE"};
    for (int i = 0; i <= 6; ++i) {
        // encodeList takes the last index, 6, not the count of names, so i = 6 gives the end of
        // the list.
        sc[ParamId::RadioSource] = encodeList(i, 6);
        EXPECT_EQ(radioSourceName(sc.ui, *sc.params), names[i]) << i;
    }
    // RadioSource still points at the last entry after the loop, so the name now takes the place
    // of LOAD FILE.
    sc.ui.tapeName = kLongName;
    EXPECT_EQ(radioSourceName(sc.ui, *sc.params), kLongName);
    // Values outside 0..1 decode to the ends of the list.
    sc[ParamId::RadioSource] = -0.3f;
    EXPECT_EQ(radioSourceName(sc.ui, *sc.params), "BRASS");
    sc[ParamId::RadioSource] = 7.0f;
    EXPECT_EQ(radioSourceName(sc.ui, *sc.params), kLongName);
}

// The letters run from A to Z over and over, so neighbours differ and a cut one character off
// shows up in the comparison.
LineText textOfLength(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>('A' + i % 26));
    LineText t;
    t.set(s);
    return t;
}

TEST(HelpLine, CutToSeventySixOrSeventyCharacters) {
    // One text at the limit and one just over it. Three of the 76 places go to the dots, which
    // leaves 73 letters.
    const LineText t76 = textOfLength(76), t77 = textOfLength(77);
    EXPECT_EQ(fitHelpLine(t76, false).str(), t76.str());
    const std::string cut = fitHelpLine(t77, false).str();
    EXPECT_EQ(cut.size(), 76u);
    EXPECT_EQ(cut, t77.str().substr(0, 73) + "...");

    const LineText t70 = textOfLength(70), t71 = textOfLength(71);
    EXPECT_EQ(fitHelpLine(t70, true).str(), t70.str());
    EXPECT_EQ(fitHelpLine(t71, true).str(), t71.str().substr(0, 67) + "...");
    // With true the limit is 70, so the 76 letters that passed whole above are now too long.
    EXPECT_EQ(fitHelpLine(t76, true).str(), t76.str().substr(0, 67) + "...");

    // A text far longer than any line still cuts to its first characters.
    const LineText huge = textOfLength(500);
    // The size is checked first to show that LineText kept all 500 characters, so the cut comes
    // from fitHelpLine.
    EXPECT_EQ(huge.size(), 500u);
    EXPECT_EQ(fitHelpLine(huge, false).str(), huge.str().substr(0, 73) + "...");
    EXPECT_EQ(fitHelpLine(LineText{}, false).str(), "");
}

TEST(HelpLine, LineTextNumbers) {
    LineText t;
    EXPECT_EQ(t.set("A", 0, " ", 17, " ", -42, " ", 2147483647).str(), "A0 17 -42 2147483647");
    // A second set replaces the old text. The smallest int is written as a difference because
    // 2147483648 doesn't fit an int; for the same reason its digits can't be had by negating it as
    // an int.
    t.set(-2147483647 - 1);
    EXPECT_EQ(t.str(), "-2147483648");
}

TEST(HelpLine, DrawnInDimOnThePanelAndInWarmWithoutAudio) {
    PanelScene sc;
    sc.pointer(300, 200);
    auto r = sc.paint();
    EXPECT_TRUE(test::hasTextAt(*r, 12, 407, "DRAG TO SHAPE THE SOUND   /   HOLD SHIFT TO CROSS WITHOUT CHANGING IT",
                                Ink::of(kOverlayDim)));
    // The text starts at column 12 and row 407. These pixels lie left of it, above it or on row
    // 417 below the letters, and must show the bare panel colour.
    for (int x : {0, 11, 300, 470})
        for (int y : {402, 406, 417})
            EXPECT_EQ(r->frame[y][x], kOverlayPanel) << x << "," << y;

    // Both are set, and the audio warning has to win over the status text in the drawing as well,
    // in its own colour.
    sc.ui.noAudio = 1;
    sc.ui.statusText = "SOMETHING ELSE";
    r = sc.paint();
    EXPECT_TRUE(test::hasTextAt(*r, 12, 407, kNoAudio, Ink::of(kOverlayWarm)));
    // The check above looks for the warning in one colour. This reads up to 76 characters in any
    // ink but the background, so leftovers after the warning would be found.
    EXPECT_EQ(test::textAt(*r, 12, 407, Ink::notBackground(kOverlayPanel), 76), kNoAudio);
}

TEST(HelpLine, ALongTextIsDrawnCutWithDots) {
    PanelScene sc;
    // 77 characters: 73 of them and "..." are drawn.
    sc.ui.statusText = "SAMPLE   /   " + std::string(64, 'X');
    // The rest depends on this length, 13 characters before the X run and 64 in it. ASSERT ends
    // the test if it's wrong.
    ASSERT_EQ(sc.ui.statusText.size(), 77u);
    auto r = sc.paint();
    EXPECT_TRUE(test::hasTextAt(*r, 12, 407, sc.ui.statusText.substr(0, 73) + "...", Ink::of(kOverlayDim)));
    // Exactly 76 are drawn whole, ending before the count at column 477.
    sc.ui.statusText.pop_back();
    r = sc.paint();
    EXPECT_TRUE(test::hasTextAt(*r, 12, 407, sc.ui.statusText, Ink::of(kOverlayDim)));
    // With the path tool the line stops at 70, before the path count at column 442.
    sc.ui.pathTool = 1;
    // The same 76 characters no longer fit, so 67 of them and the dots are drawn.
    r = sc.paint();
    EXPECT_TRUE(test::hasTextAt(*r, 12, 407, sc.ui.statusText.substr(0, 67) + "...", Ink::of(kOverlayDim)));
    EXPECT_TRUE(test::hasTextAt(*r, 442, 407, "0 PATHS", Ink::of(kOverlayDim)));
}

} // namespace
} // namespace lake
