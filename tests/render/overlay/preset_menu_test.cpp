// The preset menu (cells in display order, the current and the hovered cell, each preset's
// water) and the playing guide (what it dims, its texts and both keys lines).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/presets.h"
#include "render/overlay/preset_menu.h"
#include "tests/render/overlay/panel_scene.h"
#include "tests/support/canvas_text.h"
#include "tests/support/png_writer.h"

namespace lake {
namespace {

using test::Ink;
using test::PanelScene;

// Paints whole frames through PanelScene and checks the preset menu and the playing guide by
// pixels and texts. openMenu() gives an otherwise all-zero scene with the list open, busyLake() a
// loaded preset with an object and the echo on, and cellAt() the corner that menu offsets are
// counted from. The scene is changed first and painted after; paint() returns a new renderer each
// time, so two frames can be kept and compared. The last test writes pictures to look at.
constexpr std::uint32_t kCurrentFace = 0x1D3351;

struct Cell {
    int x0, y0;
};
// Nine cells to a column, 28 pixels to a row: cell 8 starts at (110, 252) and cell 9 is back at
// the top, at (301, 28).
Cell cellAt(int c) { return c < 9 ? Cell{110, 28 + 28 * c} : Cell{301, 28 + 28 * (c - 9)}; }

// Sets the Preset parameter without loading the preset, so Water, Shape and the rest stay 0 and
// the current water is LAKE unless a test changes it.
PanelScene openMenu(int preset) {
    PanelScene sc;
    sc[ParamId::Preset] = encodeList(preset, 17);
    sc.ui.presetListOpen = 1;
    return sc;
}

// A pixel of a cell's face that no text, bar or picture covers.
std::uint32_t faceOf(const Renderer& r, int c) {
    const Cell cell = cellAt(c);
    return r.frame[cell.y0 + 2][cell.x0 + 60];
}

TEST(PresetMenu, WaterOfEachFactoryPreset) {
    const PresetWaterTable& table = presetWaters();
    EXPECT_EQ(table.water[0], 2); // MIST
    EXPECT_EQ(table.water[2], 3); // ICE
    EXPECT_EQ(table.water[7], 0); // LAKE
    // The same as loading each preset, and built once.
    const PresetWaterTable fresh = buildPresetWaterTable();
    auto p = std::make_unique<Params>();
    // p is reused from preset to preset, so the check relies on loadPreset() writing Water each
    // time.
    for (int i = 0; i < kPresetCount; ++i) {
        loadPreset(*p, i);
        EXPECT_EQ(fresh.water[i], decodeList((*p)[ParamId::Water], 5)) << i;
        EXPECT_EQ(table.water[i], fresh.water[i]) << i;
    }
    // Compares addresses, not contents: a later call must return the very same table object.
    EXPECT_EQ(&presetWaters(), &table);
}

TEST(PresetMenu, CellsInDisplayOrderWithTheirWaters) {
    PanelScene sc = openMenu(7);
    auto r = sc.paint();
    const PresetWaterTable& table = presetWaters();
    for (int c = 0; c < 18; ++c) {
        // Preset 7 is shown first and pushes presets 0 to 6 one cell on, so cell 7 holds preset 6.
        // From cell 8 on, cell and preset agree.
        const int preset = c == 0 ? 7 : (c <= 7 ? c - 1 : c);
        const Cell cell = cellAt(c);
        const bool current = c == 0;
        // Numbers count from 1 with a leading zero: cell 8 reads 09 and cell 9 reads 10.
        char number[3] = {static_cast<char>('0' + (c + 1) / 10), static_cast<char>('0' + (c + 1) % 10), 0};
        EXPECT_TRUE(test::hasTextAt(*r, cell.x0 + 10, cell.y0 + 11, number, Ink::of(current ? kOverlayAccent : kOverlayDim)))
            << c;
        EXPECT_TRUE(test::hasTextAt(*r, cell.x0 + 32, cell.y0 + 11, presetName(preset),
                                    Ink::of(current ? kOverlayAccent : kOverlayBright)))
            << c;
        const int w = table.water[preset];
        EXPECT_TRUE(test::hasTextAt(*r, cell.x0 + 136, cell.y0 + 11, kWaterNames[w], Ink::of(kWaterColours[w]))) << c;
        // The little waveform lies in columns x0 + 115 .. x0 + 128, in the water's colour.
        int ink = 0;
        for (int y = cell.y0 + 8; y <= cell.y0 + 20; ++y)
            for (int x = cell.x0 + 115; x <= cell.x0 + 128; ++x)
                ink += r->frame[y][x] == kWaterColours[w] ? 1 : 0;
        // Thirteen exact matches in a window of 14 columns by 13 rows tell a drawn curve from an
        // empty picture without fixing its shape.
        EXPECT_GE(ink, 13) << c;
        EXPECT_EQ(r->frame[cell.y0 + 8][cell.x0 + 114], current ? kCurrentFace : kOverlayDark) << c;
        EXPECT_EQ(faceOf(*r, c), current ? kCurrentFace : kOverlayDark) << c;
    }
    // The first cells as a person reads them.
    EXPECT_TRUE(test::hasTextAt(*r, 120, 39, "01", Ink::of(kOverlayAccent)));
    // These positions do not go through cellAt(), so an error there would show: 110 + 32 = 142 and
    // 28 + 11 = 39.
    EXPECT_TRUE(test::hasTextAt(*r, 142, 39, "WELLSPRING", Ink::of(kOverlayAccent)));
    EXPECT_TRUE(test::hasTextAt(*r, 246, 39, "LAKE", Ink::of(0x90D7FA)));
    EXPECT_TRUE(test::hasTextAt(*r, 246, 67, "MIST", Ink::of(0xD3BEFF)));  // cell 1, preset 0
    EXPECT_TRUE(test::hasTextAt(*r, 246, 123, "ICE", Ink::of(0x87F5FC)));  // cell 3, preset 2
    EXPECT_TRUE(test::hasTextAt(*r, 311, 39, "10", Ink::of(kOverlayDim))); // cell 9, preset 9
    EXPECT_TRUE(test::hasTextAt(*r, 333, 39, presetName(9), Ink::of(kOverlayBright)));
}

// Cells cover columns 110 to 298 and 301 to 489, rows 28 to 279. The frame lies one pixel outside
// them, which leaves two line columns, 299 and 300, between the halves.
TEST(PresetMenu, FrameAndTheGapBetweenTheColumns) {
    PanelScene sc = openMenu(7);
    auto r = sc.paint();
    for (int y : {27, 100, 280}) {
        EXPECT_EQ(r->frame[y][109], kOverlayLine) << y;
        EXPECT_EQ(r->frame[y][299], kOverlayLine) << y;
        EXPECT_EQ(r->frame[y][300], kOverlayLine) << y;
        EXPECT_EQ(r->frame[y][490], kOverlayLine) << y;
    }
    EXPECT_EQ(r->frame[27][300], kOverlayLine);
    EXPECT_EQ(r->frame[29][298], kCurrentFace);
    EXPECT_EQ(r->frame[279][489], kOverlayDark);
    EXPECT_NE(r->frame[281][300], kOverlayLine);
    EXPECT_NE(r->frame[100][108], kOverlayLine);
}

TEST(PresetMenu, CurrentAndHoveredCells) {
    struct Case {
        int preset, currentCell;
        int px, py;
        int hoveredCell;
    };
    // The pointer positions probe the edges: (110, 28) and (298, 55) are opposite corners of cell
    // 0, and (489, 279) is the last pixel of cell 17. The points just beyond the cells must hover
    // nothing, and -1, -1 is off the canvas.
    const Case cases[] = {
        {7, 0, -1, -1, -1},
        {8, 8, -1, -1, -1},
        {0, 1, -1, -1, -1},
        {6, 7, -1, -1, -1},
        {17, 17, -1, -1, -1},
        {7, 0, 110, 28, 0},    // hovering the current cell
        {7, 0, 298, 55, 0},
        {8, 8, 489, 279, 17},  // the last cell
        {8, 8, 301, 28, 9},
        {7, 0, 299, 100, -1},  // the columns between the halves
        {7, 0, 300, 100, -1},
        {7, 0, 200, 280, -1},  // below the last row
        {7, 0, 200, 27, -1},
        {7, 0, 109, 100, -1},
        {7, 0, 490, 100, -1},
    };
    for (const Case& c : cases) {
        PanelScene sc = openMenu(c.preset);
        sc.pointer(c.px, c.py);
        auto r = sc.paint();
        for (int cell = 0; cell < 18; ++cell) {
            const bool current = cell == c.currentCell;
            // Hover wins over current: with preset 7 and the pointer on cell 0, the face has the
            // line colour, not kCurrentFace.
            const std::uint32_t face = cell == c.hoveredCell ? kOverlayLine : (current ? kCurrentFace : kOverlayDark);
            EXPECT_EQ(faceOf(*r, cell), face) << "preset " << c.preset << " pointer " << c.px << "," << c.py << " cell " << cell;
            const Cell at = cellAt(cell);
            // The accent bar and the accent texts mark the current cell, hovered or not.
            EXPECT_EQ(r->frame[at.y0][at.x0] == kOverlayAccent && r->frame[at.y0 + 27][at.x0 + 1] == kOverlayAccent, current)
                << "preset " << c.preset << " cell " << cell;
            // The accent bar is two pixels wide, so the third column must already show the face.
            EXPECT_EQ(r->frame[at.y0 + 5][at.x0 + 2], face) << "cell " << cell;
            const int preset = cell == 0 ? 7 : (cell <= 7 ? cell - 1 : cell);
            EXPECT_TRUE(test::hasTextAt(*r, at.x0 + 32, at.y0 + 11, presetName(preset),
                                        Ink::of(current ? kOverlayAccent : kOverlayBright)))
                << "cell " << cell;
        }
    }
}

// Scenes a and b differ in meanShape alone, 0.9 against 0.1, and are painted at the same time, so
// a difference can come only from the snapshot. The picture in cell 1 must change and the one in
// cell 3 must not.
TEST(PresetMenu, PictureOfTheCurrentWaterFollowsTheVoicesShape) {
    // Preset 0 is MIST; with MIST current its picture reads the snapshot's shape, the other
    // MIST presets too, while other waters read the Shape parameter.
    PanelScene a = openMenu(0);
    a[ParamId::Water] = encodeList(2, 5);
    a[ParamId::Shape] = 0.1f;
    a.snapshot->meanShape = 0.9f;
    PanelScene b = openMenu(0);
    b[ParamId::Water] = encodeList(2, 5);
    b[ParamId::Shape] = 0.1f;
    b.snapshot->meanShape = 0.1f;
    auto ra = a.paint(), rb = b.paint();
    const Cell mist = cellAt(1), ice = cellAt(3);
    // Turns the picture into dots and hashes. Both face colours become dots, so a comparison sees
    // the drawn shape and neither the face nor the ink colour.
    auto band = [](const Renderer& r, Cell c) {
        std::string s;
        for (int y = c.y0 + 8; y <= c.y0 + 20; ++y)
            for (int x = c.x0 + 115; x <= c.x0 + 129; ++x)
                s.push_back(r.frame[y][x] == kOverlayDark || r.frame[y][x] == kCurrentFace ? '.' : '#');
        return s;
    };
    EXPECT_NE(band(*ra, mist), band(*rb, mist));
    EXPECT_EQ(band(*ra, ice), band(*rb, ice));
}

TEST(PresetMenu, DrawnOnlyWhileOpen) {
    PanelScene sc = openMenu(7);
    sc.ui.presetListOpen = 0;
    auto r = sc.paint();
    EXPECT_FALSE(test::hasTextAt(*r, 142, 39, "WELLSPRING", Ink::of(kOverlayAccent)));
}

// The preset is loaded first so that the stone in slot 0 and the echo, set after it, stay in
// place.
PanelScene busyLake() {
    PanelScene sc;
    loadPreset(*sc.params, 7);
    sc.object(0, 1, 0.3f, 0.4f);
    sc[ParamId::EchoOn] = 1.0f;
    sc.pointer(300, 200);
    return sc;
}

// Both frames are painted at time 3, so nothing that moves with time can differ between them. Rows
// 28 to 314 outside the panel are dimmed; the rows above and below keep their pixels.
TEST(PlayingGuide, DimsOnlyTheSkyAndTheLake) {
    PanelScene sc = busyLake();
    auto plain = sc.paint(3.0f);
    sc.ui.helpOverlay = 1;
    auto guide = sc.paint(3.0f);
    for (int y = 0; y < kCanvasHeight; ++y)
        for (int x = 0; x < kCanvasWidth; ++x) {
            const bool panel = x >= 76 && x <= 523 && y >= 38 && y <= 304;
            if (panel)
                continue;
            const std::uint32_t before = plain->frame[y][x], after = guide->frame[y][x];
            if (y >= 28 && y <= 314) {
                ASSERT_EQ(after, blendWeighted(before, kOverlayDark, 140)) << x << "," << y;
            } else if (!(y <= 27 && x >= 573 && x <= 590)) { // the "?" button lights while the guide is open
                ASSERT_EQ(after, before) << x << "," << y;
            }
        }
    // One pixel by hand: (116 x old + 140 x dark) >> 8 per channel.
    const std::uint32_t old = plain->frame[200][20];
    const auto channel = [](std::uint32_t c, int s) { return (c >> s) & 0xFF; };
    // Works the blend out without blendWeighted(), with kOverlayDark written as its channels 09,
    // 0F and 21. An old red of 64 gives (7424 + 1260) >> 8 = 33.
    const std::uint32_t want = (((116 * channel(old, 16) + 140 * 0x09) >> 8) << 16) |
                               (((116 * channel(old, 8) + 140 * 0x0F) >> 8) << 8) | ((116 * channel(old, 0) + 140 * 0x21) >> 8);
    EXPECT_EQ(guide->frame[200][20], want);
}

TEST(PlayingGuide, PanelTextsAndKindRows) {
    PanelScene sc = busyLake();
    sc.ui.helpOverlay = 1;
    auto r = sc.paint(3.0f);
    EXPECT_EQ(r->frame[38][76], kOverlayLine);
    EXPECT_EQ(r->frame[304][523], kOverlayLine);
    EXPECT_EQ(r->frame[39][77], kOverlayDark);
    EXPECT_EQ(r->frame[303][522], kOverlayDark);
    EXPECT_TRUE(test::hasTextAt(*r, 438, 52, "V2.14.1", Ink::of(kOverlayDim)));
    EXPECT_TRUE(test::hasTextAt(*r, 501, 52, "X", Ink::of(kOverlayBright)));
    // The heading is bold on a 7-pixel advance: its K's left stroke is two pixels wide.
    EXPECT_EQ(r->frame[52][94], kOverlayAccent);
    EXPECT_EQ(r->frame[52][95], kOverlayAccent);
    EXPECT_EQ(r->frame[52][96], kOverlayDark);
    EXPECT_TRUE(test::hasTextAt(*r, 94, 72, "WAVE   CLICK OR DRAG TO PLAY IN D MINOR PENTATONIC. MIDI IS CHROMATIC.",
                                Ink::of(kOverlayBright)));
    EXPECT_TRUE(test::hasTextAt(*r, 94, 85, "DRAG OBJECTS ONTO THE LAKE. MOVE STONES LEFT OR RIGHT FOR PAN.",
                                Ink::of(kOverlayBright)));
    EXPECT_TRUE(test::hasTextAt(*r, 94, 98, "PATH   DRAW ON OPEN WATER OR START ON AN OBJECT. PATHS CAN OVERLAP.",
                                Ink::of(kOverlayDim)));
    for (int x : {94, 300, 503})
        EXPECT_EQ(r->frame[111][x], kOverlayLine) << x;
    EXPECT_EQ(r->frame[111][93], kOverlayDark);
    EXPECT_EQ(r->frame[111][504], kOverlayDark);
    struct Row {
        const char* name;
        std::uint32_t colour;
        const char* text;
    };
    // A row's place in the array decides the y it is looked for at. FX comes before ECHO, unlike
    // in the kind numbers, and WAVE has its lines outside these rows.
    const Row rows[8] = {
        {"PATH", 0x64FFE1, "MOVE FOR MOTION. LOOP TO REPEAT. KEYS FOR CHORDS."},
        {"BASS", 0xB7CFE0, "DARK STONE   /   SUB OCTAVE AND DAMPING"},
        {"GLASS", 0x70DEFE, "MOVE UP FOR SPARKLE OR DOWN FOR WARMTH"},
        {"CORE", 0xFF9FCA, "WHITE STONE   /   SOFT STEREO CHORUS"},
        {"PULSE", 0xC4A5FF, "WATER LILY   /   A SWIRL THAT FOLLOWS THE BEAT"},
        {"FX", 0xFFD48C, "CANDLE   /   MOVE RIGHT FOR DRIVE OR UP FOR SHIMMER"},
        {"ECHO", 0xFFBC8C, "WATER STRIDER   /   MOVE UP FOR LONGER DELAYS"},
        {"RADIO", 0x93F1FF, "DROP A WAV OR AIFF FILE   /   FOG BLENDS IN GRAINS"},
    };
    for (int i = 0; i < 8; ++i) {
        const int y = 120 + 16 * i;
        EXPECT_TRUE(test::hasTextAt(*r, 126, y, rows[i].name, Ink::of(rows[i].colour))) << i;
        EXPECT_TRUE(test::hasTextAt(*r, 173, y, rows[i].text, Ink::of(kOverlayBright))) << i;
    }
    // The BASS icon is the cached one, anchored at (106, 134).
    int same = 0, inked = 0;
    // Icon pixels of 0 are unpainted and skipped. The anchor is 14 columns in and 4 rows down, so
    // the icon's first pixel lands at (92, 130).
    for (int row = 0; row < kIconHeight; ++row)
        for (int col = 0; col < kIconWidth; ++col)
            if (r->icons[IconKind::Bass][row][col] != 0) {
                ++inked;
                same += r->frame[134 - 4 + row][106 - 14 + col] == r->icons[IconKind::Bass][row][col] ? 1 : 0;
            }
    EXPECT_GT(inked, 0);
    // Some inked pixels may differ from the cached icon, but more than half must match: of 200
    // inked, at least 101.
    EXPECT_GT(same, inked / 2);
    EXPECT_TRUE(test::hasTextAt(*r, 94, 253, "WAVE   CLICK POLY FOR LEGATO OR GLIDE. TIME ALSO SHAPES PATH NOTES.",
                                Ink::of(kOverlayBright)));
    EXPECT_TRUE(test::hasTextAt(*r, 94, 266, "SHIFT + DRAG FOR STRENGTH. RIGHT CLICK TO REMOVE. SQUARE STOPS ALL.",
                                Ink::of(kOverlayBright)));
}

TEST(PlayingGuide, KeysLineOfTheStandaloneAndThePlugIn) {
    PanelScene sc = busyLake();
    sc.ui.helpOverlay = 1;
    sc.ui.standalone = 1;
    auto r = sc.paint();
    EXPECT_TRUE(test::hasTextAt(*r, 94, 285, "PLAY A W S E D F T G Z H U J K    /    ESC STOPS ALL SOUND",
                                Ink::of(kOverlayAccent)));
    sc.ui.standalone = 0;
    r = sc.paint();
    EXPECT_TRUE(test::hasTextAt(*r, 94, 285, "KEYS   HOLD ONE NOTE FOR MINOR PENTATONIC OR PLAY A CHORD.",
                                Ink::of(kOverlayAccent)));
}

// With both open, the guide has to be painted after the menu. (142, 39) lies inside the guide's
// panel, so the menu's text there is gone, while row 30 is above the panel's top at 38 and still
// shows the menu under the dimming.
TEST(PlayingGuide, CoversThePresetMenu) {
    PanelScene sc = openMenu(7);
    sc.ui.helpOverlay = 1;
    auto r = sc.paint();
    EXPECT_FALSE(test::hasTextAt(*r, 142, 39, "WELLSPRING", Ink::of(kOverlayAccent)));
    EXPECT_TRUE(test::hasTextAt(*r, 438, 52, "V2.14.1", Ink::of(kOverlayDim)));
    // The menu's frame outside the guide's panel is dimmed, not covered.
    EXPECT_EQ(r->frame[30][109], blendWeighted(kOverlayLine, kOverlayDark, 140));
    EXPECT_EQ(r->frame[30][200], blendWeighted(kCurrentFace, kOverlayDark, 140));
}

} // namespace
} // namespace lake

