// The status row: the path count with the path tool, the used object slots otherwise, and
// the DROPS switch in its on, off and hovered faces.
#include <gtest/gtest.h>

#include "tests/render/overlay/panel_scene.h"
#include "tests/support/canvas_text.h"

namespace lake {
namespace {

using test::Ink;
using test::PanelScene;

// Switch colours for its two states; the edge when off has no constant here because it is
// kOverlayWarm.
constexpr std::uint32_t kOnFace = 0x12313E, kOffFace = 0x402835, kOnEdge = 0x248881;

TEST(StatusRow, PathCountOfEveryKindOfPath) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; a
        // capturing lambda would not convert to it.
        void (*setup)(PanelScene&);
        int count;
    };
    const Case cases[] = {
        {"nothing", [](PanelScene&) {}, 0},
        {"main path on the pointer dot", [](PanelScene& sc) { sc[ParamId::PathTarget] = 0.1f; }, 1},
        {"main path on the echo", [](PanelScene& sc) { sc[ParamId::PathTarget] = 1.0f; }, 1},
        {"own paths of targets 1 and 10",
         [](PanelScene& sc) {
             // The has-path flag counts from 0.5 upward, so 1.0 and 0.5 both give a path while the
             // 0.49 case below gives none.
             sc[pathBlockIndex(1) + BlockHasPath] = 1.0f;
             sc[pathBlockIndex(10) + BlockHasPath] = 0.5f;
         },
         2},
        {"an own block at 0.49 has no path", [](PanelScene& sc) { sc[pathBlockIndex(4) + BlockHasPath] = 0.49f; }, 0},
        {"main path and own path of the same target count once",
         [](PanelScene& sc) {
             // 0.3 on the ten-target list is target 3, the same target whose own block is filled
             // next, so adding both sources up would wrongly give 2.
             sc[ParamId::PathTarget] = 0.3f;
             sc[pathBlockIndex(3) + BlockHasPath] = 1.0f;
         },
         1},
        {"candle's own points", [](PanelScene& sc) { sc[ParamId::FxPathHasPoints] = 1.0f; }, 1},
        {"candle driven by the main path counts once",
         [](PanelScene& sc) {
             sc[ParamId::FxOn] = 1.0f;
             sc[ParamId::FxPath] = 1.0f;
         },
         1},
        {"candle path switch without points or main path",
         [](PanelScene& sc) {
             sc[ParamId::FxPath] = 1.0f; // the candle is off: nothing drives it
         },
         0},
        {"radio path", [](PanelScene& sc) { sc[ParamId::RadioPathHasPoints] = 1.0f; }, 1},
        {"all of them",
         [](PanelScene& sc) {
             sc[ParamId::FxPathHasPoints] = 1.0f;
             // Target 2 has the main path as well as its own block and still counts once: 10
             // targets + candle + radio = 12, not 13.
             sc[ParamId::PathTarget] = 0.2f;
             for (int t = 1; t <= 10; ++t)
                 sc[pathBlockIndex(t) + BlockHasPath] = 1.0f;
             sc[ParamId::RadioPathHasPoints] = 1.0f;
         },
         12},
    };
    for (const Case& c : cases) {
        // A new scene for each case, so that no parameter set by an earlier one adds to the count.
        PanelScene sc;
        c.setup(sc);
        EXPECT_EQ(overlayPathCount(*sc.params), c.count) << c.name;
    }
}

TEST(StatusRow, CountTextWithAndWithoutThePathTool) {
    PanelScene sc;
    sc.ui.pathTool = 1;
    auto r = sc.paint();
    EXPECT_TRUE(test::hasTextAt(*r, 442, 407, "0 PATHS", Ink::of(kOverlayDim)));
    sc[ParamId::PathTarget] = 0.1f;
    r = sc.paint();
    // The trailing blank keeps the text at seven characters, so singular and plural start at the
    // same column, 442.
    EXPECT_TRUE(test::hasTextAt(*r, 442, 407, "1 PATH ", Ink::of(kOverlayDim)));
    sc[ParamId::RadioPathHasPoints] = 1.0f;
    r = sc.paint();
    EXPECT_TRUE(test::hasTextAt(*r, 442, 407, "2 PATHS", Ink::of(kOverlayDim)));

    sc.ui.pathTool = 0;
    r = sc.paint();
    EXPECT_TRUE(test::hasTextAt(*r, 477, 407, "0/8", Ink::of(kOverlayDim)));
    // Nothing in the dim colour may remain where the path count stood.
    EXPECT_EQ(test::textAt(*r, 442, 407, Ink::of(kOverlayDim), 5), "");
    // Type 0.1 rounds to an empty slot, 0.125 to a stone.
    sc[ParamId::ObjectType] = 0.1f;
    // Object types sit three parameters apart, so this is the second object. On the list 0 to 4,
    // 0.125 * 4 = 0.5 rounds up to 1, while 0.1 * 4 = 0.4 rounds down to 0.
    sc[ParamId::ObjectType + 3] = 0.125f;
    r = sc.paint();
    EXPECT_TRUE(test::hasTextAt(*r, 477, 407, "1/8", Ink::of(kOverlayDim)));
    // 1 + k % 4 runs through types 1 to 4 twice and is never 0, the empty type, so all eight slots
    // count.
    for (int k = 0; k < 8; ++k)
        sc.object(k, 1 + k % 4, 0.1f * static_cast<float>(k), 0.9f);
    r = sc.paint();
    EXPECT_TRUE(test::hasTextAt(*r, 477, 407, "8/8", Ink::of(kOverlayDim)));
}

