// The help line at the foot of the canvas: the text is chosen in three stages (base text,
// first hover rule, then every later rule in order, the last one winning) and cut to fit
// beside the status row.
#include "render/overlay/help_line.h"

#include <string>

#include "render/layout.h"
#include "render/note_name.h"
#include "render/overlay/overlay.h"
#include "render/overlay/path_state.h"
#include "render/renderer.h"
#include "render/ui_state.h"

namespace lake {

namespace {

// Indexed by tool number and by shelf slot, so the order must match both. toolText falls back to
// the first entry for a number outside 0 to 8.
constexpr const char* kToolTexts[9] = {
    "WAVE   /   CLICK TO PLAY OR DRAG TO BEND A NOTE",
    "BASS   /   DRAG THE DARK STONE INTO THE WATER FOR A DEEPER LOW END",
    "GLASS   /   DRAG THE BLUE STONE INTO THE WATER FOR BRIGHT OVERTONES",
    "CORE   /   DRAG IN THE WHITE STONE TO WIDEN AND SOFTEN THE SOUND",
    "PULSE   /   DRAG IN THE LILY TO ADD A RHYTHMIC SWIRL",
    "ECHO   /   DRAG IN THE WATER STRIDER. MOVE IT UP FOR LONGER DELAYS.",
    "PATH   /   DRAW ON OPEN WATER OR START ON AN OBJECT",
    "FX   /   DRAG IN THE CANDLE. RIGHT ADDS DRIVE. UP ADDS SHIMMER.",
    "RADIO   /   DRAG IN THE BOAT OR DROP A WAV OR AIFF ON THE WATER",
};

// Uses the same index as kWaterNames, so the two tables must keep the same order. An index outside
// 0 to 5 falls back to the first entry in both lookups.
constexpr const char* kWaterTexts[6] = {
    "LAKE   /   THE NATURAL RESONANCE OF THE WATER",
    "DEEP SEA   /   SUB OCTAVE AND WARM DRIVE   /   PULL OPENS THE FILTER",
    "MIST   /   PULL DETUNES THREE FLOATING VOICES",
    "ICE   /   METALLIC ATTACK   /   PULL ADDS PHASE MODULATION",
    "SURF   /   PULSE WAVE   /   PULL ADDS RESONANCE AND SATURATION",
    "LAGOON   /   SHAPE MORPHS BETWEEN VOWELS   /   PULL BRINGS OUT THE VOICE",
};

// Both lists have seven entries because they are read with decodeList and a highest index of 6.
// The echo times run from short to long, while the pulse rates run from slow to fast.
constexpr const char* kEchoTimeNames[7] = {"1/16", "1/8 T", "1/8", "3/16", "1/4", "3/8", "1/2"};
constexpr const char* kPulseNames[7] = {"1/1", "1/2", "1/4", "3/16", "1/8", "1/8 T", "1/16"};

// Every text of this line joins its parts with one of these.
constexpr const char* kSep = "   /   ";
// Two characters shorter than kSep, which leaves more of the limited line to texts that carry a
// source name.
constexpr const char* kRadioSep = "  /  ";

const char* toolText(int kind) { return kToolTexts[kind >= 0 && kind <= 8 ? kind : 0]; }
const char* waterText(int w) { return kWaterTexts[w >= 0 && w <= 5 ? w : 0]; }
const char* waterName(int w) { return kWaterNames[w >= 0 && w <= 5 ? w : 0]; }

bool on(const Params& p, int i) { return decodeToggle(p[i]); }

// The slots' type parameters lie three apart, as do their x and y parameters, hence the factor 3.
// The result also indexes kKindNames.
int objectKind(const Params& p, int slot) { return decodeList(p[ParamId::ObjectType + 3 * slot], 4); }

bool inTopBar(int y) { return y >= kTopBarTop && y <= kTopBarBottom; }
bool inShelfRow(int y) { return y >= kShelfTop && y <= kShelfBottom; }
bool between(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The state of the candle's or the radio's own path, in the header of its path tool.
const char* ownPathState(const UiState& ui, bool exists, bool moves) {
    // A stroke being drawn takes priority over whatever path exists already, so the text stays on
    // the release hint until the stroke ends.
    if (ui.strokeTarget != 0)
        return "RELEASE TO START THE PATH";
    if (exists)
        return moves ? "MOVING   /   DRAW AGAIN TO CHANGE THE PATH" : "PAUSED   /   PRESS START OR DRAW A NEW PATH";
    return "DRAW A PATH OR START A CIRCLE";
}

// Appends what a running path of the path bar's target is doing, by its mode.
void appendRunningPath(LineText& h, const Params& p, const Snapshot& snap, const PathBinding& b) {
    // Starts from the main path's step and note and replaces them when the binding belongs to a
    // target with its own path. The range check on the target protects the index into targetPaths.
    int step = snap.mainPathStep, note = snap.mainPathNote;
    if (!b.isMain && b.target >= 1 && b.target <= 10) {
        step = snap.targetPaths[b.target].step;
        note = snap.targetPaths[b.target].note;
    }
    // A negative step or note means that nothing is sounding. Steps count from 0, so the texts
    // show step + 1: step 7 reads as 8 OF 8.
    const bool sounding = step >= 0 && note >= 0;
    switch (decodeList(p[b.modeIndex], 2)) {
    case 1: // Keys
        if (sounding)
            h.append("KEYS   /   STEP ").append(step + 1).append(" OF 8").append(kSep).append(noteName(note));
        else
            h.append("KEYS   /   HOLD A NOTE OR CHORD TO PLAY THE PATH");
        break;
    case 2: // Loop
        // Without a running host or a preview the loop stands still, so this hint comes before any
        // step and note the snapshot may still hold.
        if (!snap.hostPlaying && !snap.loopPreview)
            h.append("PRESS LOOP TO PREVIEW OR START YOUR DAW");
        else if (sounding)
            h.append(snap.loopPreview ? "PREVIEW" : "LOOP")
                .append("   /   NOTE ")
                .append(step + 1)
                .append(" OF 8")
                .append(kSep)
                .append(noteName(note));
        else
            h.append("LOOP   /   EIGHT NOTES PER CYCLE");
        break;
    default: // Move
        h.append("MOVE   /   PLAY A NOTE TO HEAR THE MOTION");
        break;
    }
}

// Stage A: the base text of the current tool or selection.
void baseText(LineText& h, const Params& p, const Snapshot& snap, const UiState& ui, const OverlayFrame& f) {
    // Values from 0 up to kObjectSlots - 1 select an object slot, 8 is the echo, 9 the candle and
    // 10 the radio; a negative value selects nothing. The branches below return as soon as one
    // matches, so the radio's and candle's own paths must be tested before the general path tool,
    // and the path tool before the plain selections.
    const int sel = ui.selectedObject;
    const bool pt = ui.pathTool != 0;
    const int x = ui.pointerX, y = ui.pointerY;
    const std::string_view src = f.radioName;
    if (pt && sel == 10) {
        // The source name is cut to 16 characters here to leave space for the path state. A
        // shorter name passes through whole, since substr stops at its end.
        h.set("RADIO", kRadioSep, src.substr(0, 16), kRadioSep, ownPathState(ui, radioHasPath(p), radioPathMoves(p)));
        return;
    }
    if (pt && sel == 9) {
        h.set("FX", kRadioSep, ownPathState(ui, candleHasPath(p), candlePathMoves(p)));
        return;
    }
    if (pt) {
        if (ui.strokeTarget != 0) {
            h.set("RELEASE TO START THIS PATH. THE OTHERS KEEP MOVING.");
            return;
        }
        // Targets 2 to 9 stand for object slots 0 to 7, and the number shown counts from 1. Target
        // 2 therefore reads the kind of slot 0 and shows the number 1. Target 10 is the echo, and
        // the remaining values read as the water.
        const int t = f.pathTarget;
        if (t >= 2 && t <= 9)
            h.set(kKindNames[objectKind(p, t - 2)], " ", t - 1, kSep);
        else
            h.set(t == 10 ? "ECHO" : "WATER", kSep);
        // hasPath is tested first because onIndex is used as a parameter index only for a binding
        // that has a path.
        if (f.binding.hasPath && on(p, f.binding.onIndex))
            appendRunningPath(h, p, snap, f.binding);
        else
            h.append(f.binding.hasPath ? "PAUSED   /   PRESS START TO RESUME" : "DRAW A PATH OR START A CIRCLE");
        return;
    }
    // The panels of the radio and the candle explain the slot under the pointer.
    const bool onPanelSlot = between(y, kToolBarTop, kToolBarBottom) && between(x, 6, 593);
    // Slots are 84 pixels wide from x = 6: x = 89 is still slot 0, x = 90 is slot 1, and x = 593
    // gives 587 / 84 = 6. Slots without a text of their own, and -1 for a pointer off the panel,
    // end in the default cases below.
    const int slot = onPanelSlot ? (x - 6) / 84 : -1;
    if (sel == 10) {
        switch (slot) {
        case 0: h.set("SOURCE", kRadioSep, src, kRadioSep, "CHOOSE A SOUND OR LOAD A FILE"); break;
        case 1: h.set("FOG   /   SAMPLE AND WAVETABLE ON THE LEFT   /   GRAINS ON THE RIGHT"); break;
        case 2: h.set("BLEND   /   MIX THE RADIO WITH THE WATER"); break;
        case 3: h.set("SCAN   /   CHOOSE A REGION OR LEAVE CENTERED TO FOLLOW THE WAVES"); break;
        case 4: h.set("TUNE   /   SHIFT THE RADIO UP OR DOWN TWO OCTAVES"); break;
        case 5: h.set("PATH   /   DRAW AN INDEPENDENT ROUTE FOR THE BOAT"); break;
        default: h.set("RADIO", kRadioSep, src.substr(0, 30), kRadioSep, "MOVE CLOSER FOR MORE SAMPLE"); break;
        }
        return;
    }
    if (sel == 9) {
        switch (slot) {
        case 0: h.set("DRIVE   /   MOVE RIGHT FOR WARMTH. ABOVE 72% ADDS STRONGER SATURATION."); break;
        case 1: h.set("SHIMMER   /   MOVE UP FOR A STRONGER OCTAVE AND A LONGER TAIL"); break;
        case 2: h.set("COLOR   /   DARK AND WARM TO BRIGHT AND OPEN"); break;
        case 3: h.set("MIX   /   BLEND DRY AND WET   /   TOGGLE FX TO COMPARE"); break;
        case 5: h.set("PATH   /   DRAW AN INDEPENDENT ROUTE FOR THE CANDLE"); break;
        default:
            h.set(on(p, ParamId::FxBypass) ? "FX OFF   /   YOUR SETTINGS AND PATH ARE SAVED"
                                           : "FX   /   MOVE RIGHT FOR DRIVE OR UP FOR SHIMMER");
            break;
        }
        return;
    }
    if (sel == 8) {
        // The parameter is inverted, so a low EchoY picks a long delay: 0 decodes as 1.0 and gives
        // the last name, 1/2.
        h.set("ECHO", kSep, kEchoTimeNames[decodeList(1.0f - p[ParamId::EchoY], 6)], kSep,
              "FEEDBACK CONTROLS THE REPEATS");
        return;
    }
    if (sel >= 0 && sel < kObjectSlots) {
        const int kind = objectKind(p, sel);
        const float ox = p[ParamId::ObjectX + 3 * sel], oy = p[ParamId::ObjectY + 3 * sel];
        // The words describe the position coarsely: from 0.46 to 0.54 counts as CENTER, and NEAR
        // begins just above 0.5.
        h.set(kKindNames[kind], kSep, ox > 0.54f ? "RIGHT" : (ox < 0.46f ? "LEFT" : "CENTER"), kSep,
              oy > 0.5f ? "NEAR" : "FAR");
        switch (kind) {
        case 1: h.append("   /   DARK STONE"); break;
        case 2: h.append("   /   OVERTONES"); break;
        case 3: h.append("   /   WHITE STONE"); break;
        case 4: h.append("   /   RATE ").append(kPulseNames[decodeList(p[ParamId::ObjectPulse + sel], 6)]); break;
        default: break;
        }
        h.append("   /   SHIFT + DRAG FOR STRENGTH");
        return;
    }
    h.set(toolText(ui.tool));
}

// The water menu's slider under the pointer, or the one being dragged (-1 for none).
int waterSliderForHelp(const UiState& ui) {
    const int x = ui.pointerX, y = ui.pointerY;
    int i;
    // Four sliders of 144 pixels each start at x = 12, so x = 300 gives 288 / 144 = 2, and x = 587
    // still gives 3.
    if (between(x, 12, 587) && between(y, 74, 101))
        i = (x - 12) / 144;
    else if (ui.sliderGroup <= -2)
        i = 0; // replaced by the dragged slider below
    else
        return -1;
    // A dragged slider is encoded as -2 minus its index, so -2 is slider 0 and -5 is slider 3. It
    // overrides the slider under the pointer, which keeps the text steady when a drag strays over
    // a neighbour.
    if (ui.sliderGroup < -1)
        i = -2 - ui.sliderGroup;
    // A group below -5 decodes to an index above 3 and is reported as no slider.
    return i <= 3 ? i : -1;
}

// Stage B: the first hover rule that applies replaces the text.
void hoverText(LineText& h, const Params& p, const UiState& ui, const OverlayFrame& f) {
    const int x = ui.pointerX, y = ui.pointerY;
    const bool pt = ui.pathTool != 0;
    const int sel = ui.selectedObject;
    const int w = f.water;
    // The span from 69 to 132 is left out while the path tool is active, so hovering there keeps
    // the path text from baseText unless laterRules replaces it.
    if (inShelfRow(y) && (between(x, 5, 132) || between(x, 147, 594)) && !(pt && between(x, 69, 132))) {
        h.set(toolText(ui.shelfSlotAt()));
        return;
    }
    if (inTopBar(y) && between(x, 112, 198)) {
        h.set(ui.waterMenuOpen ? "CLOSE THE WATER MENU" : "EXPLORE SIX BODIES OF WATER AND ADJUST THE SPRAY");
        return;
    }
    if (inTopBar(y) && between(x, 573, 590)) {
        h.set("PLAYING GUIDE AND VERSION");
        return;
    }
    // These rules come after the shelf and top bar rules, which therefore win while the menu is
    // open. If none of them matches, control goes on to the remaining rules instead of returning.
    if (ui.waterMenuOpen) {
        if (between(x, 12, 587) && between(y, 33, 72)) {
            // Six cells of 96 pixels start at x = 12, so the last column, 587, gives 575 / 96 = 5.
            h.set(waterText((x - 12) / 96));
            return;
        }
        const int i = waterSliderForHelp(ui);
        if (i >= 0) {
            // Slider 3 is tested before the water, because SPRAY has the same text for every
            // water. For the first water, the other three sliders show its description instead of
            // their own.
            if (i == 3)
                h.set(p[ParamId::Spray] > 0.0f && on(p, ParamId::Drops)
                          ? "SPRAY   /   LEVEL OF THE DROPS   /   SWITCH AT BOTTOM RIGHT"
                          : "DROPS OFF   /   ENABLE AT BOTTOM RIGHT");
            else if (w == 0 || i == 2)
                h.set(waterText(w));
            else if (i == 0)
                h.set("DEPTH   /   BLEND LAKE WITH ", waterName(w));
            else
                h.set("SHAPE   /   THE DOT FOLLOWS THE MOTION OF THE WATER");
            return;
        }
        // The menu can be open without being shown in this frame. The hint then appears over the
        // lake, provided that the Wave tool is active and nothing is selected.
        if (!f.waterMenuShown && inWaterBand(x, y) && ui.tool == 0 && sel < 0) {
            h.set("MOVE TO THE SKY FOR CONTROLS   /   CLICK ", waterName(w), " TO CLOSE");
            return;
        }
    }
    if (inTopBar(y) && between(x, 501, 516)) {
        h.set("STOP ALL NOTES AND TAILS   /   RELEASE HOLD");
        return;
    }
    if (inTopBar(y) && between(x, 521, 565)) {
        h.set("HOLD   /   SUSTAIN MOUSE AND MIDI NOTES");
        return;
    }
    if (!pt && ui.tool == 0 && sel < 0 && inWaterBand(x, y)) {
        // Uses the same numbering as selectedObject, so 8 and 9 are the echo and the candle. The
        // radio falls into the general text here, and laterRules may replace that with its own.
        const int o = ui.objectAt(p);
        if (o >= 0) {
            if (o == 9)
                h.set("FX   /   MOVE RIGHT FOR DRIVE OR UP FOR SHIMMER   /   CLICK TO EDIT");
            else if (o == 8)
                h.set("ECHO   /   MOVE UP FOR LONGER DELAYS   /   CLICK FOR FEEDBACK");
            else
                h.set("DRAG TO MOVE   /   SHIFT + DRAG FOR STRENGTH   /   RIGHT CLICK TO REMOVE");
            return;
        }
    }
    // Tools 1 to 4 place objects that take up a slot. Being the last rule of this stage, it
    // applies only when no hover rule above has returned.
    if (ui.tool >= 1 && ui.tool <= 4 && usedObjectSlots(p) == kObjectSlots)
        h.set("ALL SLOTS IN USE   /   RIGHT CLICK AN OBJECT TO REMOVE IT");
}

// The path tool's text of a tool-bar code, or null.
const char* pathControlText(int c, const Params& p, const UiState& ui, const OverlayFrame& f) {
    // Parameter ids and tool actions arrive as one integer, so both kinds appear in the same
    // switch and their values must not collide. A null result tells toolBarText to leave the text
    // as it is.
    switch (c) {
    case ParamId::Tempo: return "BPM   /   DRAG TO SET THE TEMPO FOR PATHS AND ECHO";
    case ToolAction::HostTempo: return "HOST   /   TEMPO FOLLOWS YOUR DAW";
    case ToolAction::PathModeMove: return "MOVE   /   SHAPE THE SOUND WITHOUT ADDING NOTES";
    case ToolAction::PathModeLoop: return "LOOP   /   REPEAT EIGHT NOTES EVEN WHEN NO KEYS ARE HELD";
    case ToolAction::PathModeKeys: return "KEYS   /   HOLD ONE KEY FOR MINOR PENTATONIC OR PLAY A CHORD";
    case ToolAction::ObjectPathClear:
    case ToolAction::FxPathClear:
    case ToolAction::RadioPathClear: return "CLEAR   /   ERASE ONLY THIS PATH AND KEEP THE OBJECT";
    case ToolAction::ObjectPathPlay:
    case ToolAction::FxPathPlay:
    case ToolAction::RadioPathPlay: {
        bool exists, moves;
        // The selection decides whose path the play button reports on: radio, candle, or the path
        // bar's binding. For the binding, onIndex is again read only after hasPath.
        if (ui.selectedObject == 10) {
            exists = radioHasPath(p);
            moves = radioPathMoves(p);
        } else if (ui.selectedObject == 9) {
            exists = candleHasPath(p);
            moves = candlePathMoves(p);
        } else {
            exists = f.binding.hasPath;
            moves = exists && on(p, f.binding.onIndex);
        }
        if (!exists)
            return "CIRCLE   /   MAKE A ROUND PATH AND START IT";
        return moves ? "PAUSE   /   STOP THIS PATH BUT KEEP THE DRAWING" : "START   /   RESUME THIS PATH";
    }
    case ParamId::RadioFog: return "FOG   /   MOVE RIGHT TO SCATTER THE SAMPLE INTO GRAINS";
    default: break;
    }
    // The path lengths: the main path's, the candle's, the radio's and the own blocks'.
    if (c == ParamId::PathLength || c == ParamId::FxBars || c == ParamId::RadioBars || between(c, 274, 1273))
        return "BARS   /   LONGER PATHS MOVE MORE SLOWLY. EACH HAS ITS OWN LENGTH.";
    return nullptr;
}

// The text of a tool-bar code whatever the tool, or null.
const char* controlText(int c) {
    switch (c) {
    case ParamId::Light: return "LIGHT   /   MOVE RIGHT TO BRIGHTEN THE SOUND";
    case ParamId::Drift: return "DRIFT   /   MOVE RIGHT FOR MORE PITCH MOVEMENT";
    case ParamId::Attack: return "ATTACK   /   MOVE RIGHT FOR A SLOWER FADE IN";
    case ParamId::Release: return "RELEASE   /   HOW LONG NOTES RING AFTER YOU LET GO";
    case ParamId::Space: return "SPACE   /   MOVE RIGHT FOR A LONGER AND WIDER REVERB";
    case ParamId::Level: return "LEVEL   /   ADJUST THE OUTPUT VOLUME";
    case ParamId::EchoY: return "TIME   /   SET THE DELAY IN BEATS";
    case ParamId::EchoLevel: return "ECHO   /   RAISE THE REPEATS ABOVE THE DRY SOUND AT THE FAR RIGHT";
    case ParamId::Feedback: return "FEEDBACK   /   MOVE RIGHT FOR MORE REPEATS";
    case ParamId::Spray: return "SPRAY   /   VOLUME OF THE DROPS AT NOTE START AND ON EACH PULSE";
    case ToolAction::FxToggle: return "FX   /   TURN THE CANDLE ON OR OFF WITHOUT LOSING YOUR SETTINGS";
    case ToolAction::Reverse: return "REVERSE   /   SWITCH BETWEEN FORWARD AND BACKWARD ECHOES";
    case ToolAction::Path: return "PATH   /   DRAW A ROUTE FOR THIS OBJECT OR START A CIRCLE";
    case ToolAction::Remove: return "REMOVE   /   DELETE THE SELECTED OBJECT AND ITS PATH";
    default: break;
    }
    // Strength and pulse have one parameter per slot, eight in a row, so a range test covers them
    // instead of a case for each.
    if (between(c, ParamId::ObjectStrength, ParamId::ObjectStrength + 7))
        return "STRENGTH   /   HOW MUCH THIS OBJECT CHANGES THE SOUND";
    if (between(c, ParamId::ObjectPulse, ParamId::ObjectPulse + 7))
        return "PULSE   /   SET THE SWIRL SPEED IN BEATS";
    return nullptr;
}

// Rule C4: the dragged slider wherever the pointer is, else the tool-bar slot under it.
void toolBarText(LineText& h, const Params& p, const Snapshot& snap, const UiState& ui, const OverlayFrame& f) {
    int c;
    // A drag holds its text even after the pointer leaves the slider. Without a drag, a pointer
    // off the tool bar returns early and keeps the text of the earlier rules.
    if (ui.draggedParam >= 0) {
        c = ui.draggedParam;
    } else {
        const int slot = ui.toolbarButtonAt();
        if (slot < 0)
            return;
        c = ui.controlForSlot(slot, p, snap);
    }
    const bool pt = ui.pathTool != 0;
    const int sel = ui.selectedObject;
    // The path tool's text is set first, and the general table follows in any case. Where both
    // know a code the general text wins; where only one does, its text stands.
    if (pt)
        if (const char* text = pathControlText(c, p, ui, f))
            h.set(text);
    if (const char* text = controlText(c))
        h.set(text);
    // These codes need the current state for their text, so they are handled after the tables. For
    // Spray, controlText has already set the normal text, and this branch replaces it only when
    // the drops are off or their level is 0.
    if (c == ToolAction::Done) {
        if (pt && sel == 10)
            h.set("BACK TO THE RADIO CONTROLS");
        else if (pt && sel == 9)
            h.set("BACK TO THE CANDLE CONTROLS");
        else
            h.set("DONE   /   RETURN TO WAVE. YOUR PATHS KEEP MOVING.");
    } else if (c == ParamId::Spray && (!on(p, ParamId::Drops) || p[ParamId::Spray] <= 0.0f)) {
        h.set("DROPS OFF   /   TURN ON DROPS AT THE BOTTOM RIGHT TO HEAR SPRAY");
    } else if (c == ParamId::GlideTime) {
        // Voice mode 0 is poly. The time control then explains how to enable legato or glide,
        // rather than describing the slide itself.
        h.set(decodeList(p[ParamId::VoiceMode], 2) == 0
                  ? "TIME   /   CLICK POLY TO ENABLE LEGATO OR GLIDE FOR KEYS AND PATHS"
                  : "TIME   /   SLIDE TIME FOR KEYBOARD AND PATH NOTES. DOUBLE CLICK TO RESET.");
    } else if (c == ParamId::VoiceMode) {
        switch (decodeList(p[ParamId::VoiceMode], 2)) {
        case 0: h.set("POLY   /   PLAY CHORDS. CLICK FOR LEGATO OR GLIDE."); break;
        case 1: h.set("LEGATO   /   OVERLAP KEYS TO SLIDE. PATH STEPS JOIN. CLICK FOR GLIDE."); break;
        default: h.set("GLIDE   /   SLIDE EVEN BETWEEN SEPARATE NOTES. CLICK FOR POLY."); break;
        }
    }
}

// Stage C: every rule that applies replaces the text, in this order.
void laterRules(LineText& h, const Params& p, const Snapshot& snap, const UiState& ui, const OverlayFrame& f) {
    // There are no early returns in this stage, so position in the function is priority: moving a
    // rule down makes it stronger. With the preset list open, for example, the text of a tool-bar
    // slider under the pointer is set first and then overwritten.
    const int x = ui.pointerX, y = ui.pointerY;
    const bool pt = ui.pathTool != 0;
    const int sel = ui.selectedObject;
    const bool water = inWaterBand(x, y);
    const std::string_view src = f.radioName;
    const bool idle = !pt && sel < 0 && ui.tool == 0;

    // A negative x lies outside all the hover boxes, so this is the resting text for an idle state
    // with the pointer away from the canvas.
    if (idle && !ui.waterMenuOpen && x < 0) {
        if (on(p, ParamId::RadioOn))
            h.set("PAPER RADIO", kSep, src, kSep, "CLICK RADIO");
        else
            h.set("CHOOSE WATER AT TOP LEFT   /   CLICK THE LAKE TO PLAY");
    }
    if (idle && water && !ui.waterMenuOpen && ui.objectAt(p) < 0)
        h.set("DRAG TO SHAPE THE SOUND   /   HOLD SHIFT TO CROSS WITHOUT CHANGING IT");
    if (inTopBar(y)) {
        if (between(x, 205, 228))
            h.set("PREVIOUS PRESET");
        else if (between(x, 229, 371))
            h.set("PRESETS   /   CLICK TO CHOOSE A SOUND");
        else if (between(x, 372, 394))
            h.set("NEXT PRESET");
    }
    // Called in the middle of the sequence on purpose of order: it overrides the idle and preset
    // texts above, while the drops switch, shelf, candle and status rules below can still override
    // it.
    toolBarText(h, p, snap, ui, f);
    if (kDropsZone.contains(x, y))
        h.set(on(p, ParamId::Drops) && p[ParamId::Spray] > 0.0f ? "MUTE THE DROPS ON ATTACK AND PULSE"
                                                                : "TURN ON DROPS   /   PATH NOTES ARE INDEPENDENT");
    if (ui.strengthDragSlot >= 0)
        h.set("DRAG UP TO INCREASE STRENGTH");
    if (inShelfRow(y)) {
        if (between(x, 403, 466) && on(p, ParamId::FxOn))
            h.set("FX   /   OPEN THE EFFECTS AND THE CANDLE PATH");
        if (between(x, 69, 132) && pt && (sel >= 0 || ui.waterPathSelected))
            h.set("CLICK PATH AGAIN TO PICK A DIFFERENT OBJECT OR OPEN WATER");
    }
    // Shown only while nothing is chosen to draw on: no object, no water path, no stroke in
    // progress and no existing path in the binding.
    if (pt && water && sel < 0 && !ui.waterPathSelected && ui.strokeTarget == 0 && !f.binding.hasPath)
        h.set("DRAW FROM AN OBJECT OR START ON OPEN WATER");
    if (ui.tool == 7 && water) {
        // The drive and shimmer the candle would get here.
        const float u = static_cast<float>(x - 11) / 577.0f;
        // Rows count downwards while shimmer grows upwards, so v is inverted below: y = 114 gives
        // 100 percent and y = 303 gives 0.
        const float v = static_cast<float>(y - 114) / 189.0f;
        // Both values are clamped to 0 to 100, and adding 0.5 before the cast rounds them. At x =
        // 300, u is about 0.501, so 50.1 + 0.5 is cut to 50.
        const int drive = u < 0.0f ? 0 : static_cast<int>(100.0f * (u < 1.0f ? u : 1.0f) + 0.5f);
        const int shimmer = v < 0.0f ? 100 : static_cast<int>(100.0f * (1.0f - (v < 1.0f ? v : 1.0f)) + 0.5f);
        h.set("PLACE CANDLE   /   DRIVE ", drive, "%   /   SHIMMER ", shimmer, "%   /   WAVE TO CANCEL");
    }
    // Replaces the general drag text that hoverText sets for the radio. The current tool is not
    // tested, so over the boat this also wins over the candle placement text above.
    if (water && !pt && !ui.radioMenuOpen && ui.objectAt(p) == 10)
        h.set("RADIO  /  DOUBLE CLICK TO CENTER  /  RIGHT CLICK TO REMOVE THE BOAT");
    if (inShelfRow(y)) {
        // hoverText has already set the shelf slot's general text. Once the radio or the echo is
        // switched on, these rules replace it with what a click does now.
        if (between(x, 531, 594) && on(p, ParamId::RadioOn))
            h.set("RADIO", kSep, src, kSep, "CLICK FOR SAMPLE CONTROLS");
        if (between(x, 467, 530) && on(p, ParamId::EchoOn))
            h.set("ECHO   /   CLICK FOR DELAY TIME AND FEEDBACK");
        if (between(x, 69, 132) && !pt && sel >= 0)
            h.set("PATH   /   DRAW A ROUTE FOR THE SELECTED OBJECT");
    }
    // The last three rules ignore the pointer and rank in rising order: preset list, status
    // message, missing audio output.
    if (ui.presetListOpen)
        h.set("CLICK A PRESET TO LOAD IT OR CLICK OUTSIDE TO CANCEL");
    if (!ui.statusText.empty())
        h.set(ui.statusText);
    if (ui.noAudio)
        h.set("NO AUDIO OUTPUT   /   CHECK YOUR AUDIO DEVICE AND RESTART");
}

} // namespace

// Characters beyond kCapacity are dropped but still counted, so length_ is the length of the whole
// text and can exceed what chars_ holds.
LineText& LineText::append(std::string_view s) {
    for (const char c : s) {
        if (length_ < kCapacity)
            chars_[length_] = c;
        ++length_;
    }
    return *this;
}

LineText& LineText::append(int value) {
    char digits[12];
    int n = 0;
    // Negating in unsigned arithmetic also gives the right magnitude for the smallest int, which
    // has no positive counterpart as an int.
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    // Digits are collected from the lowest upwards and then appended in reverse: -45 is stored as
    // 5, 4, minus and comes out as -45. The loop body runs at least once, so 0 yields one digit. A
    // 32-bit value needs at most ten digits and a sign, which fits the buffer.
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        digits[n++] = '-';
    while (n > 0) {
        const char c = digits[--n];
        append(std::string_view(&c, 1));
    }
    return *this;
}

std::string radioSourceName(const UiState& ui, const Params& p) {
    const int i = decodeList(p[ParamId::RadioSource], 6);
    // Indices 0 to 5 are the built-in sources, and 6 is the loaded file, shown by its name or as
    // LOAD FILE while there is none.
    if (i < 6)
        return kRadioSourceNames[i];
    return ui.tapeName.empty() ? std::string("LOAD FILE") : ui.tapeName;
}

LineText helpLineText(const Params& p, const Snapshot& snap, const UiState& ui, const OverlayFrame& f) {
    LineText h;
    // baseText must run first, since each of its branches sets a text and the later stages may
    // leave it alone. The result is therefore never left unset.
    baseText(h, p, snap, ui, f);
    hoverText(h, p, ui, f);
    laterRules(h, p, snap, ui, f);
    return h;
}

LineText fitHelpLine(const LineText& text, bool pathTool) {
    // The count of the status row starts further left while the path tool is active.
    const std::size_t limit = pathTool ? 70 : 76;
    // A text of exactly the limit stays whole. A longer one keeps limit - 3 characters plus three
    // dots, so 77 characters become 73 + 3 = 76, or 67 + 3 = 70 with the path tool.
    if (text.size() <= limit)
        return text;
    LineText cut;
    return cut.set(text.view().substr(0, limit - 3), "...");
}

void Renderer::drawHelpLine(const Params& eff, const Snapshot& snapshot, const UiState& ui, const OverlayFrame& f,
                            float) {
    // The panel is filled before the text is drawn, which clears whatever a longer line left
    // behind.
    fillRect(0, kHelpTop, kCanvasWidth, kHelpBottom - kHelpTop + 1, kOverlayPanel);
    const LineText text = fitHelpLine(helpLineText(eff, snapshot, ui, f), ui.pathTool != 0);
    drawText(12, 407, text.view(), ui.noAudio ? kOverlayWarm : kOverlayDim, 1, false);
}

} // namespace lake
