// The top bar read back from the canvas: preset number and name, tempo, HOLD, meters, the
// title's extent, the water button and the hover faces of every zone.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "render/layout.h"
#include "tests/render/overlay/overlay_scene.h"
#include "tests/support/canvas_text.h"

namespace lake {
namespace {

using test::Ink;
using test::OverlayScene;

// Gives the left edge of a text centred on cx, taking 3 pixels, half a 6-pixel character cell, per
// character: "100 BPM" has 7, so around 425 it starts at 404. The cast keeps the subtraction
// signed.
int centredX(int cx, const std::string& text) { return cx - 3 * static_cast<int>(text.size()); }

// Preset 7 is numbered first and presets 0 to 6 move up one place to make room, so 0 reads "02"
// and 6 reads "08". From 8 on the number is again the index plus one. The cases sit on both sides
// of that change.
TEST(OverlayTopBar, PresetNumberPutsPresetSevenFirst) {
    struct Case { int preset; const char* number; };
    const Case cases[] = {{7, "01"}, {0, "02"}, {6, "08"}, {8, "09"}, {9, "10"}, {17, "18"}};
    for (const Case& c : cases) {
        OverlayScene sc(c.preset);
        Renderer& r = sc.draw();
        EXPECT_TRUE(test::hasTextAt(r, 242, 10, c.number, Ink::of(kOverlayAccent)))
            << c.preset << ": " << test::textAt(r, 242, 10, Ink::of(kOverlayAccent), 2);
        const std::string name = presetName(c.preset);
        EXPECT_TRUE(test::hasTextAt(r, centredX(304, name), 10, name, Ink::of(kOverlayBright))) << name;
    }
}

// A half rounds up: 99.5 reads 100 while 99.49 reads 99. The colour depends only on the host flag,
// so the infinite tempo falls back to 100 BPM and still shows in the accent colour.
TEST(OverlayTopBar, TempoRoundsAndShowsTheHostInAccent) {
    struct Case { float bpm; bool host; const char* text; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {99.5f, false, "100 BPM"}, {99.49f, false, "99 BPM"}, {180.0f, false, "180 BPM"}, {123.4f, true, "123 BPM"},
        // A snapshot never filled, or a tempo that is not one, shows the cleared 100 BPM.
        {0.0f, false, "100 BPM"}, {-20.0f, false, "100 BPM"}, {nan, false, "100 BPM"}, {inf, true, "100 BPM"},
    };
    for (const Case& c : cases) {
        OverlayScene sc;
        sc.s->bpm = c.bpm;
        sc.s->hostTempo = c.host;
        Renderer& r = sc.draw();
        const std::string text = c.text;
        EXPECT_TRUE(test::hasTextAt(r, centredX(425, text), 10, text, Ink::of(c.host ? kOverlayAccent : kOverlayDim)))
            << c.bpm << ": " << test::textAt(r, 395, 10, Ink::notBackground(kOverlayDark), 10);
    }
}

// The comparison is strict: exactly 0.5 counts as off and 0.5001 as on. Hover changes the face
// only while HOLD is off, and the text colour follows the parameter alone.
TEST(OverlayTopBar, HoldLightsOnlyAboveOneHalf) {
    struct Case { float hold; bool hover; std::uint32_t face, text; };
    const Case cases[] = {
        {0.5f, false, kOverlayPanel, kOverlayDim},
        {0.5f, true, kOverlayLine, kOverlayDim},
        {0.5001f, false, kOverlayAccent, kOverlayDark},
        {1.0f, true, kOverlayAccent, kOverlayDark}, // lit wins over hover
    };
    for (const Case& c : cases) {
        OverlayScene sc;
        sc[ParamId::Hold] = c.hold;
        if (c.hover)
            sc.pointer(540, 20);
        Renderer& r = sc.draw();
        // The two probes lie near opposite corners of the face, clear of the letters, which start
        // at column 532.
        EXPECT_EQ(sc.at(521, 5), c.face) << c.hold;
        EXPECT_EQ(sc.at(565, 21), c.face) << c.hold;
        EXPECT_TRUE(test::hasTextAt(r, 532, 10, "HOLD", Ink::of(c.text))) << c.hold;
    }
}

// A segment lights only when the peak is strictly above its threshold. The left channel gets the
// threshold itself and the right the next float up, so in one drawing segment i must be dark on
// the left and lit on the right.
TEST(OverlayTopBar, AMeterLevelAtAThresholdLeavesThatSegmentUnlit) {
    // Each threshold is about 1.64 times the one before. They must match the meter's own values to
    // the last bit, because a difference of one float step already fails one of the two channels.
    const float thresholds[10] = {0.002f,      0.00328f,    0.0053792f,  0.008821888f, 0.014467896f,
                                  0.02372735f, 0.038912855f, 0.06381708f, 0.10466001f,  0.17164242f};
    for (int i = 0; i < 10; ++i) {
        OverlayScene sc;
        sc.s->outputPeak = {thresholds[i], std::nextafter(thresholds[i], 1.0f)};
        sc.draw();
        // Segments are 3 pixels wide and repeat every 4, so segment 3 covers columns 468 to 470
        // and column 471 stays dark. The left channel is probed on rows 10 to 12, the right on
        // rows 15 to 17.
        const int x = 456 + 4 * i;
        const std::uint32_t lit = i < 8 ? kOverlayAccent : kOverlayWarm;
        EXPECT_EQ(sc.at(x, 10), kOverlayLine) << "left segment " << i;
        EXPECT_EQ(sc.at(x + 2, 12), kOverlayLine) << "left segment " << i;
        EXPECT_EQ(sc.at(x, 15), lit) << "right segment " << i;
        EXPECT_EQ(sc.at(x + 2, 17), lit) << "right segment " << i;
        // The left channel must still light everything below its level, checked on the segment
        // just before; segment 0 has none.
        if (i > 0) {
            EXPECT_EQ(sc.at(x - 4, 11), i - 1 < 8 ? kOverlayAccent : kOverlayWarm) << "left segment " << i - 1;
        }
        if (i < 9) {
            EXPECT_EQ(sc.at(x + 4, 16), kOverlayLine) << "right segment " << i + 1;
        }
        EXPECT_EQ(sc.at(x + 3, 11), kOverlayDark) << "gap after segment " << i;
    }
}

TEST(OverlayTopBar, TitleCoversColumns39To96) {
    OverlayScene sc;
    sc.draw();
    // The start values lie outside the expected extent, so a title that is not drawn at all fails
    // the checks below.
    int first = 600, last = -1, top = 28, bottom = -1;
    // The scan stops at column 111 because the water button's zone begins at 112.
    for (int y = 0; y < 28; ++y)
        for (int x = 33; x < 112; ++x)
            if (sc.at(x, y) == kOverlayBright) {
                first = std::min(first, x);
                last = std::max(last, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_EQ(first, 39);
    EXPECT_EQ(last, 96); // P's rightmost pixels are its bowl, one 2 x 2 block short of 97
    EXPECT_EQ(top, 7);
    EXPECT_EQ(bottom, 20);
    // The drop sprite's top pixel and a transparent corner.
    EXPECT_EQ(sc.at(20, 3), 0x63FFE1u);
    EXPECT_EQ(sc.at(14, 3), kOverlayDark);
    EXPECT_EQ(sc.at(16, 10), 0xE4FFFBu) << "the highlight in row 7 of the sprite";
}

TEST(OverlayTopBar, HoverFacesFollowTheZones) {
    // One probe pixel of each face and its colour while its zone is hovered.
    struct Face { int px, py; std::uint32_t hovered, idle; };
    const Face water{113, 4, kOverlayLine, kOverlayPanel};
    const Face previous{205, 22, kOverlayLine, kOverlayPanel};
    const Face next{394, 4, kOverlayLine, kOverlayPanel};
    const Face stop{501, 5, kOverlayLine, kOverlayPanel};
    const Face hold{565, 21, kOverlayLine, kOverlayPanel};
    const Face guide{573, 5, kOverlayAccent, kOverlayPanel};
    // A case names its lit face by address. A null pointer matches none of these, so such a case
    // expects every face idle.
    const Face* faces[] = {&water, &previous, &next, &stop, &hold, &guide};
    struct Case { int x, y; const Face* hovered; bool name; };
    // The points mostly sit on zone edges: 228 still belongs to the previous button and 229 to the
    // name, 371 to the name and 372 to the next button. Row 27 is the last of the bar, so row 28
    // lights nothing.
    const Case cases[] = {
        {112, 0, &water, false},   {198, 27, &water, false},   {205, 10, &previous, false},
        {228, 10, &previous, false}, {229, 10, nullptr, true}, {371, 10, nullptr, true},
        {372, 10, &next, false},   {394, 27, &next, false},    {501, 1, &stop, false},
        {516, 1, &stop, false},    {521, 13, &hold, false},    {565, 13, &hold, false},
        {573, 13, &guide, false},  {590, 13, &guide, false},   {591, 13, nullptr, false},
        {200, 13, nullptr, false}, {150, 28, nullptr, false},  {300, 28, nullptr, false},
        {-1, -1, nullptr, false},  {150, -1, nullptr, false},
    };
    for (const Case& c : cases) {
        OverlayScene sc;
        sc.pointer(c.x, c.y);
        Renderer& r = sc.draw();
        for (const Face* f : faces)
            EXPECT_EQ(sc.at(f->px, f->py), f == c.hovered ? f->hovered : f->idle)
                << "pointer " << c.x << ", " << c.y << " probe " << f->px;
        // A scene built without a preset shows preset 7. The name has no face of its own, so
        // hovering it shows in the text colour.
        const std::string name = presetName(7);
        EXPECT_TRUE(test::hasTextAt(r, centredX(304, name), 10, name, Ink::of(c.name ? kOverlayAccent : kOverlayBright)))
            << "pointer " << c.x << ", " << c.y;
        EXPECT_TRUE(test::hasTextAt(r, 580, 10, "?", Ink::of(c.hovered == &guide ? kOverlayDark : kOverlayBright)));
    }
}

TEST(OverlayTopBar, GuideAndWaterMenuLightTheirButtonsWithoutThePointer) {
    OverlayScene sc;
    sc.ui.helpOverlay = 1;
    sc.ui.waterMenuOpen = 1;
    Renderer& r = sc.draw();
    EXPECT_EQ(sc.at(573, 5), kOverlayAccent);
    EXPECT_TRUE(test::hasTextAt(r, 580, 10, "?", Ink::of(kOverlayDark)));
    EXPECT_EQ(sc.at(113, 4), kOverlayLine);
    // The triangle points up while the menu is open.
    const std::uint32_t colour = kWaterColours[decodeList((*sc.p)[ParamId::Water], 5)];
    // Column 189 is a corner of the triangle's base and 191 its tip. Pointing up, the base is on
    // row 14 and the tip on row 12; pointing down, the rows swap, so the colour at column 189
    // tells the direction.
    EXPECT_EQ(sc.at(189, 14), colour);
    EXPECT_EQ(sc.at(191, 12), colour);
    EXPECT_NE(sc.at(189, 12), colour);
    sc.ui.waterMenuOpen = 0;
    sc.draw();
    EXPECT_EQ(sc.at(189, 12), colour);
    EXPECT_EQ(sc.at(191, 14), colour);
    EXPECT_NE(sc.at(189, 14), colour);
}

TEST(OverlayTopBar, WaterButtonShowsTheWaterAndItsWaveform) {
    for (int w = 0; w < 6; ++w) {
        OverlayScene sc;
        // The 5 passed to the list helpers is the last index, not the count: the waters run from 0
        // to 5.
        sc[ParamId::Water] = encodeList(w, 5);
        Renderer& r = sc.draw();
        const std::string name = kWaterNames[w];
        const std::uint32_t colour = kWaterColours[w];
        EXPECT_TRUE(test::hasTextAt(r, centredX(160, name), 10, name, Ink::of(colour))) << name;
        // The curve spans columns 117..130 and nothing of it reaches 116 or 131.
        for (int x = 116; x <= 131; ++x) {
            // The curve's height differs from column to column, so a column counts as inked if any
            // pixel on rows 4 to 22 has the water's colour. The name shares that colour but stays
            // clear of the scan: "DEEP SEA" starts at column 136.
            bool inked = false;
            for (int y = 4; y <= 22; ++y)
                inked = inked || sc.at(x, y) == colour;
            EXPECT_EQ(inked, x >= 117 && x <= 130) << name << " column " << x;
        }
    }
}

} // namespace
} // namespace lake
