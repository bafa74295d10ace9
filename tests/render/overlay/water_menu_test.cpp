// The water menu: when it shows, the LAKE case, the sliders and the six water cells.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/water/water_tables.h"
#include "render/layout.h"
#include "tests/render/overlay/overlay_scene.h"
#include "tests/support/canvas_text.h"

namespace lake {
namespace {

using test::Ink;
using test::OverlayScene;

constexpr std::uint32_t kInactiveSpray = 0x536889;

// The veil over a black sky: dark at weight 220.
constexpr std::uint32_t kVeiledBlack = ((0x09u * 220 >> 8) << 16) | ((0x0Fu * 220 >> 8) << 8) | (0x21u * 220 >> 8);

bool menuShown(const OverlayScene& sc) { return sc.at(3, 30) == kVeiledBlack && sc.at(3, 104) == kOverlayLine; }

TEST(OverlayWaterMenu, ShowsWhileThePointerIsAboveTheLakeOrASliderIsDragged) {
    struct Case { bool open; int y; int sliderGroup; bool shown; };
    const Case cases[] = {
        {true, 0, -1, true},    {true, 27, -1, true},  {true, 104, -1, true},
        {true, 105, -1, false}, {true, 320, -1, false}, {true, -1, -1, false}, // left the window
        {true, -1, -2, true},   {true, 300, -5, true},  {true, 300, 3, false}, // a tool-bar drag
        {false, 50, -1, false}, {false, 300, -3, false},
    };
    for (const Case& c : cases) {
        OverlayScene sc;
        sc.ui.waterMenuOpen = c.open;
        sc.ui.sliderGroup = c.sliderGroup;
        sc.pointer(c.y < 0 ? -1 : 300, c.y);
        sc.draw();
        EXPECT_EQ(menuShown(sc), c.shown) << c.open << " " << c.y << " " << c.sliderGroup;
        if (!c.shown) {
            EXPECT_EQ(sc.at(3, 30), 0u);
            EXPECT_EQ(sc.at(3, 104), 0u);
        }
    }
}

OverlayScene openMenu(int water) {
    OverlayScene sc;
    sc[ParamId::Water] = encodeList(water, 5);
    sc.ui.waterMenuOpen = 1;
    sc.pointer(300, 20);
    return sc;
}

TEST(OverlayWaterMenu, LakeShowsOnlySprayAndItsText) {
    OverlayScene sc = openMenu(0);
    Renderer& r = sc.draw();
    // The comma is not in the font: it draws as a blank cell.
    const char* text = "LAKE   /   CHOOSE ANOTHER WATER FOR DEPTH, SHAPE AND PULL";
    EXPECT_TRUE(test::hasTextAt(r, 23, 85, text, Ink::of(kOverlayDim)));
    EXPECT_EQ(test::textAt(r, 23, 85, Ink::of(kOverlayDim), 60), "LAKE   /   CHOOSE ANOTHER WATER FOR DEPTH  SHAPE AND PULL");
    EXPECT_TRUE(test::hasTextAt(r, 19 + 144 * 3, 85, "SPRAY", Ink::of(kOverlayBright)));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(sc.at(64 + 144 * i + 40, 88), kOverlayLine) << "no track for slider " << i;
        EXPECT_NE(sc.at(64 + 144 * i + 40, 88), kWaterColours[0]) << "no fill for slider " << i;
    }
    EXPECT_EQ(sc.at(64 + 144 * 3 + 79, 88), kOverlayLine); // SPRAY's track
    for (int x = 200; x < 300; ++x)
        for (int y = 92; y <= 93; ++y)
            EXPECT_NE(sc.at(x, y), kOverlayBright) << "no SHAPE dot at " << x;
}

TEST(OverlayWaterMenu, AFullSliderFills79ColumnsAndItsKnobPassesTheTrack) {
    OverlayScene sc = openMenu(1);
    sc[ParamId::Depth] = 1.0f;
    sc.draw();
    const std::uint32_t colour = kWaterColours[1];
    for (int x = 64; x <= 142; ++x)
        EXPECT_EQ(sc.at(x, 87), colour) << x;
    // The knob covers 142..144 on rows 85..90: one column past the track's end at 143.
    for (int y = 85; y <= 90; ++y)
        EXPECT_EQ(sc.at(144, y), colour) << y;
    EXPECT_EQ(sc.at(145, 88), kVeiledBlack);
    // Values outside 0..1 draw as their nearest end.
    sc[ParamId::Depth] = 7.0f;
    sc[ParamId::Pull] = -3.0f;
    sc.draw();
    EXPECT_EQ(sc.at(144, 90), colour);
    EXPECT_EQ(sc.at(64 + 288 + 1, 85), kWaterColours[1]); // PULL's knob at its start
    EXPECT_EQ(sc.at(64 + 288 + 2, 87), kOverlayLine);     // and its empty track
}

TEST(OverlayWaterMenu, ActiveSliderShowsItsPercent) {
    OverlayScene sc = openMenu(2);
    sc[ParamId::Depth] = 0.505f;
    sc[ParamId::Shape] = 0.25f;
    sc.pointer(12 + 30, 80); // on DEPTH
    Renderer& r = sc.draw();
    EXPECT_TRUE(test::hasTextAt(r, 19, 85, "51%", Ink::of(kWaterColours[2])));
    EXPECT_TRUE(test::hasTextAt(r, 19 + 144, 85, "SHAPE", Ink::of(kOverlayBright)));
    const int f = static_cast<int>(79.0f * 0.505f + 0.5f);
    EXPECT_EQ(sc.at(64 + f, 86), kOverlayBright); // the active knob
    // A dragged slider is active wherever the pointer is.
    sc.ui.draggedParam = ParamId::Shape;
    sc.ui.sliderGroup = -3;
    sc.pointer(500, 300);
    sc.draw();
    EXPECT_TRUE(test::hasTextAt(r, 19, 85, "DEPTH", Ink::of(kOverlayBright)));
    EXPECT_TRUE(test::hasTextAt(r, 19 + 144, 85, "25%", Ink::of(kWaterColours[2])));
}

TEST(OverlayWaterMenu, SprayIsGreyedWhileTheDropsCannotBeHeard) {
    struct Case { float drops, spray; bool inactive; };
    const Case cases[] = {{0.0f, 0.3f, true}, {1.0f, 0.0f, true}, {0.49f, 1.0f, true}, {0.5f, 0.3f, false}};
    for (const Case& c : cases)
        for (bool hover : {false, true}) {
            OverlayScene sc = openMenu(3);
            sc[ParamId::Drops] = c.drops;
            sc[ParamId::Spray] = c.spray;
            if (hover)
                sc.pointer(12 + 144 * 3 + 10, 90);
            Renderer& r = sc.draw();
            const std::uint32_t colour = c.inactive ? kInactiveSpray : kOverlayAccent;
            const int xs = 64 + 144 * 3;
            const int f = static_cast<int>(79.0f * c.spray + 0.5f);
            if (f > 1) {
                EXPECT_EQ(sc.at(xs, 87), colour) << c.drops << " " << c.spray;
            }
            EXPECT_EQ(sc.at(xs + f + 1, 85), hover ? kOverlayBright : colour) << c.drops << " " << c.spray;
            char percent[8];
            std::snprintf(percent, sizeof percent, "%d%%", static_cast<int>(100.0f * c.spray + 0.5f));
            const std::string text = hover ? percent : "SPRAY";
            const std::uint32_t textColour = c.inactive ? kOverlayDim : (hover ? kOverlayAccent : kOverlayBright);
            EXPECT_TRUE(test::hasTextAt(r, 19 + 144 * 3, 85, text, Ink::of(textColour))) << c.drops << " " << c.spray;
        }
}

// Whether cell c shows the waveform of `water` at `morph` in `colour`.
bool showsWaveform(const OverlayScene& sc, int c, float morph, std::uint32_t colour) {
    const int x0 = 12 + 96 * c;
    for (int i = 0; i < 64; ++i) {
        const int y = 47 - static_cast<int>(std::roundf(10.0f * waterPreviewSample(c, morph, i / 64.0f)));
        if (sc.at(x0 + 15 + i, y) != colour)
            return false;
    }
    return true;
}

TEST(OverlayWaterMenu, TheCurrentCellFollowsTheMeanShape) {
    OverlayScene sc = openMenu(2);
    sc[ParamId::Shape] = 0.0f;
    sc.s->meanShape = 0.9f;
    sc.draw();
    const std::uint32_t mist = kWaterColours[2];
    EXPECT_TRUE(showsWaveform(sc, 2, 0.9f, mist));
    EXPECT_FALSE(showsWaveform(sc, 2, 0.0f, mist)) << "the two shapes must differ for this test";
    // The other waters use the Shape parameter, in a dimmed colour.
    for (int c : {1, 3, 4, 5}) {
        const std::uint32_t dimmed = blendWeighted(kOverlayDim, kWaterColours[c], 143);
        EXPECT_TRUE(showsWaveform(sc, c, 0.0f, dimmed)) << c;
    }
    // The current cell's face and top line; its name in its colour.
    const int x0 = 12 + 96 * 2;
    EXPECT_EQ(sc.at(x0 + 93, 33), mist);
    EXPECT_EQ(sc.at(x0 + 93, 71), blendWeighted(kOverlayPanel, mist, 43));
    EXPECT_TRUE(test::hasTextAt(*sc.r, x0 + 47 - 12, 60, "MIST", Ink::of(mist)));
    // SHAPE's live dot: 208 + (int)(79 x 0.9) = 279.
    EXPECT_EQ(sc.at(279, 92), kOverlayBright);
    EXPECT_EQ(sc.at(280, 93), kOverlayBright);
    EXPECT_NE(sc.at(281, 92), kOverlayBright);
}

TEST(OverlayWaterMenu, HoveringACellLightsItButNotTheCurrentOne) {
    OverlayScene sc = openMenu(1);
    sc.pointer(12 + 96 * 4 + 95, 72); // the last column and row of SURF's zone
    Renderer& r = sc.draw();
    const int x0 = 12 + 96 * 4;
    EXPECT_EQ(sc.at(x0, 33), kOverlayLine);
    EXPECT_EQ(sc.at(x0 + 93, 71), kOverlayLine);
    EXPECT_NE(sc.at(x0 + 94, 50), kOverlayLine);
    EXPECT_TRUE(test::hasTextAt(r, x0 + 47 - 12, 60, "SURF", Ink::of(kOverlayBright)));
    EXPECT_TRUE(test::hasTextAt(r, 12 + 96 * 3 + 47 - 9, 60, "ICE", Ink::of(kOverlayDim)));
    // Over the current water the face and name stay its own.
    sc.pointer(12 + 96 + 50, 40);
    sc.draw();
    EXPECT_EQ(sc.at(12 + 96, 50), blendWeighted(kOverlayPanel, kWaterColours[1], 43));
    EXPECT_TRUE(test::hasTextAt(r, 12 + 96 + 47 - 24, 60, "DEEP SEA", Ink::of(kWaterColours[1])));
}

} // namespace
} // namespace lake
