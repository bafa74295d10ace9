// Golden pictures of the top bar, the shelf and a few tool-bar layouts: integer drawing,
// compared exactly (tests/support/golden.h says how to look at and renew them).
#include <gtest/gtest.h>

#include "render/layout.h"
#include "tests/render/overlay/overlay_scene.h"
#include "tests/support/golden.h"

namespace lake {
namespace {

using test::OverlayScene;
using test::Region;

constexpr Region kTopBar{0, 0, 600, 28};
constexpr Region kShelf{0, 315, 600, 45};
constexpr Region kToolBar{0, 359, 600, 43};

TEST(OverlayGolden, TopBar) {
    OverlayScene sc;
    sc[ParamId::Water] = encodeList(1, 5);
    sc.s->meanShape = 0.3f;
    sc.s->bpm = 120.0f;
    sc.s->outputPeak = {0.05f, 0.2f};
    sc.pointer(300, 400);
    EXPECT_TRUE(test::matchesGolden(sc.draw(), "overlay_top_bar", kTopBar));

    // Hovering the preset name with HOLD on, the water menu open and the host's tempo.
    OverlayScene hover(3);
    hover[ParamId::Hold] = 1.0f;
    hover.s->hostTempo = 1;
    hover.s->bpm = 97.6f;
    hover.s->outputPeak = {0.5f, 0.004f};
    hover.ui.waterMenuOpen = 1;
    hover.pointer(300, 12);
    EXPECT_TRUE(test::matchesGolden(hover.draw(), "overlay_top_bar_hover", kTopBar));
}

TEST(OverlayGolden, Shelf) {
    OverlayScene sc;
    sc[ParamId::ObjectType] = encodeList(1, 4);
    sc[ParamId::EchoOn] = 1.0f;
    sc[ParamId::FxOn] = 1.0f;
    sc[ParamId::FxBypass] = 1.0f;
    sc[ParamId::RadioOn] = 1.0f;
    sc.ui.selectedObject = 0; // BASS is the active kind
    sc.pointer(250, 330);     // over GLASS
    EXPECT_TRUE(test::matchesGolden(sc.draw(), "overlay_shelf", kShelf));
}

TEST(OverlayGolden, ToolBarLayouts) {
    {
        OverlayScene sc; // the global controls of preset 7, ATTACK hovered
        sc.pointer(6 + 73 * 4 + 20, 380);
        EXPECT_TRUE(test::matchesGolden(sc.draw(), "overlay_tool_bar_global", kToolBar));
    }
    {
        OverlayScene sc; // the echo panel, PATH hovered, Reverse on
        sc[ParamId::EchoOn] = 1.0f;
        sc[ParamId::Reverse] = 1.0f;
        sc.ui.selectedObject = 8;
        sc.pointer(6 + 84 * 5 + 30, 370);
        EXPECT_TRUE(test::matchesGolden(sc.draw(), "overlay_tool_bar_echo", kToolBar));
    }
    {
        OverlayScene sc; // the path bar of the pointer dot, running in LOOP
        sc[ParamId::PathTarget] = encodeList(1, 10);
        sc[ParamId::PathOn] = 1.0f;
        sc[ParamId::PathMode] = encodeList(2, 2);
        sc.ui.pathTool = 1;
        sc.pointer(6 + 73 * 4 + 10, 390);
        EXPECT_TRUE(test::matchesGolden(sc.draw(), "overlay_tool_bar_path", kToolBar));
    }
    {
        OverlayScene sc; // the candle panel with FX bypassed
        sc[ParamId::FxOn] = 1.0f;
        sc[ParamId::FxBypass] = 1.0f;
        sc[ParamId::FxDrive] = 0.8f;
        sc[ParamId::FxY] = 0.25f;
        sc.ui.selectedObject = 9;
        sc.ui.draggedParam = ParamId::FxColor;
        EXPECT_TRUE(test::matchesGolden(sc.draw(), "overlay_tool_bar_candle", kToolBar));
    }
}

} // namespace
} // namespace lake
