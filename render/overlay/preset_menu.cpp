// The preset menu (18 presets in two columns, preset 7 first) and the playing guide, the
// two panels drawn last, over everything else.
#include "render/overlay/preset_menu.h"

#include <cmath>
#include <memory>

#include "engine/water/water_tables.h"
#include "render/layout.h"
#include "render/overlay/overlay.h"
#include "render/renderer.h"
#include "render/ui_state.h"

namespace lake {

namespace {

constexpr std::uint32_t kCurrentPresetFace = 0x1D3351;
// Two cells of 189 and the two-pixel gap make 380, which leaves one pixel of the 382 wide frame on
// each side.
constexpr int kPresetCellWidth = 189;

// The preset shown in menu cell c: preset 7, the start-up sound, comes first.
int presetOfCell(int c) { return c == 0 ? 7 : (c <= 7 ? c - 1 : c); }

struct GuideRow {
    int kind; // named and coloured as on the shelf
    const char* text;
};
// The count of 8 is repeated by the loop in drawPlayingGuide. WAVE has no row here, as the free
// text lines of the guide cover it. Each kind also indexes kKindNames and kKindColours, so it must
// stay within 0..8.
constexpr GuideRow kGuideRows[8] = {
    {IconKind::Path, "MOVE FOR MOTION. LOOP TO REPEAT. KEYS FOR CHORDS."},
    {IconKind::Bass, "DARK STONE   /   SUB OCTAVE AND DAMPING"},
    {IconKind::Glass, "MOVE UP FOR SPARKLE OR DOWN FOR WARMTH"},
    {IconKind::Core, "WHITE STONE   /   SOFT STEREO CHORUS"},
    {IconKind::Pulse, "WATER LILY   /   A SWIRL THAT FOLLOWS THE BEAT"},
    {IconKind::Fx, "CANDLE   /   MOVE RIGHT FOR DRIVE OR UP FOR SHIMMER"},
    {IconKind::Echo, "WATER STRIDER   /   MOVE UP FOR LONGER DELAYS"},
    {IconKind::Radio, "DROP A WAV OR AIFF FILE   /   FOG BLENDS IN GRAINS"},
};

} // namespace

PresetWaterTable buildPresetWaterTable() {
    PresetWaterTable table{};
    // One heap block serves all the presets in turn and is freed on return. The table relies on
    // loadPreset writing Water each time, or the value of the preset before would be recorded
    // again.
    const auto scratch = std::make_unique<Params>();
    for (int i = 0; i < kPresetCount; ++i) {
        loadPreset(*scratch, i);
        table.water[i] = decodeList((*scratch)[ParamId::Water], 5);
    }
    return table;
}

const PresetWaterTable& presetWaters() {
    static const PresetWaterTable table = buildPresetWaterTable();
    return table;
}

void Renderer::drawPresetMenu(const Params& eff, const Snapshot& snapshot, const UiState& ui, const OverlayFrame& f,
                              float) {
    const PresetWaterTable& waters = presetWaters();
    // The cells cover the frame but for a one-pixel border and the two columns between halves.
    fillRect(109, 27, 382, 254, kOverlayLine);
    const int hovered = ui.presetCellAt();
    for (int c = 0; c < kPresetCount; ++c) {
        // c is the place in the menu and p the preset shown there: cell 0 holds preset 7, cell 1
        // preset 0, cell 7 preset 6, and from cell 8 on both numbers agree. Highlights compare c,
        // while the name and the water are looked up by p; mixing them up would mark the wrong
        // cell.
        const int p = presetOfCell(c);
        const int r = c < kPresetMenuRows ? c : c - kPresetMenuRows;
        const int x0 = c < kPresetMenuRows ? kPresetLeftColumn.x0 : kPresetRightColumn.x0;
        const int y0 = kPresetMenuTop + kPresetRowHeight * r;
        const bool current = c == f.presetDisplay;
        // Hover wins over the current face, but the stripe and the accent text below still show a
        // hovered cell as the current one.
        fillRect(x0, y0, kPresetCellWidth, kPresetRowHeight,
                 c == hovered ? kOverlayLine : (current ? kCurrentPresetFace : kOverlayDark));
        if (current)
            fillRect(x0, y0, 2, kPresetRowHeight, kOverlayAccent);
        // Two digits and the terminator, counted from 1: cell 0 reads 01 and cell 9 reads 10.
        const char number[3] = {static_cast<char>('0' + (c + 1) / 10), static_cast<char>('0' + (c + 1) % 10), 0};
        drawText(x0 + 10, y0 + 11, number, current ? kOverlayAccent : kOverlayDim, 1, false);
        drawText(x0 + 32, y0 + 11, presetName(p), current ? kOverlayAccent : kOverlayBright, 1, false);

        // A small picture of the preset's water; the current water follows the voices' shape.
        const int w = waters.water[p] >= 0 && waters.water[p] <= 5 ? waters.water[p] : 0;
        // w was forced into 0..5 just above, so this lookup and the one for the name stay inside
        // their six entries.
        const std::uint32_t colour = kWaterColours[w];
        // The match is by water and not by preset, so several cells can follow the voices at once;
        // the others use the Shape parameter.
        const float shape = w == f.water ? snapshot.meanShape : eff[ParamId::Shape];
        int previous = 0;
        // Fourteen samples at phases 0 to 13/14 make thirteen segments, drawn from x0 + 115 to x0
        // + 128, clear of the name at x0 + 136.
        for (int i = 0; i < 14; ++i) {
            const float s = waterPreviewSample(w, shape, static_cast<float>(i) / 14.0f);
            // Rows grow downwards, hence the minus: a sample of 1 lies four pixels above the
            // middle row y0 + 14, at y0 + 10.
            const int yi = y0 + 14 - static_cast<int>(std::roundf(4.0f * s));
            // The first sample has no predecessor and only sets previous.
            if (i > 0)
                drawLine(x0 + 114 + i, previous, x0 + 115 + i, yi, colour);
            previous = yi;
        }
        drawText(x0 + 136, y0 + 11, kWaterNames[w], colour, 1, false);
    }
}

void Renderer::drawPlayingGuide(const Params&, const Snapshot&, const UiState& ui, const OverlayFrame&, float t) {
    // Dim the sky and the lake; the bars above and below stay as they are. The panel
    // covers its own rectangle whole, so the dim skips it.
    constexpr int kPanelLeft = 76, kPanelRight = 523, kPanelTop = 38, kPanelBottom = 304;
    // x1 is exclusive, which is why the strip right of the panel starts at kPanelRight + 1. The
    // blend reads and rewrites the frame in place, so a pixel visited twice would be dimmed twice.
    const auto dim = [this](int y, int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            frame[y][x] = blendWeighted(frame[y][x], kOverlayDark, 140);
    };
    for (int y = kSkyTop; y <= kWaterBottom; ++y) {
        if (y >= kPanelTop && y <= kPanelBottom) {
            dim(y, 0, kPanelLeft);
            dim(y, kPanelRight + 1, kCanvasWidth);
        } else {
            dim(y, 0, kCanvasWidth);
        }
    }
    fillRect(kPanelLeft, kPanelTop, kPanelRight - kPanelLeft + 1, kPanelBottom - kPanelTop + 1, kOverlayLine);
    // Covers columns 77..522 and rows 39..303, one pixel inside the panel on each side, so the
    // line colour stays visible as a border. These numbers have to change together with the panel
    // constants.
    fillRect(77, 39, 446, 265, kOverlayDark);

    drawText(94, 52, "KESP  /  PLAYING GUIDE", kOverlayAccent, 2, true);
    drawText(438, 52, "V2.14.1", kOverlayDim, 1, false);
    drawText(501, 52, "X", kOverlayBright, 1, false);
    drawText(94, 72, "WAVE   CLICK OR DRAG TO PLAY IN D MINOR PENTATONIC. MIDI IS CHROMATIC.", kOverlayBright, 1, false);
    drawText(94, 85, "DRAG OBJECTS ONTO THE LAKE. MOVE STONES LEFT OR RIGHT FOR PAN.", kOverlayBright, 1, false);
    drawText(94, 98, "PATH   DRAW ON OPEN WATER OR START ON AN OBJECT. PATHS CAN OVERLAP.", kOverlayDim, 1, false);
    drawLine(94, 111, 503, 111, kOverlayLine);

    for (int i = 0; i < 8; ++i) {
        const GuideRow& row = kGuideRows[i];
        // Rows run from 120 to 232 in steps of 16, between the rule at 111 and the closing text at
        // 253.
        const int y = 120 + 16 * i;
        paintObjectIcon(row.kind, 106, y - 2, 0.5f * t, false);
        drawText(126, y, kKindNames[row.kind], kKindColours[row.kind], 1, false);
        drawText(173, y, row.text, kOverlayBright, 1, false);
    }

    drawText(94, 253, "WAVE   CLICK POLY FOR LEGATO OR GLIDE. TIME ALSO SHAPES PATH NOTES.", kOverlayBright, 1, false);
    drawText(94, 266, "SHIFT + DRAG FOR STRENGTH. RIGHT CLICK TO REMOVE. SQUARE STOPS ALL.", kOverlayBright, 1, false);
    drawText(94, 285,
             ui.standalone ? "PLAY A W S E D F T G Z H U J K    /    ESC STOPS ALL SOUND"
                           : "KEYS   HOLD ONE NOTE FOR MINOR PENTATONIC OR PLAY A CHORD.",
             kOverlayAccent, 1, false);
}

} // namespace lake