namespace lake {
namespace {

TEST(PresetMenu, PicturesOfTheMenusForAPerson) {
    // No picture is compared here, so a failure means a file could not be written. A build without
    // the writer skips the test instead.
    if (!test::pngAvailable())
        GTEST_SKIP() << "no PNG writer in this build";
    struct Picture {
        const char* name;
        void (*open)(test::PanelScene&);
    };
    // The pointer at (400, 120) hovers cell 12: right half, row (120 - 28) / 28 = 3.
    const Picture pictures[] = {
        {"preset_menu", [](test::PanelScene& sc) { sc.ui.presetListOpen = 1; sc.pointer(400, 120); }},
        {"playing_guide", [](test::PanelScene& sc) { sc.ui.helpOverlay = 1; sc.ui.standalone = 1; }},
        {"radio_menu",
         [](test::PanelScene& sc) {
             sc.ui.selectedObject = 10;
             sc.ui.radioMenuOpen = 1;
             sc.ui.tapeName = "RAIN.WAV";
             sc.pointer(120, 170);
         }},
    };
    for (const Picture& p : pictures) {
        // Each picture starts from a fresh scene, so a menu opened for one does not carry over to
        // the next.
        test::PanelScene sc = busyLake();
        p.open(sc);
        auto r = sc.paint(4.0f);
        const std::string path = std::string(LAKE_TEST_OUTPUT) + "/overlay_" + p.name + ".png";
        EXPECT_TRUE(test::writePng(path, &r->frame[0][0], kCanvasWidth, kCanvasHeight)) << path;
    }
}

} // namespace
} // namespace lake
