// The water menu over the sky: six water cells with their waveforms and names, and the
// DEPTH, SHAPE, PULL and SPRAY sliders. An open menu shows only while the pointer is over
// the top bar or the sky, or while one of its sliders is dragged.
#include <cmath>
#include <cstdio>

#include "engine/water/water_tables.h"
#include "render/layout.h"
#include "render/overlay/overlay.h"
#include "render/renderer.h"
#include "render/ui_state.h"

namespace lake {

namespace {

constexpr int kSliderParams[4] = {ParamId::Depth, ParamId::Shape, ParamId::Pull, ParamId::Spray};
constexpr const char* kSliderNames[4] = {"DEPTH", "SHAPE", "PULL", "SPRAY"};
constexpr std::uint32_t kInactiveSpray = 0x536889;
constexpr int kSliderLength = 79;

} // namespace

bool Renderer::drawWaterMenu(const Params& eff, const Snapshot& snapshot, const UiState& ui, const OverlayFrame& f,
                             float) {
    const bool pointerAbove = ui.pointerY >= kTopBarTop && ui.pointerY <= kSkyBottom;
    if (!ui.waterMenuOpen || !(pointerAbove || ui.sliderGroup <= -2))
        return false;

    // Veil the sky toward dark at weight 220.
    for (int y = kSkyTop; y <= kSkyBottom; ++y)
        for (int x = 0; x < kCanvasWidth; ++x)
            frame[y][x] = blendWeighted(frame[y][x], kOverlayDark, 220);

    const int w = f.water;
    const int hc = waterMenuCellAt(ui.pointerX, ui.pointerY);
    for (int c = 0; c < 6; ++c) {
        const int x0 = kWaterCellsZone.x0 + kWaterCellWidth * c;
        const std::uint32_t own = kWaterColours[c];
        if (c == w) {
            fillRect(x0, 33, 94, 39, blendWeighted(kOverlayPanel, own, 43));
            fillRect(x0, 33, 94, 1, own);
        } else if (c == hc) {
            fillRect(x0, 33, 94, 39, kOverlayLine);
        }
        const std::uint32_t curve = (c == w || c == hc) ? own : blendWeighted(kOverlayDim, own, 143);
        // The current water follows the voices' mean shape; the others show the parameter.
        const float morph = c == w ? snapshot.meanShape : eff[ParamId::Shape];
        int yPrev = 0;
        for (int i = 0; i < 64; ++i) {
            const float s = waterPreviewSample(c, morph, static_cast<float>(i) / 64.0f);
            const int y = 47 - static_cast<int>(std::roundf(10.0f * s));
            if (i > 0)
                drawLine(x0 + 14 + i, yPrev, x0 + 15 + i, y, curve);
            yPrev = y;
        }
        drawTextCentred(x0 + 47, 60, kWaterNames[c], c == w ? own : (c == hc ? kOverlayBright : kOverlayDim));
    }

    // LAKE has no water layer to shape: only SPRAY applies there.
    int first = 0;
    if (w == 0) {
        drawText(23, 85, "LAKE   /   CHOOSE ANOTHER WATER FOR DEPTH, SHAPE AND PULL", kOverlayDim, 1, false);
        first = 3;
    }
    const int hoveredSlider = waterMenuSliderAt(ui.pointerX, ui.pointerY);
    for (int i = first; i < 4; ++i) {
        const int param = kSliderParams[i];
        const float v = clamp01(eff[param]);
        const int xs = 64 + 144 * i;
        const bool active = hoveredSlider == i || ui.draggedParam == param;
        const bool spray = i == 3;
        const bool sprayOff = spray && (eff[ParamId::Drops] < 0.5f || !(eff[ParamId::Spray] > 0.0f));
        const std::uint32_t colour = !spray ? kWaterColours[w] : (sprayOff ? kInactiveSpray : kOverlayAccent);
        if (active) {
            char text[24];
            std::snprintf(text, sizeof text, "%d%%", static_cast<int>(100.0f * v + 0.5f));
            drawText(19 + 144 * i, 85, text, sprayOff ? kOverlayDim : colour, 1, false);
        } else {
            drawText(19 + 144 * i, 85, kSliderNames[i], sprayOff ? kOverlayDim : kOverlayBright, 1, false);
        }
        const int fill = static_cast<int>(static_cast<float>(kSliderLength) * v + 0.5f);
        fillRect(xs, 87, kSliderLength + 1, 2, kOverlayLine);
        fillRect(xs, 87, fill, 2, colour);
        fillRect(xs + fill - 1, 85, 3, 6, active ? kOverlayBright : colour);
        if (i == 1) {
            // Where the voices' mean shape is now, beside the parameter's own knob.
            const int xd = 208 + static_cast<int>(static_cast<float>(kSliderLength) * clamp01(snapshot.meanShape));
            fillRect(xd, 92, 2, 2, kOverlayBright);
        }
    }
    fillRect(0, kSkyBottom, kCanvasWidth, 1, kOverlayLine);
    return true;
}

} // namespace lake
