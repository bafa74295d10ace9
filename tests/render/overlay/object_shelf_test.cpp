// The object shelf: the active kind, hovered cells, the gap, the candle's two forms and the
// in-use marks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "render/layout.h"
#include "tests/render/overlay/overlay_scene.h"
#include "tests/support/canvas_text.h"

namespace lake {
namespace {

using test::Ink;
using test::OverlayScene;

// Each test sets up an OverlayScene, calls draw() and reads single pixels or text back from the
// frame. cellOfKind() turns a kind number into its place on the shelf, and shelfCellLeft() turns
// that into the x that offsets are counted from. kNames and kKindColours are indexed by kind, not
// by cell. draw() clears the frame first, so state has to be set before it.
constexpr const char* kNames[9] = {"WAVE", "BASS", "GLASS", "CORE", "PULSE", "ECHO", "PATH", "FX", "RADIO"};
constexpr std::uint32_t kKindColours[9] = {0x64FFE1, 0xB7CFE0, 0x70DEFE, 0xFF9FCA, 0xC4A5FF,
                                           0xFFBC8C, 0x64FFE1, 0xFFD48C, 0x93F1FF};

// The shelf's order differs from the kind numbers, so the cell has to be searched for. A kind
// without a cell gives -1, which the callers pass on unchecked.
int cellOfKind(int kind) {
    for (int s = 0; s < kShelfCells; ++s)
        if (kShelfKinds[s] == kind)
            return s;
    return -1;
}

// The rows fix the order of precedence: the path tool, then the selection, then the armed tool. A
// selected object that is off gives 0 even with a tool armed, as in "candle off" with tool 4.
TEST(OverlayShelf, ActiveKindRules) {
    // A param of -1 sets nothing more. Types are stored as kind / 4, three parameters to a slot:
    // ObjectType + 15 is slot 5, and 0.13 x 4 = 0.52 rounds to kind 1.
    struct Case { const char* what; bool pathTool; int sel, tool; int param; float value; int kind; };
    const Case cases[] = {
        {"nothing armed", false, -1, 0, -1, 0, 0},
        {"an armed tool", false, -1, 3, -1, 0, 3},
        {"the path tool wins over a selection", true, 8, 2, ParamId::EchoOn, 1, 6},
        {"the path tool with nothing selected", true, -1, 0, -1, 0, 6},
        {"echo on", false, 8, 0, ParamId::EchoOn, 1, 5},
        {"echo selected but off", false, 8, 0, ParamId::EchoOn, 0.49f, 0},
        {"candle on", false, 9, 0, ParamId::FxOn, 0.5f, 7},
        {"candle off", false, 9, 4, ParamId::FxOn, 0, 0},
        {"radio on", false, 10, 0, ParamId::RadioOn, 1, 8},
        {"radio off", false, 10, 0, ParamId::RadioOn, 0, 0},
        {"a lily in slot 5", false, 5, 0, ParamId::ObjectType + 15, 1, 4},
        {"glass in slot 0", false, 0, 0, ParamId::ObjectType, 0.5f, 2},
        {"a type that rounds to BASS", false, 7, 0, ParamId::ObjectType + 21, 0.13f, 1},
        {"a negative type", false, 2, 0, ParamId::ObjectType + 6, -1, 0},
    };
    for (const Case& c : cases) {
        OverlayScene sc;
        // Preset 7 may bring its own switches, which must not decide a row. They are cleared
        // before the row's value is written, or "echo on" would lose its 1.
        sc[ParamId::EchoOn] = sc[ParamId::FxOn] = sc[ParamId::RadioOn] = 0.0f;
        if (c.param >= 0)
            sc[c.param] = c.value;
        sc.ui.pathTool = c.pathTool;
        sc.ui.selectedObject = c.sel;
        sc.ui.tool = c.tool;
        EXPECT_EQ(shelfActiveKind(sc.ui, *sc.p), c.kind) << c.what;
        // The drawn shelf agrees: the active cell's top line in its kind colour, its name too.
        Renderer& r = sc.draw();
        const int x0 = shelfCellLeft(cellOfKind(c.kind));
        EXPECT_EQ(sc.at(x0 + 61, 319), kKindColours[c.kind]) << c.what;
        EXPECT_EQ(sc.at(x0, 354), kOverlayCell) << c.what;
        const std::string name = kNames[c.kind];
        // Letters advance 6 pixels, so a name starts 3 pixels per letter left of the cell's centre
        // at 32: GLASS at 32 - 15 = 17.
        EXPECT_TRUE(test::hasTextAt(r, x0 + 32 - 3 * static_cast<int>(name.size()), 344, name,
                                    Ink::of(kKindColours[c.kind])))
            << c.what;
    }
}

// The area that hovers is larger than the painted face: column 63 and row 358 still count, while
// the face ends at column 61.
TEST(OverlayShelf, HoverGivesAPanelFaceAndABrightName) {
    OverlayScene sc;
    sc.ui.tool = 3; // CORE active
    const int core = shelfCellLeft(cellOfKind(3));
    const int glass = shelfCellLeft(cellOfKind(2));
    // Another cell hovered: panel face, bright name.
    sc.pointer(glass + 63, 358);
    // r is the scene's own renderer, so the checks after later draw() calls read the new frame
    // through it.
    Renderer& r = sc.draw();
    EXPECT_EQ(sc.at(glass, 319), kOverlayPanel);
    EXPECT_EQ(sc.at(glass + 61, 354), kOverlayPanel);
    EXPECT_EQ(sc.at(glass + 62, 354), kOverlayDark);
    EXPECT_TRUE(test::hasTextAt(r, glass + 32 - 15, 344, "GLASS", Ink::of(kOverlayBright)));
    EXPECT_TRUE(test::hasTextAt(r, core + 32 - 12, 344, "CORE", Ink::of(kKindColours[3])));
    // The active cell hovered keeps its face and its kind-coloured name.
    sc.pointer(core + 5, 320);
    sc.draw();
    EXPECT_EQ(sc.at(core, 354), kOverlayCell);
    EXPECT_EQ(sc.at(core, 319), kKindColours[3]);
    EXPECT_TRUE(test::hasTextAt(r, core + 32 - 12, 344, "CORE", Ink::of(kKindColours[3])));
    EXPECT_TRUE(test::hasTextAt(r, glass + 32 - 15, 344, "GLASS", Ink::of(kOverlayDim)));
    // Just outside the shelf rows nothing is hovered.
    sc.pointer(glass + 5, 359);
    sc.draw();
    EXPECT_EQ(sc.at(glass, 330), kOverlayDark);
}

// With the pointer on each of the 14 columns in turn, the strip must equal a frame whose pointer
// was never set. The last loop leaves out rows 315 and 359 because they hold the shelf's border
// lines.
TEST(OverlayShelf, TheGapBetweenPathAndBassIsNeverHighlighted) {
    OverlayScene plain;
    plain.draw();
    for (int x = 133; x <= 146; ++x) {
        OverlayScene sc;
        sc.pointer(x, 330);
        sc.draw();
        for (int y = 315; y <= 359; ++y)
            for (int gx = 133; gx <= 146; ++gx)
                ASSERT_EQ(sc.at(gx, y), plain.at(gx, y)) << "pointer " << x << " pixel " << gx << ", " << y;
    }
    // Only the separator is drawn there.
    for (int y = 316; y <= 358; ++y)
        for (int x = 133; x <= 146; ++x)
            EXPECT_EQ(plain.at(x, y), x == 139 && y >= 323 && y <= 350 ? 0x405874u : kOverlayDark) << x << ", " << y;
}

TEST(OverlayShelf, TheCandleIsUnlitOnlyWhileOnAndBypassed) {
    struct Case { float on, bypass; bool unlit; };
    const Case cases[] = {{0, 0, false}, {0, 1, false}, {1, 0, false}, {1, 1, true}};
    const int x = shelfCellLeft(cellOfKind(7)) + 32;
    for (const Case& c : cases) {
        OverlayScene sc;
        sc[ParamId::FxOn] = c.on;
        sc[ParamId::FxBypass] = c.bypass;
        sc.draw(0.5f);
        // The same icon painted alone over the dark shelf.
        auto ref = std::make_unique<Renderer>();
        ref->fillRect(x - 14, 323, 29, 17, kOverlayDark);
        // An exact match needs the overlay's own icon phase: the time 0.5 passed to draw(), scaled
        // by 0.65, is 0.325.
        ref->paintObjectIcon(7, x, 327, 0.65f * 0.5f, c.unlit);
        for (int y = 323; y < 340; ++y)
            for (int px = x - 14; px <= x + 14; ++px)
                ASSERT_EQ(sc.at(px, y), ref->frame[y][px]) << c.on << " " << c.bypass << " at " << px << ", " << y;
    }
}

TEST(OverlayShelf, InUseMarks) {
    auto mark = [](const OverlayScene& sc, int kind) {
        const int x0 = shelfCellLeft(cellOfKind(kind));
        return sc.at(x0 + 54, 324) == kKindColours[kind] && sc.at(x0 + 56, 326) == kKindColours[kind];
    };
    OverlayScene sc;
    // Slots get kinds 1, 2, 3, 4, 1 and so on. Placed objects of these kinds must show no mark,
    // before and after the switches go on.
    for (int slot = 0; slot < kObjectSlots; ++slot)
        sc[ParamId::ObjectType + 3 * slot] = encodeList(1 + slot % 4, 4);
    sc[ParamId::EchoOn] = 0.0f;
    sc[ParamId::FxOn] = 0.0f;
    sc[ParamId::RadioOn] = 0.0f;
    sc.draw();
    for (int kind : {1, 2, 3, 4, 5, 7, 8})
        EXPECT_FALSE(mark(sc, kind)) << kNames[kind];
    // The expected value is worked out from the same parameters, so the test does not depend on
    // how many paths preset 7 has.
    EXPECT_EQ(mark(sc, 6), overlayPathCount(*sc.p) != 0);
    sc[ParamId::EchoOn] = 0.5f;
    sc[ParamId::FxOn] = 1.0f;
    sc[ParamId::RadioOn] = 1.0f;
    sc.draw();
    for (int kind : {5, 7, 8})
        EXPECT_TRUE(mark(sc, kind)) << kNames[kind];
    for (int kind : {1, 2, 3, 4})
        EXPECT_FALSE(mark(sc, kind)) << kNames[kind];
    // The PATH mark follows the path count of the frame.
    sc[ParamId::FxPathHasPoints] = 1.0f;
    sc.draw();
    EXPECT_EQ(mark(sc, 6), overlayPathCount(*sc.p) != 0);
}

TEST(OverlayShelf, EndsWithTheToolBarsTopLine) {
    OverlayScene sc;
    sc.draw();
    for (int x = 0; x < 600; ++x) {
        ASSERT_EQ(sc.at(x, 315), kOverlayLine) << x;
        ASSERT_EQ(sc.at(x, 359), kOverlayLine) << x;
    }
}

} // namespace
} // namespace lake
