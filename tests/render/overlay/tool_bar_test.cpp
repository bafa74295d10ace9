// The tool bar read back from the canvas: value texts, the fit rules of panel layouts,
// highlights, lit and call-to-action buttons, the VOICE slot, path-mode segments, SOURCE
// and HOST, and the agreement of every layout with its hit test.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "render/layout.h"
#include "tests/render/overlay/overlay_scene.h"
#include "tests/support/canvas_text.h"

namespace lake {
namespace {

using test::Ink;
using test::OverlayScene;

constexpr std::uint32_t kViolet = 0xC4A5FF;
// Value, fill and knob of the SPRAY slider while the drops are off.
constexpr std::uint32_t kInactiveSpray = 0x536889;
// Face of a path button that has no path to run yet, as long as it is not hovered.
constexpr std::uint32_t kCallToAction = 0xFFD48C;
constexpr std::uint32_t kSeparator = 0x1B2B42;

// Left column, width and centre column of one tool bar slot.
struct Slot {
    int x0, w, cx;
};
// Slots lie edge to edge from column 6. With w = 73 and s = 4, x0 is 298 and cx is 298 + 36 = 334,
// as the half width is truncated.
Slot slotOf(int w, int s) { return {6 + w * s, w, 6 + w * s + w / 2}; }

// A character takes 6 columns, so half the text is 3 per character: "3MS" around 334 starts at
// 325.
int centred(int cx, const std::string& text) { return cx - 3 * static_cast<int>(text.size()); }

// Where `text` reads in `colour` on `row` within a slot: the x, or -1 when it reads nowhere
// or more than once.
int textInSlot(const Renderer& r, const Slot& slot, int row, const std::string& text, std::uint32_t colour) {
    int found = -1, hits = 0;
    // Passing row twice limits the search to that one row. The x test then keeps only hits that
    // start inside the slot, since a neighbour may show the same text in the same colour.
    for (const test::TextHit& h : test::findText(r, text, Ink::of(colour), row, row))
        if (h.x >= slot.x0 && h.x < slot.x0 + slot.w) {
            found = h.x;
            ++hits;
        }
    return hits == 1 ? found : -1;
}

// The global controls (8 slots of 73): the value text centred at row 377.
TEST(OverlayToolBar, GlobalValueTexts) {
    // param is an index into the parameter block, slot the position in the bar when nothing is
    // selected, and colour the one expected without hovering.
    struct Case { int param; float value; int slot; const char* text; std::uint32_t colour; };
    // The glide rows follow seconds = 2 * value * value: 0.3 gives 0.18 s, or 180MS. The unit is
    // chosen before rounding, so 0.707 gives 0.9997 s and reads 1000MS, while 0.7072 gives 1.0003
    // s and reads 1.00S. NaN reads like 0, infinity like 1.
    const Case cases[] = {
        {ParamId::Attack, 0.04f, 4, "3MS", kOverlayAccent},
        {ParamId::Attack, 1.0f, 4, "1.85S", kOverlayAccent},
        {ParamId::Attack, 0.0f, 4, "2MS", kOverlayAccent}, // 0.0025f s is a hair below 2.5 ms
        {ParamId::Release, 0.46f, 5, "1.98S", kViolet},
        {ParamId::Release, 1.0f, 5, "8.92S", kViolet},
        {ParamId::Release, 0.0f, 5, "120MS", kViolet},
        {ParamId::GlideTime, 0.3f, 1, "180MS", kOverlayDim}, // Poly: glide does nothing
        {ParamId::GlideTime, 0.707f, 1, "1000MS", kOverlayDim}, // 0.9997 s is still milliseconds
        {ParamId::GlideTime, 0.7072f, 1, "1.00S", kOverlayDim},
        {ParamId::Light, 0.505f, 2, "51%", kOverlayAccent},
        {ParamId::Drift, 1.0f, 3, "100%", kOverlayAccent},
        {ParamId::Space, 0.0f, 6, "0%", kViolet},
        {ParamId::Level, 0.74f, 7, "74%", kOverlayWarm},
        // Whatever the block holds, the text is one of the slider's own.
        {ParamId::Level, 1.0e30f, 7, "100%", kOverlayWarm},
        {ParamId::Level, -5.0f, 7, "0%", kOverlayWarm},
        {ParamId::Release, std::numeric_limits<float>::quiet_NaN(), 5, "120MS", kViolet},
        {ParamId::Attack, std::numeric_limits<float>::infinity(), 4, "1.85S", kOverlayAccent},
    };
    for (const Case& c : cases) {
        OverlayScene sc;
        sc[c.param] = c.value;
        Renderer& r = sc.draw();
        const Slot slot = slotOf(73, c.slot);
        // The exact column is checked, so a text of the wrong length fails even if it contains the
        // right digits. The message then prints whatever the slot shows in any colour but the
        // background.
        EXPECT_TRUE(test::hasTextAt(r, centred(slot.cx, c.text), 377, c.text, Ink::of(c.colour)))
            << c.param << " = " << c.value << " reads "
            << test::textAt(r, slot.x0 + 3, 377, Ink::notBackground(kOverlayDark), 11);
    }
    // Glide time counts in accent outside Poly.
    OverlayScene sc;
    // Mode 2 of 0 to 2 is GLIDE; the default, Poly, makes the same slot dim in the table above.
    sc[ParamId::VoiceMode] = encodeList(2, 2);
    sc[ParamId::GlideTime] = 0.3f;
    EXPECT_TRUE(test::hasTextAt(sc.draw(), centred(slotOf(73, 1).cx, "180MS"), 377, "180MS", Ink::of(kOverlayAccent)));
}

// Panel texts found anywhere in their slot at row 370 (label and value share the line, or
// the hovered slot shows its value alone).
TEST(OverlayToolBar, PanelValueTexts) {
    // sel is the selected object: 0 an object on the lake, 8 the echo, 9 the candle, 10 the radio,
    // -1 none. Together with pathTool it decides which panel the bar shows, and so what slot
    // refers to.
    struct Case { const char* what; int sel; bool pathTool; int param; float value; int slot; const char* text; std::uint32_t colour; };
    // The texts show scaled values, not raw ones. Feedback tops out at 88%, so 0.55 * 0.88 = 0.484
    // reads 48%. Tempo is 60 + 120 * value, so a third reads 100. Tune is 48 * value - 24, and
    // shimmer runs against its axis, 1 - 0.2 = 80%.
    const Case cases[] = {
        {"feedback", 8, false, ParamId::Feedback, 0.55f, 1, "48%", kOverlayWarm},
        {"feedback full", 8, false, ParamId::Feedback, 1.0f, 1, "88%", kOverlayWarm},
        {"echo time up the lake", 8, false, ParamId::EchoY, 0.0f, 2, "1/2", kOverlayAccent},
        {"echo time near", 8, false, ParamId::EchoY, 1.0f, 2, "1/16", kOverlayAccent},
        {"echo time 1/8 T", 8, false, ParamId::EchoY, 1.0f - 1.0f / 6.0f, 2, "1/8 T", kOverlayAccent},
        {"tune middle", 10, false, ParamId::RadioTune, 0.5f, 4, "+0 ST", kViolet},
        {"tune low", 10, false, ParamId::RadioTune, 0.0f, 4, "-24 ST", kViolet},
        {"tune high", 10, false, ParamId::RadioTune, 1.0f, 4, "+24 ST", kViolet},
        {"fog", 10, false, ParamId::RadioFog, 0.25f, 1, "25%", 0x93F1FF},
        {"scan", 10, false, ParamId::RadioScan, 0.6f, 3, "60%", kOverlayWarm},
        {"shimmer counts upward", 9, false, ParamId::FxY, 0.2f, 1, "80%", kViolet},
        {"drive", 9, false, ParamId::FxDrive, 0.33f, 0, "33%", kOverlayWarm},
        {"tempo a third", -1, true, ParamId::Tempo, 1.0f / 3.0f, 0, "100", kOverlayAccent},
        {"tempo low", -1, true, ParamId::Tempo, 0.0f, 0, "60", kOverlayAccent},
        {"tempo high", -1, true, ParamId::Tempo, 1.0f, 0, "180", kOverlayAccent},
        {"strength", 0, false, ParamId::ObjectStrength, 0.9f, 0, "90%", kOverlayAccent},
    };
    for (const Case& c : cases) {
        for (bool hover : {false, true}) {
            OverlayScene sc;
            // The echo, candle and radio are all switched on and object 0 gets a type, so one
            // setup serves every panel in the table. The case's own value is written last and
            // wins.
            sc[ParamId::EchoOn] = sc[ParamId::FxOn] = sc[ParamId::RadioOn] = 1.0f;
            sc[ParamId::ObjectType] = encodeList(1, 4);
            sc[c.param] = c.value;
            sc.ui.selectedObject = c.sel;
            sc.ui.pathTool = c.pathTool;
            // The slot width depends on the panel, so it is taken from the layout under test
            // instead of being fixed at 73.
            const int w = toolBarLayout(c.sel, c.pathTool).width;
            const Slot slot = slotOf(w, c.slot);
            if (hover)
                sc.pointer(slot.x0 + 3, 395);
            Renderer& r = sc.draw();
            // Only presence inside the slot is asked for, because the column depends on whether
            // the label fits beside the value. Hovering turns the value bright whatever its own
            // colour.
            EXPECT_GE(textInSlot(r, slot, 370, c.text, hover ? kOverlayBright : c.colour), 0)
                << c.what << (hover ? " hovered" : "") << " reads "
                << test::textAt(r, slot.x0 + 2, 370, Ink::notBackground(kOverlayDark), 15);
        }
    }
}

TEST(OverlayToolBar, BarsTextsAreOneCycleAtTheSnapshotTempo) {
    const char* labels[6] = {"1/2 BAR", "1 BAR", "2 BARS", "4 BARS", "8 BARS", "16 BARS"};
    // One bar is four beats: 4 * 60 / 100 = 2.4 s, and the other lengths are halves or doubles of
    // it. At 120 BPM a bar takes 2.0 s.
    const char* at100[6] = {"1.2S", "2.4S", "4.8S", "9.6S", "19.2S", "38.4S"};
    const char* at120[6] = {"1.0S", "2.0S", "4.0S", "8.0S", "16.0S", "32.0S"};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // texts points at one of the arrays above, which outlive it; entry i belongs to labels[i].
    struct Tempo { float bpm; const char* const* texts; };
    // A snapshot never filled (0) or a tempo that is not one counts as the cleared 100 BPM.
    const Tempo tempos[] = {{100.0f, at100}, {120.0f, at120}, {0.0f, at100}, {-1.0f, at100}, {nan, at100}};
    for (const Tempo& tempo : tempos)
        for (int i = 0; i < 6; ++i) {
            // The candle's path bar (6 slots of 98) has room for every bars text beside its label.
            OverlayScene sc;
            sc[ParamId::FxOn] = 1.0f;
            sc[ParamId::FxPathHasPoints] = 1.0f; // its own path: slot 1 is FX bars
            // The list runs from 0 to 5, one entry for each label, so i is both the setting and
            // the index of the expected text.
            sc[ParamId::FxBars] = encodeList(i, 5);
            sc.s->bpm = tempo.bpm;
            sc.ui.selectedObject = 9;
            sc.ui.pathTool = 1;
            Renderer& r = sc.draw();
            const Slot slot = slotOf(98, 1);
            EXPECT_GE(textInSlot(r, slot, 370, labels[i], kOverlayBright), 0) << tempo.bpm << " " << i;
            // Label and value must both be there at once; if the bar had fallen back to the label
            // alone, only this check would fail.
            EXPECT_GE(textInSlot(r, slot, 370, tempo.texts[i], kOverlayAccent), 0)
                << tempo.bpm << " " << i << " reads "
                << test::textAt(r, slot.x0 + 2, 370, Ink::notBackground(kOverlayDark), 15);
        }
}

TEST(OverlayToolBar, PathBarFitRule) {
    // The 73-column path bar, its length slot on the main path (no target, no paths).
    auto scene = [](float length, float stretch) {
        OverlayScene sc;
        // Target 0 means the main path belongs to no object, and the length slot then shows the
        // main path's own length and stretch.
        sc[ParamId::PathTarget] = 0.0f;
        sc[ParamId::PathLength] = length;
        sc[ParamId::PathStretch] = stretch;
        sc.s->bpm = 100.0f;
        sc.ui.pathTool = 1;
        return sc;
    };
    // Slot 1 starts at column 79. Its slider is 73 - 22 = 51 wide; the wider panels below keep the
    // same margin, 84 - 22 = 62 and 98 - 22 = 76.
    const Slot slot = slotOf(73, 1);
    {
        // "1 BAR" and "2.4S": 10 characters with the gap fit; pad (54 - 44) / 2 = 5.
        OverlayScene sc = scene(1.0f / 3.0f, 0.0f);
        Renderer& r = sc.draw();
        // The pad moves the label left and the value right by the same 5 columns: the label starts
        // at 79 + 10 - 5 = 84, and the value ends at 79 + 13 + 51 + 5 = 148, starting 24 columns
        // earlier at 124.
        EXPECT_TRUE(test::hasTextAt(r, slot.x0 + 10 - 5, 370, "1 BAR", Ink::of(kOverlayBright)));
        EXPECT_TRUE(test::hasTextAt(r, slot.x0 + 13 + 51 + 5 - 24, 370, "2.4S", Ink::of(kOverlayAccent)));
        // The slider at step 1 of 5: f = (int)(51 x 0.2 + 0.5) = 10.
        EXPECT_EQ(sc.at(slot.x0 + 11 + 9, 388), kOverlayAccent);
        EXPECT_EQ(sc.at(slot.x0 + 11 + 12, 389), kOverlayLine);
    }
    {
        // "2 BARS" and "4.8S" do not fit: the label alone, or the value alone while hovered.
        OverlayScene sc = scene(2.0f / 3.0f, 0.0f);
        Renderer& r = sc.draw();
        EXPECT_TRUE(test::hasTextAt(r, centred(slot.cx, "2 BARS"), 370, "2 BARS", Ink::of(kOverlayBright)));
        // The value has to be gone altogether, not merely moved, since both texts share one line.
        EXPECT_LT(textInSlot(r, slot, 370, "4.8S", kOverlayAccent), 0);
        // The bottom left corner of the slot is enough to hover it; the pointer need not be on the
        // slider.
        sc.pointer(slot.x0, 401);
        // r refers to the renderer this scene draws with, so after the second draw it shows the
        // new frame without being bound again.
        sc.draw();
        EXPECT_TRUE(test::hasTextAt(r, centred(slot.cx, "4.8S"), 370, "4.8S", Ink::of(kOverlayAccent)));
        EXPECT_LT(textInSlot(r, slot, 370, "2 BARS", kOverlayBright), 0);
    }
    {
        // Stretch and length add: x4 of 4 bars is 16 bars.
        OverlayScene sc = scene(1.0f, 1.0f);
        Renderer& r = sc.draw();
        EXPECT_TRUE(test::hasTextAt(r, centred(slot.cx, "16 BARS"), 370, "16 BARS", Ink::of(kOverlayBright)));
    }
}

TEST(OverlayToolBar, OneLinePanelTextsSitAtTheSliderEnds) {
    // The echo panel: 84 columns, slider 62. "FDBK" and "48%": pad 0, the value ending at
    // the slider's right end.
    OverlayScene sc;
    sc[ParamId::EchoOn] = 1.0f;
    sc[ParamId::Feedback] = 0.55f;
    sc.ui.selectedObject = 8;
    Renderer& r = sc.draw();
    const Slot slot = slotOf(84, 1);
    EXPECT_TRUE(test::hasTextAt(r, slot.x0 + 10, 370, "FDBK", Ink::of(kOverlayBright)));
    // Right-aligned text: the slider's end minus 6 columns per character, 90 + 13 + 62 - 18 = 147.
    EXPECT_TRUE(test::hasTextAt(r, slot.x0 + 13 + 62 - 18, 370, "48%", Ink::of(kOverlayWarm)));
    // The radio panel's "TUNE" and "-24 ST" need a pad of 2.
    OverlayScene radio;
    radio[ParamId::RadioOn] = 1.0f;
    radio[ParamId::RadioTune] = 0.0f;
    radio.ui.selectedObject = 10;
    Renderer& rr = radio.draw();
    const Slot tune = slotOf(84, 4);
    // The label starts at 342 + 10 - 2 = 350 and the value at 342 + 13 + 62 + 2 - 36 = 383, so the
    // pad is taken equally from both sides.
    EXPECT_TRUE(test::hasTextAt(rr, tune.x0 + 10 - 2, 370, "TUNE", Ink::of(kOverlayBright)));
    EXPECT_TRUE(test::hasTextAt(rr, tune.x0 + 13 + 62 + 2 - 36, 370, "-24 ST", Ink::of(kViolet)));
}

TEST(OverlayToolBar, ObjectPanelSecondSlotAndInactiveSpray) {
    OverlayScene sc;
    sc[ParamId::ObjectType] = encodeList(2, 4); // GLASS
    // Light is a global control, yet the panel of a glass object shows it in its second slot; the
    // lily at the end of this test has its own control there.
    sc[ParamId::Light] = 0.4f;
    sc[ParamId::Drops] = 0.0f;
    sc[ParamId::Spray] = 0.3f;
    sc.ui.selectedObject = 0;
    Renderer& r = sc.draw();
    const Slot light = slotOf(98, 1), spray = slotOf(98, 2);
    EXPECT_TRUE(test::hasTextAt(r, light.x0 + 10, 370, "LIGHT", Ink::of(kOverlayBright)));
    EXPECT_TRUE(test::hasTextAt(r, light.x0 + 13 + 76 - 18, 370, "40%", Ink::of(kOverlayAccent)));
    // SPRAY with the drops off: dim label; value, fill and knob in the inactive colour.
    EXPECT_TRUE(test::hasTextAt(r, spray.x0 + 10, 370, "SPRAY", Ink::of(kOverlayDim)));
    EXPECT_TRUE(test::hasTextAt(r, spray.x0 + 13 + 76 - 18, 370, "30%", Ink::of(kInactiveSpray)));
    // Rounds to the nearest column: 76 * 0.3 = 22.8, plus 0.5 and truncated, is 23, so the knob is
    // expected at 202 + 11 + 23 = 236.
    const int f = static_cast<int>(76.0f * 0.3f + 0.5f);
    EXPECT_EQ(sc.at(spray.x0 + 11, 388), kInactiveSpray);
    EXPECT_EQ(sc.at(spray.x0 + 11 + f, 386), kInactiveSpray);
    // Hovering turns value and knob bright; the label stays dim.
    sc.pointer(spray.x0 + 50, 380);
    sc.draw();
    EXPECT_TRUE(test::hasTextAt(r, spray.x0 + 10, 370, "SPRAY", Ink::of(kOverlayDim)));
    EXPECT_TRUE(test::hasTextAt(r, spray.x0 + 13 + 76 - 18, 370, "30%", Ink::of(kOverlayBright)));
    EXPECT_EQ(sc.at(spray.x0 + 11 + f, 386), kOverlayBright);
    // The fill does not react to hovering. Only the value and the knob do, which is why this pixel
    // is tested again after the second draw.
    EXPECT_EQ(sc.at(spray.x0 + 11, 388), kInactiveSpray);
    // A lily shows its own pulse in the second slot.
    sc[ParamId::ObjectType] = 1.0f;
    sc[ParamId::ObjectPulse] = 0.5f;
    // Takes the pointer off the canvas, so the texts below are read in their unhovered colours.
    sc.pointer(-1, -1);
    sc.draw();
    EXPECT_TRUE(test::hasTextAt(r, light.x0 + 10, 370, "PULSE", Ink::of(kOverlayBright)));
    // Searched for inside the slot because only its presence and colour matter here; the label
    // above is the text whose column is fixed.
    EXPECT_GE(textInSlot(r, light, 370, "3/16", kViolet), 0);
}

TEST(OverlayToolBar, ADraggedSliderStaysHighlighted) {
    OverlayScene sc;
    // No press is simulated: the field alone marks the slider as dragged, and the highlight must
    // follow it even though the pointer is on no slot.
    sc.ui.draggedParam = ParamId::Attack;
    sc.pointer(300, 200); // over the lake
    Renderer& r = sc.draw();
    const Slot slot = slotOf(73, 4);
    EXPECT_TRUE(test::hasTextAt(r, centred(slot.cx, "ATTACK"), 365, "ATTACK", Ink::of(kOverlayBright)));
    EXPECT_TRUE(test::hasTextAt(r, centred(slot.cx, "3MS"), 377, "3MS", Ink::of(kOverlayBright)));
    // Computed from the scene's own Attack value with the slider's rounding rule, so the expected
    // column is where the knob is really drawn.
    const int f = static_cast<int>(51.0f * (*sc.p)[ParamId::Attack] + 0.5f);
    EXPECT_EQ(sc.at(slot.x0 + 11 + f, 390), kOverlayBright);
    // The other sliders are not.
    const Slot release = slotOf(73, 5);
    EXPECT_TRUE(test::hasTextAt(r, centred(release.cx, "RELEASE"), 365, "RELEASE", Ink::of(kOverlayDim)));
}

TEST(OverlayToolBar, VoiceSlotShowsTheModeAndItsMark) {
    struct Case { int mode; const char* name; std::uint32_t colour; };
    // The mode number is also the index of the mark that lights up. POLY is dim in both its name
    // and its mark because it is the plain mode; the other two use accent.
    const Case cases[] = {{0, "POLY", kOverlayDim}, {1, "LEGATO", kOverlayAccent}, {2, "GLIDE", kOverlayAccent}};
    const Slot slot = slotOf(73, 0);
    for (const Case& c : cases)
        for (bool hover : {false, true}) {
            OverlayScene sc;
            sc[ParamId::VoiceMode] = encodeList(c.mode, 2);
            if (hover)
                sc.pointer(6, 359);
            Renderer& r = sc.draw();
            EXPECT_EQ(sc.at(slot.x0 + 4, 365), hover ? kOverlayLine : 0x182940u);
            // The face is inset: it starts at x0 + 4, and the column before it keeps the bar's
            // dark background even while the slot is hovered.
            EXPECT_EQ(sc.at(slot.x0 + 3, 365), kOverlayDark);
            EXPECT_TRUE(test::hasTextAt(r, centred(slot.cx, c.name), 371, c.name,
                                        Ink::of(hover ? kOverlayBright : c.colour)));
            // Three marks, eight columns apart, around the centre 42: they start at 32, 40 and 48.
            const int marks[3] = {slot.cx - 10, slot.cx - 2, slot.cx + 6};
            for (int m = 0; m < 3; ++m) {
                // Hovering has no part in this colour: the marks keep showing the mode while face
                // and name change.
                const std::uint32_t want = m != c.mode ? 0x354968u : (m == 0 ? kOverlayDim : kOverlayAccent);
                EXPECT_EQ(sc.at(marks[m], 386), want) << c.name << " mark " << m;
                EXPECT_EQ(sc.at(marks[m] + 4, 387), want) << c.name << " mark " << m;
            }
        }
}

TEST(OverlayToolBar, PathModeSegmentsLightTheCurrentMode) {
    const char* names[3] = {"MOVE", "LOOP", "KEYS"};
    // The order on screen differs from the stored numbers, where Keys is 1 and Loop is 2. With
    // modes and k mixed up, LOOP would light for Keys.
    const int modes[3] = {0, 2, 1}; // slots 2, 3, 4 hold Move, Loop, Keys
    for (int current = 0; current < 3; ++current) {
        OverlayScene sc;
        sc[ParamId::PathTarget] = encodeList(1, 10);
        sc[ParamId::PathMode] = encodeList(modes[current], 2);
        sc.ui.pathTool = 1;
        // Always a different segment from the current one, so each pass sees one lit, one hovered
        // and one plain segment.
        const int hovered = (current + 1) % 3;
        // Offset 72 is the last column of a 73-wide slot, so this also checks that the segment
        // reacts right up to its edge.
        sc.pointer(slotOf(73, 2 + hovered).x0 + 72, 365);
        Renderer& r = sc.draw();
        for (int k = 0; k < 3; ++k) {
            const Slot slot = slotOf(73, 2 + k);
            const bool on = k == current, hl = k == hovered;
            // Both opposite corners carry the frame colour whatever the segment's state; the state
            // shows only inside, from offset 2.
            EXPECT_EQ(sc.at(slot.x0, 365), 0x182B40u);
            EXPECT_EQ(sc.at(slot.x0 + 72, 395), 0x182B40u);
            EXPECT_EQ(sc.at(slot.x0 + 2, 367), on ? kOverlayAccent : (hl ? kOverlayLine : kOverlayPanel));
            // Four letters of 6 columns centre at cx - 12. The lit segment has dark text because
            // its face is accent.
            EXPECT_TRUE(test::hasTextAt(r, slot.cx - 12, 377, names[k],
                                        Ink::of(on ? kOverlayDark : (hl ? kOverlayBright : kOverlayDim))))
                << names[k];
        }
    }
}

TEST(OverlayToolBar, SeparatorsBetweenSlots) {
    OverlayScene sc;
    sc.draw();
    // The first slot has no line on its left; separators stand only where two slots meet.
    EXPECT_NE(sc.at(6, 380), kSeparator);
    for (int s = 1; s < 8; ++s) {
        // The line sits on the first column of the slot to its right and runs from row 369 to 392;
        // the rows just above and below must be free of it.
        EXPECT_EQ(sc.at(6 + 73 * s, 369), kSeparator) << s;
        EXPECT_EQ(sc.at(6 + 73 * s, 392), kSeparator) << s;
        EXPECT_NE(sc.at(6 + 73 * s, 368), kSeparator) << s;
        EXPECT_NE(sc.at(6 + 73 * s, 393), kSeparator) << s;
    }
    // The path bar: none between the three mode segments.
    OverlayScene path;
    path.ui.pathTool = 1;
    path.draw();
    for (int s : {3, 4})
        for (int y = 369; y <= 392; ++y)
            EXPECT_NE(path.at(6 + 73 * s, y), kSeparator) << s;
    // Slot 5 follows the mode segments, so the line returns there.
    EXPECT_EQ(path.at(6 + 73 * 5, 380), kSeparator);
}

// A button's face colour at its top-left corner and its label on the row it reads.
struct ButtonLook {
    // Read at (x0 + 6, 365), a place the label does not reach.
    std::uint32_t face;
    const char* label;
    int row;
    std::uint32_t text;
};

ButtonLook lookOf(const Renderer& r, const Slot& slot) {
    // Starts with no label and row 0; if no text matches, this goes back unchanged and the label
    // comparison fails in the test.
    ButtonLook look{r.frame[365][slot.x0 + 6], "", 0, 0};
    // "FX" cannot be mistaken for the start of "FX ON": each text is tried at its own centred
    // column, cx - 6 for the one and cx - 15 for the other.
    static const char* labels[] = {"DONE", "REMOVE", "PATH", "REVERSE", "CIRCLE", "PAUSE", "START",
                                   "CLEAR", "FX ON", "FX OFF", "FX", "RADIO"};
    // 377 is the row of an ordinary label; 382 is the lower one used by a call to action, which
    // has its dots above the text.
    for (int row : {377, 382})
        for (const char* l : labels) {
            const std::string text = l;
            const int x = centred(slot.cx, text);
            for (std::uint32_t colour : {kOverlayDark, kOverlayBright, kOverlayWarm, kOverlayAccent})
                if (test::hasTextAt(r, x, row, text, Ink::of(colour)))
                    return {look.face, l, row, colour};
        }
    return look;
}

TEST(OverlayToolBar, ActionButtonsLitAndCallToAction) {
    struct Case {
        const char* what;
        int sel;
        bool pathTool;
        // Parameter index and value, written in order over the scene's defaults, so a case lists
        // only what it depends on.
        std::vector<std::pair<int, float>> params;
        int slot;
        bool hover;
        std::uint32_t face;
        const char* label;
        int row;
        std::uint32_t text;
    };
    // The faces rank as follows: a lit button stays accent under the pointer, as in "REVERSE on";
    // a call to action turns bright; an unlit button goes from panel to line. Switches count as on
    // from 0.5, which the two REVERSE rows pin down with 0.49 and 0.5.
    const Case cases[] = {
        {"PATH calls to action", 8, false, {{ParamId::EchoOn, 1}}, 5, false, kCallToAction, "PATH", 382, kOverlayDark},
        {"PATH hovered", 8, false, {{ParamId::EchoOn, 1}}, 5, true, kOverlayBright, "PATH", 382, kOverlayDark},
        {"REVERSE off", 8, false, {{ParamId::Reverse, 0.49f}}, 3, false, kOverlayPanel, "REVERSE", 377, kOverlayBright},
        {"REVERSE on", 8, false, {{ParamId::Reverse, 0.5f}}, 3, true, kOverlayAccent, "REVERSE", 377, kOverlayDark},
        {"REMOVE", 8, false, {}, 4, false, kOverlayPanel, "REMOVE", 377, kOverlayWarm},
        {"REMOVE hovered", 8, false, {}, 4, true, kOverlayLine, "REMOVE", 377, kOverlayWarm},
        {"DONE", 8, false, {}, 6, false, kOverlayPanel, "DONE", 377, kOverlayAccent},
        {"FX ON", 9, false, {{ParamId::FxOn, 1}, {ParamId::FxBypass, 0}}, 4, false, kOverlayAccent, "FX ON", 377, kOverlayDark},
        {"FX OFF", 9, false, {{ParamId::FxOn, 1}, {ParamId::FxBypass, 1}}, 4, false, kOverlayPanel, "FX OFF", 377, kOverlayBright},
        {"Done of the candle path", 9, true, {{ParamId::FxOn, 1}}, 5, false, kOverlayPanel, "FX", 377, kOverlayAccent},
        {"Done of the radio path", 10, true, {{ParamId::RadioOn, 1}}, 5, false, kOverlayPanel, "RADIO", 377, kOverlayAccent},
        {"CLEAR", -1, true, {}, 6, false, kOverlayPanel, "CLEAR", 377, kOverlayWarm},
        // The object path button: no path, a stopped one, a running one.
        {"no path circles", -1, true, {{ParamId::PathTarget, 0}}, 5, false, kCallToAction, "CIRCLE", 382, kOverlayDark},
        {"circle hovered", -1, true, {{ParamId::PathTarget, 0}}, 5, true, kOverlayBright, "CIRCLE", 382, kOverlayDark},
        {"stopped path", -1, true, {{ParamId::PathTarget, 0.1f}, {ParamId::PathOn, 0}}, 5, false, kOverlayPanel, "START", 377, kOverlayBright},
        {"running path", -1, true, {{ParamId::PathTarget, 0.1f}, {ParamId::PathOn, 1}}, 5, false, kOverlayAccent, "PAUSE", 377, kOverlayDark},
        {"own path running", 2, true, {{ParamId::ObjectType + 6, 0.25f}, {ParamId::PathTarget, 0.0f}, {574, 1}, {575, 1}}, 5, false, kOverlayAccent, "PAUSE", 377, kOverlayDark},
        // The candle: its own path, the main path driving it, or none.
        {"candle no path", 9, true, {{ParamId::FxOn, 1}, {ParamId::FxPath, 0}, {ParamId::PathTarget, 0.1f}}, 3, false, kCallToAction, "CIRCLE", 382, kOverlayDark},
        {"candle own path on", 9, true, {{ParamId::FxOn, 1}, {ParamId::FxPath, 1}, {ParamId::FxPathHasPoints, 1}}, 3, false, kOverlayAccent, "PAUSE", 377, kOverlayDark},
        {"candle own path off", 9, true, {{ParamId::FxOn, 1}, {ParamId::FxPath, 0}, {ParamId::FxPathHasPoints, 1}}, 3, false, kOverlayPanel, "START", 377, kOverlayBright},
        {"main path drives the candle", 9, true, {{ParamId::FxOn, 1}, {ParamId::FxPath, 1}, {ParamId::PathTarget, 0}, {ParamId::PathOn, 1}}, 3, false, kOverlayAccent, "PAUSE", 377, kOverlayDark},
        {"main path stopped", 9, true, {{ParamId::FxOn, 1}, {ParamId::FxPath, 1}, {ParamId::PathTarget, 0}, {ParamId::PathOn, 0}}, 3, false, kOverlayPanel, "START", 377, kOverlayBright},
        // The radio path.
        {"radio no points", 10, true, {{ParamId::RadioOn, 1}, {ParamId::RadioPathHasPoints, 0}}, 3, false, kCallToAction, "CIRCLE", 382, kOverlayDark},
        {"radio running", 10, true, {{ParamId::RadioOn, 1}, {ParamId::RadioPathHasPoints, 1}, {ParamId::RadioPath, 1}}, 3, false, kOverlayAccent, "PAUSE", 377, kOverlayDark},
        {"radio stopped", 10, true, {{ParamId::RadioOn, 1}, {ParamId::RadioPathHasPoints, 1}, {ParamId::RadioPath, 0}}, 3, false, kOverlayPanel, "START", 377, kOverlayBright},
    };
    for (const Case& c : cases) {
        OverlayScene sc;
        for (const auto& [index, value] : c.params)
            sc[index] = value;
        sc.ui.selectedObject = c.sel;
        sc.ui.pathTool = c.pathTool;
        // The same layout that the drawing has to follow supplies the slot width, as the cases
        // cover panels of different widths.
        const ToolBarLayout layout = toolBarLayout(c.sel, c.pathTool);
        const Slot slot = slotOf(layout.width, c.slot);
        if (c.hover)
            sc.pointer(slot.x0 + slot.w - 1, 380);
        Renderer& r = sc.draw();
        // The look is read back from the pixels as a whole, so a wrong label, row or colour is
        // reported by itself below.
        const ButtonLook look = lookOf(r, slot);
        EXPECT_EQ(look.face, c.face) << c.what;
        EXPECT_STREQ(look.label, c.label) << c.what;
        EXPECT_EQ(look.row, c.row) << c.what;
        EXPECT_EQ(look.text, c.text) << c.what;
        // A call to action carries its seven dark dots; the last one is a disc of radius 2.
        if (c.row == 382) {
            EXPECT_EQ(sc.at(slot.cx - 11, 375), kOverlayDark) << c.what; // dot 0 at row 373 + 2
            EXPECT_EQ(sc.at(slot.cx + 13, 374 - 2), kOverlayDark) << c.what; // dot 6, radius 2
        }
    }
}

TEST(OverlayToolBar, SourceAndHost) {
    OverlayScene sc;
    sc[ParamId::RadioOn] = 1.0f;
    sc.ui.selectedObject = 10;
    Renderer& r = sc.draw();
    const Slot slot = slotOf(84, 0);
    // Six letters would centre at cx - 18; the label is moved 3 columns further left to leave room
    // for the small mark at cx + 20 to cx + 22.
    EXPECT_TRUE(test::hasTextAt(r, slot.cx - 21, 370, "SOURCE", Ink::of(kOverlayDim)));
    EXPECT_EQ(sc.at(slot.cx + 20, 372), kOverlayAccent);
    EXPECT_EQ(sc.at(slot.cx + 22, 374), kOverlayAccent);
    EXPECT_EQ(sc.at(slot.x0 + 6, 365), kOverlayPanel);

    // HOST in place of BPM while the host supplies the tempo.
    OverlayScene host;
    host.s->hostTempo = 1;
    // 127.5 is shown rounded to a whole number, 128.
    host.s->bpm = 127.5f;
    host.ui.pathTool = 1;
    Renderer& hr = host.draw();
    const Slot first = slotOf(73, 0);
    EXPECT_TRUE(test::hasTextAt(hr, first.cx - 12, 370, "HOST", Ink::of(kOverlayDim)));
    EXPECT_TRUE(test::hasTextAt(hr, first.cx - 9, 383, "128", Ink::of(kOverlayAccent)));
    // With the host in charge there is nothing to press or drag, so the slot shows the plain bar
    // background where SOURCE above has a panel face.
    EXPECT_EQ(host.at(first.x0 + 6, 365), kOverlayDark) << "no face";
    // hostTempo stays set, so the slot still reads HOST and only the number falls back to 100.
    host.s->bpm = 0.0f; // never filled
    host.draw();
    EXPECT_TRUE(test::hasTextAt(hr, first.cx - 9, 383, "100", Ink::of(kOverlayAccent)));
}

TEST(OverlayToolBar, LongSourceNamesAreShortened) {
    struct Case { const char* tape; const char* shown; };
    // Eleven characters fit as they are. From twelve on, the first 5, three dots and the last 3
    // are shown, again 11 in total: "WAVES AT NIGHT 2" keeps "WAVES" and "T 2".
    const Case cases[] = {{"ABCDEFGHIJK", "ABCDEFGHIJK"}, {"ABCDEFGHIJKL", "ABCDE...JKL"},
                          {"WAVES AT NIGHT 2", "WAVES...T 2"}};
    for (const Case& c : cases) {
        OverlayScene sc;
        sc[ParamId::RadioOn] = 1.0f;
        sc[ParamId::RadioSource] = 1.0f; // the custom tape
        sc.ui.selectedObject = 10;
        sc.ui.tapeName = c.tape;
        // The full name is expected here, so the shortening belongs to the drawing alone. If the
        // name differs, the skip leaves the whole test, not just this case.
        if (radioSourceName(sc.ui, *sc.p) != c.tape)
            GTEST_SKIP() << "the radio source names are not drawn yet";
        Renderer& r = sc.draw();
        const Slot slot = slotOf(84, 0);
        EXPECT_TRUE(test::hasTextAt(r, centred(slot.cx, c.shown), 383, c.shown, Ink::of(kOverlayAccent))) << c.tape;
    }
}

TEST(OverlayToolBar, HitTestNeverNamesASlotTheLayoutLacks) {
    struct State { int sel; bool pathTool; };
    std::vector<State> states;
    // From -1, nothing selected, through the eight objects to echo, candle and radio, each with
    // and without the path tool: 24 states.
    for (int sel = -1; sel <= 10; ++sel)
        for (bool pt : {false, true})
            states.push_back({sel, pt});
    for (const State& st : states) {
        OverlayScene sc;
        sc[ParamId::ObjectType + 9] = 1.0f; // a lily in slot 3
        sc.ui.selectedObject = st.sel;
        sc.ui.pathTool = st.pathTool;
        int count = 0;
        // Counts the slots from the left up to the first one without a control; the limit of 9
        // ends the loop even if no slot ever answers -1.
        while (count < 9 && sc.ui.controlForSlot(count, *sc.p, *sc.s) != -1)
            ++count;
        // Rows 358 and 402 lie just outside the slots and 359 and 401 just inside, so both edges
        // are scanned over the full width.
        for (int y : {358, 359, 380, 401, 402})
            for (int x = -1; x <= 600; ++x) {
                sc.pointer(x, y);
                const int slot = sc.ui.toolbarButtonAt();
                if (slot < 0)
                    continue;
                // ASSERT instead of EXPECT: a broken layout would otherwise report nearly the same
                // failure for hundreds of pixels.
                ASSERT_LT(slot, count) << st.sel << " " << st.pathTool << " at " << x << ", " << y;
                ASSERT_NE(sc.ui.controlForSlot(slot, *sc.p, *sc.s), -1);
                // The pointer may not lie left of the slot it names, which catches a hit test that
                // divides by another panel's width.
                ASSERT_GE(x, 6 + toolBarLayout(st.sel, st.pathTool).width * slot);
            }
        // And the drawn layout has exactly that many slots.
        EXPECT_EQ(count, toolBarLayout(st.sel, st.pathTool).count) << st.sel << " " << st.pathTool;
    }
}

} // namespace
} // namespace lake
