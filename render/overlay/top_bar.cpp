// The top bar: drop sprite and title, the water button with its live mini waveform, the
// tempo readout, the preset selector, the two level meters and the stop, HOLD and "?"
// buttons. A zone is hovered only while the pointer is in the bar (rows 0..27), so a
// pointer that left the window (-1, -1) hovers nothing.
#include <cmath>
#include <cstdio>

#include "engine/presets.h"
#include "engine/water/water_tables.h"
#include "render/layout.h"
#include "render/overlay/overlay.h"
#include "render/renderer.h"
#include "render/ui_state.h"

namespace lake {

namespace {

// The drop sprite, 13 x 16, its top-left pixel at (14, 3); '.' leaves the canvas as it is.
constexpr int kSpriteX = 14, kSpriteY = 3;
constexpr const char* kDropSprite[16] = {
    "......4......", "......4......", ".....454.....", ".....444.....", "....44443....", "...4544443...",
    "..455444433..", "..554444433..", ".45544444332.", ".45444444332.", ".44444443332.", ".34444433332.",
    "..344433332..", "..233333322..", "...2233322...", ".....222.....",
};

std::uint32_t spriteColour(char c) {
    switch (c) {
    case '2': return 0x539FE4;
    case '3': return 0x46D5DF;
    case '4': return 0x63FFE1;
    case '5': return 0xE4FFFB;
    default: return 0;
    }
}

// Meter thresholds 0.002 x 1.64^i, as the single-precision values the comparison uses.
constexpr float kMeterThresholds[10] = {0.002f,      0.00328f,    0.0053792f,  0.008821888f, 0.014467896f,
                                        0.02372735f, 0.038912855f, 0.06381708f, 0.10466001f,  0.17164242f};

bool hovered(const UiState& ui, const Zone& zone) { return zone.contains(ui.pointerX, ui.pointerY); }

} // namespace

float Renderer::displayTempo(const Snapshot& snapshot) {
    const float bpm = snapshot.bpm;
    // A snapshot never filled holds 0; show the cleared value rather than "inf". The upper
    // bound only keeps the integer conversion defined.
    if (!(bpm > 0.0f) || !(bpm <= 1.0e6f))
        return 100.0f;
    return bpm;
}

void Renderer::drawTopBar(const Params&, const Snapshot&, const UiState&, const OverlayFrame&, float) {
    fillRect(0, kTopBarTop, kCanvasWidth, kTopBarBottom + 1, kOverlayDark);
    fillRect(0, kTopBarBottom, kCanvasWidth, 1, kOverlayLine);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 13; ++c)
            if (const std::uint32_t colour = spriteColour(kDropSprite[r][c]))
                putPixel(kSpriteX + c, kSpriteY + r, colour);
    // Ripple marks under the drop.
    fillRect(11, 20, 5, 1, 0x46D5DF);
    fillRect(18, 20, 5, 1, 0x46D5DF);
    fillRect(25, 20, 5, 1, 0x539FE4);
    fillRect(16, 22, 9, 1, 0x3665A6);
    drawTitleText(39, 7, "KESP", kOverlayBright);
}

void Renderer::drawWaterButton(const Params&, const Snapshot& snapshot, const UiState& ui, const OverlayFrame& f,
                               float) {
    const bool lit = hovered(ui, kWaterButtonZone) || ui.waterMenuOpen;
    fillRect(113, 4, 85, 19, lit ? kOverlayLine : kOverlayPanel);
    const std::uint32_t colour = kWaterColours[f.water];
    int yPrev = 0;
    for (int i = 0; i < 14; ++i) {
        const float s = waterPreviewSample(f.water, snapshot.meanShape, static_cast<float>(i) / 14.0f);
        const int y = 13 - static_cast<int>(std::roundf(5.0f * s));
        if (i > 0)
            drawLine(116 + i, yPrev, 117 + i, y, colour);
        yPrev = y;
    }
    drawTextCentred(160, 10, kWaterNames[f.water], colour);
    if (ui.waterMenuOpen) { // pointing up
        fillRect(189, 14, 5, 1, colour);
        fillRect(190, 13, 3, 1, colour);
        putPixel(191, 12, colour);
    } else {
        fillRect(189, 12, 5, 1, colour);
        fillRect(190, 13, 3, 1, colour);
        putPixel(191, 14, colour);
    }
}

void Renderer::drawTempoReadout(const Params&, const Snapshot& snapshot, const UiState&, const OverlayFrame&, float) {
    char text[24];
    std::snprintf(text, sizeof text, "%d BPM", static_cast<int>(displayTempo(snapshot) + 0.5f));
    drawTextCentred(425, 10, text, snapshot.hostTempo ? kOverlayAccent : kOverlayDim);
}

void Renderer::drawPresetSelector(const Params&, const Snapshot&, const UiState& ui, const OverlayFrame& f, float) {
    fillRect(205, 4, 190, 19, kOverlayPanel);
    if (hovered(ui, kPreviousPresetZone))
        fillRect(205, 4, 23, 19, kOverlayLine);
    if (hovered(ui, kNextPresetZone))
        fillRect(372, 4, 23, 19, kOverlayLine);
    drawText(214, 10, "<", kOverlayAccent, 1, false);
    drawText(382, 10, ">", kOverlayAccent, 1, false);
    char number[24];
    std::snprintf(number, sizeof number, "%02d", f.presetDisplay + 1); // "01".."18"
    drawText(242, 10, number, kOverlayAccent, 1, false);
    drawTextCentred(304, 10, presetName(f.preset), hovered(ui, kPresetNameZone) ? kOverlayAccent : kOverlayBright);
    fillRect(354, 12, 5, 1, kOverlayDim);
    fillRect(355, 13, 3, 1, kOverlayDim);
    putPixel(356, 14, kOverlayDim);
}

void Renderer::drawLevelMeters(const Params&, const Snapshot& snapshot, const UiState&, const OverlayFrame&, float) {
    const float levels[2] = {snapshot.outputPeak.left, snapshot.outputPeak.right};
    const int rows[2] = {10, 15};
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 10; ++i) {
            std::uint32_t colour = kOverlayLine;
            if (levels[ch] > kMeterThresholds[i]) // strictly: a level at a threshold stays unlit
                colour = i < 8 ? kOverlayAccent : kOverlayWarm;
            fillRect(456 + 4 * i, rows[ch], 3, 3, colour);
        }
}

void Renderer::drawTopBarButtons(const Params& eff, const Snapshot&, const UiState& ui, const OverlayFrame&, float) {
    fillRect(501, 5, 16, 17, hovered(ui, kStopZone) ? kOverlayLine : kOverlayPanel);
    fillRect(506, 10, 6, 6, kOverlayWarm);

    if (eff[ParamId::Hold] > 0.5f) {
        fillRect(521, 5, 45, 17, kOverlayAccent);
        drawText(532, 10, "HOLD", kOverlayDark, 1, false);
    } else {
        fillRect(521, 5, 45, 17, hovered(ui, kHoldZone) ? kOverlayLine : kOverlayPanel);
        drawText(532, 10, "HOLD", kOverlayDim, 1, false);
    }

    const bool guide = hovered(ui, kGuideZone) || ui.helpOverlay;
    fillRect(573, 5, 18, 17, guide ? kOverlayAccent : kOverlayPanel);
    drawText(580, 10, "?", guide ? kOverlayDark : kOverlayBright, 1, false);
}

} // namespace lake