// The pixels that tell the switch's state, whatever its face.
void expectSwitchState(const Renderer& r, bool lit, const char* what) {
    // Hovering changes only the face, so the edge, the drop and the label depend on lit alone.
    const std::uint32_t edge = lit ? kOnEdge : kOverlayWarm;
    for (int x : {503, 550, 599})
        EXPECT_EQ(r.frame[402][x], edge) << what << " edge at " << x;
    const std::uint32_t drop = lit ? kOverlayAccent : kOverlayWarm;
    // These four drop pixels lie off both lines of the stroke, so they show the drop's own colour
    // in either state.
    EXPECT_EQ(r.frame[405][514], drop) << what;
    EXPECT_EQ(r.frame[409][512], drop) << what;
    EXPECT_EQ(r.frame[412][517], drop) << what;
    EXPECT_EQ(r.frame[413][515], drop) << what;
    // Dark in both states: it is the drop's centre, and with the switch off the dark line also
    // passes here, 923 - 410 = 513.
    EXPECT_EQ(r.frame[410][513], kOverlayDark) << what;
    // The stroke's warm line crosses the drop's dark centre at (513, 411).
    EXPECT_EQ(r.frame[411][513], lit ? kOverlayDark : kOverlayWarm) << what;
    EXPECT_TRUE(test::hasTextAt(r, 525, 407, lit ? "DROPS ON" : "DROPS OFF", Ink::of(lit ? kOverlayAccent : kOverlayWarm)))
        << what;
    if (!lit) {
        // The stroke: dark from (518, 405) to (510, 413), warm one column right, one row down.
        for (int y = 405; y <= 413; ++y)
            EXPECT_EQ(r.frame[y][923 - y], kOverlayDark) << what << " row " << y;
        // On each shared row this line lies one column right of the dark one: at row 411 the dark
        // pixel is at 512 and the warm one at 513.
        for (int y = 406; y <= 414; ++y)
            EXPECT_EQ(r.frame[y][924 - y], kOverlayWarm) << what << " row " << y;
    }
}

// The switch reads as on only with Drops at 0.5 or more and Spray above 0; the hover pass repeats
// each case to show that the state survives the changed face.
TEST(StatusRow, DropsSwitchOnOffAndHovered) {
    struct Case {
        const char* name;
        float drops, spray;
        bool lit;
    };
    const Case cases[] = {
        {"on", 1.0f, 0.3f, true},
        {"on at the switch's threshold", 0.5f, 0.001f, true},
        {"on with Spray 0 counts as off", 1.0f, 0.0f, false},
        {"off with Spray up", 0.49f, 0.8f, false},
    };
    for (const Case& c : cases) {
        for (const bool hover : {false, true}) {
            PanelScene sc;
            sc[ParamId::Drops] = c.drops;
            sc[ParamId::Spray] = c.spray;
            if (hover)
                sc.pointer(599, 417);
            auto r = sc.paint();
            // Hovering wins over both state faces, so a hovered switch has the same face on or
            // off.
            const std::uint32_t face = hover ? kOverlayLine : (c.lit ? kOnFace : kOffFace);
            for (int x : {503, 508, 560, 599})
                EXPECT_EQ(r->frame[417][x], face) << c.name << (hover ? " hovered" : "");
            EXPECT_EQ(r->frame[403][503], face) << c.name;
            // (518, 405) is the upper end of the stroke, so it is plain face unless the switch is
            // off.
            EXPECT_EQ(r->frame[405][518], c.lit ? face : kOverlayDark) << c.name;
            expectSwitchState(*r, c.lit, c.name);
            // The help line's panel ends where the switch begins.
            EXPECT_EQ(r->frame[417][502], kOverlayPanel) << c.name;
        }
    }
    // One column left of the switch is not on it.
    PanelScene sc;
    sc.pointer(502, 410);
    auto r = sc.paint();
    // Drops and Spray are left at the scene's defaults, which read as off; a hit at column 502
    // would show kOverlayLine here instead.
    EXPECT_EQ(r->frame[417][503], kOffFace);
}

} // namespace
} // namespace lake
