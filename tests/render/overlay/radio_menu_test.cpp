// The radio source menu: its rows with and without a custom sample, the hovered and the
// current row, and the custom row's label.
#include <gtest/gtest.h>

#include <string>

#include "render/overlay/radio_menu.h"
#include "tests/render/overlay/panel_scene.h"
#include "tests/support/canvas_text.h"

namespace lake {
namespace {

using test::Ink;
using test::PanelScene;

// Face of the row holding the current source while the pointer is elsewhere; hovering that row
// replaces it with kOverlayLine.
constexpr std::uint32_t kCurrentFace = 0x19354C;

PanelScene openMenu() {
    PanelScene sc;
    sc.ui.selectedObject = 10;
    sc.ui.radioMenuOpen = 1;
    return sc;
}

// First pixel row of menu row i: rows are 20 high and start under the title strip, so row 3 covers
// 186 to 205 and row 7 ends at 285.
int rowTop(int i) { return 126 + 20 * i; }

TEST(RadioMenu, EndsAtRow287WithEightRowsAnd307WithNine) {
    for (const bool sample : {false, true}) {
        PanelScene sc = openMenu();
        if (sample)
            sc.ui.tapeName = "RAIN.WAV";
        auto r = sc.paint();
        // Eight rows end at 126 + 8 * 20 = 286, the first free pixel row, so the two-pixel border
        // takes 286 and 287; a ninth row moves it to 306 and 307.
        const int last = sample ? 307 : 287;
        // A two-pixel border of line colour all round.
        for (int x : {8, 9, 130, 250, 251}) {
            EXPECT_EQ(r->frame[104][x], kOverlayLine) << x;
            EXPECT_EQ(r->frame[105][x], kOverlayLine) << x;
            EXPECT_EQ(r->frame[last][x], kOverlayLine) << x;
            EXPECT_EQ(r->frame[last - 1][x], kOverlayLine) << x;
            EXPECT_NE(r->frame[last + 1][x], kOverlayLine) << x;
        }
        EXPECT_NE(r->frame[200][7], kOverlayLine);
        EXPECT_NE(r->frame[200][252], kOverlayLine);
        EXPECT_EQ(r->frame[106][10], kOverlayDark);
        EXPECT_EQ(r->frame[125][249], kOverlayDark);
        EXPECT_TRUE(test::hasTextAt(*r, 19, 113, "PAPER RADIO  /  SOURCE", Ink::of(kOverlayAccent)));
        EXPECT_TRUE(test::hasTextAt(*r, 236, 113, "X", Ink::of(kOverlayDim)));

        const char* labels[] = {"BRASS", "VOWEL", "WIRE", "SHORTWAVE", "WOOD", "RAIN"};
        // Rows 1 to 5 are checked as plain rows, neither current nor hovered: panel face and
        // bright label.
        for (int i = 1; i < 6; ++i) {
            EXPECT_EQ(r->frame[rowTop(i)][200], kOverlayPanel) << i;
            EXPECT_TRUE(test::hasTextAt(*r, 20, rowTop(i) + 7, labels[i], Ink::of(kOverlayBright))) << i;
        }
        EXPECT_TRUE(test::hasTextAt(*r, 20, rowTop(6) + 7, sample ? "RAIN.WAV" : "MY SAMPLE", Ink::of(kOverlayBright)));
        EXPECT_TRUE(test::hasTextAt(*r, 20, rowTop(7) + 7, "+ LOAD FILE   WAV / AIFF", Ink::of(kOverlayAccent)));
        // The remove row has to be there exactly when a sample is loaded, so the result is
        // compared with the flag itself.
        EXPECT_EQ(test::hasTextAt(*r, 20, rowTop(8) + 7, "- REMOVE SAMPLE FROM PROJECT", Ink::of(kOverlayWarm)), sample);
    }
}

TEST(RadioMenu, HoveredRowBeatsTheCurrentRowsFace) {
    PanelScene sc = openMenu();
    // Entry 3 of the list 0 to 6, whose last entry is the custom row.
    sc[ParamId::RadioSource] = encodeList(3, 6); // SHORTWAVE
    auto r = sc.paint();
    EXPECT_EQ(r->frame[rowTop(3)][200], kCurrentFace);
    EXPECT_EQ(r->frame[rowTop(3) + 19][12], kCurrentFace);
    // The current row's mark fills columns 10 and 11 over the full height, 186 to 205; the row's
    // own face begins at column 12.
    EXPECT_EQ(r->frame[rowTop(3)][10], kOverlayAccent);
    EXPECT_EQ(r->frame[rowTop(3) + 19][11], kOverlayAccent);
    EXPECT_EQ(r->frame[rowTop(2)][10], kOverlayPanel);
    EXPECT_TRUE(test::hasTextAt(*r, 20, rowTop(3) + 7, "SHORTWAVE", Ink::of(kOverlayAccent)));

    // Hovering the current row: line face, the mark and the accent label stay.
    sc.pointer(249, rowTop(3) + 19);
    r = sc.paint();
    EXPECT_EQ(r->frame[rowTop(3)][200], kOverlayLine);
    EXPECT_EQ(r->frame[rowTop(3)][10], kOverlayAccent);
    EXPECT_TRUE(test::hasTextAt(*r, 20, rowTop(3) + 7, "SHORTWAVE", Ink::of(kOverlayAccent)));

    // Hovering another row: that row is line, the current one keeps its own face.
    sc.pointer(10, rowTop(0));
    r = sc.paint();
    EXPECT_EQ(r->frame[rowTop(0)][200], kOverlayLine);
    // Column 10 takes the hover face too: the two-column mark belongs to the current row alone.
    EXPECT_EQ(r->frame[rowTop(0)][10], kOverlayLine);
    EXPECT_TRUE(test::hasTextAt(*r, 20, rowTop(0) + 7, "BRASS", Ink::of(kOverlayBright)));
    EXPECT_EQ(r->frame[rowTop(3)][200], kCurrentFace);

    // Below the last row, or beside the rows, nothing is hovered.
    for (const auto& at : {std::pair{100, 286}, std::pair{9, 130}, std::pair{250, 130}, std::pair{100, 125}}) {
        // These points lie one pixel outside the row area, which spans x 10 to 249 and y 126 to
        // 285: on the bottom border, the left border, the right border and the title strip.
        sc.pointer(at.first, at.second);
        r = sc.paint();
        for (int i = 0; i < 8; ++i)
            EXPECT_NE(r->frame[rowTop(i) + 1][200], kOverlayLine) << at.first << "," << at.second << " row " << i;
    }
}

// The last argument tells whether the ninth row exists. At y 286 the grid gives (286 - 126) / 20 =
// 8, a row only with a sample; without one the answer is -1.
TEST(RadioMenu, RowZoneFollowsTheSample) {
    EXPECT_EQ(radioSourceMenuRowAt(10, 126, false), 0);
    EXPECT_EQ(radioSourceMenuRowAt(249, 285, false), 7);
    EXPECT_EQ(radioSourceMenuRowAt(249, 286, false), -1);
    EXPECT_EQ(radioSourceMenuRowAt(249, 286, true), 8);
    EXPECT_EQ(radioSourceMenuRowAt(249, 305, true), 8);
    EXPECT_EQ(radioSourceMenuRowAt(249, 306, true), -1);
    EXPECT_EQ(radioSourceMenuRowAt(9, 200, true), -1);
    EXPECT_EQ(radioSourceMenuRowAt(250, 200, true), -1);
    // Needs a bound of its own: integer division truncates toward zero, so (125 - 126) / 20 is 0
    // and would name the first row.
    EXPECT_EQ(radioSourceMenuRowAt(100, 125, true), -1);
    EXPECT_EQ(radioSourceMenuRowAt(-1, -1, true), -1);
}

TEST(RadioMenu, CustomRowShowsTheSampleNameCutTo36) {
    PanelScene sc = openMenu();
    sc[ParamId::RadioSource] = 1.0f;
    sc.ui.tapeName = "FIELD RECORDING OF A DISTANT HARBOUR.WAV";
    auto r = sc.paint();
    // The name has 40 characters and the cut at 36 removes just ".WAV". Reading up to 40
    // characters would reveal any that were still drawn past the cut.
    EXPECT_EQ(test::textAt(*r, 20, rowTop(6) + 7, Ink::of(kOverlayAccent), 40), "FIELD RECORDING OF A DISTANT HARBOUR");
    EXPECT_EQ(r->frame[rowTop(6)][200], kCurrentFace);

    // CUSTOM without a sample: MY SAMPLE is the current row of eight.
    sc.ui.tapeName.clear();
    r = sc.paint();
    EXPECT_TRUE(test::hasTextAt(*r, 20, rowTop(6) + 7, "MY SAMPLE", Ink::of(kOverlayAccent)));
    EXPECT_EQ(r->frame[rowTop(6)][200], kCurrentFace);
    EXPECT_EQ(r->frame[rowTop(6)][11], kOverlayAccent);
    // The bottom border back at 287 shows that the ninth row went away with the sample.
    EXPECT_EQ(r->frame[287][100], kOverlayLine);
}

TEST(RadioMenu, DrawnOnlyWhileOpen) {
    PanelScene sc = openMenu();
    sc.ui.radioMenuOpen = 0;
    auto r = sc.paint();
    EXPECT_FALSE(test::hasTextAt(*r, 19, 113, "PAPER RADIO  /  SOURCE", Ink::of(kOverlayAccent)));
    // (8, 104) is the top left corner of the open menu's border.
    EXPECT_NE(r->frame[104][8], kOverlayLine);
}

} // namespace
} // namespace lake
