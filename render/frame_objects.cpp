// The objects standing on the lake, far ones first: contact shadow, level ring, reflection
// streaks, candle light, radio fog and pulse, the object itself, selection brackets and the
// strength label of a Shift-drag.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/water/water_field.h"
#include "render/layout.h"
#include "render/renderer.h"
#include "render/ui_state.h"

namespace lake {

namespace {

// One visible thing on the lake. Slots 0 to 7 are the placeable objects, 8 is the echo, 9 the fx
// candle and 10 the radio.
struct Placed {
    int slot;
    float key; // lake v: farther objects are drawn first
};

// Streak colours by kind (0 and 6 never stand on the lake).
constexpr std::uint32_t kStreakColour[9] = {0, 0x55627B, 0x83CBF2, 0xE9DDD1, 0xE696AB, 0x8ABBB0, 0, 0xFFBC74, 0xC1DEF2};
// Half widths of the six streak rows in pixels at depth scale 1, narrowing away from the object.
constexpr int kStreakHalf[6] = {8, 6, 5, 5, 3, 2};
} // namespace

// Collects the visible slots sorted by depth, then paints each one completely, from shadow to
// label, before the next. Positions and switches come from eff, live levels from snapshot.
void Renderer::paintFrameObjects(const Params& eff, const Snapshot& snapshot, const UiState& ui, float t) {
    const int hovered = ui.objectAt(eff);
    const bool hoverShows =
        inWaterBand(ui.pointerX, ui.pointerY) && !ui.helpOverlay && !ui.presetListOpen;

    // Visible slots in a stable insertion sort by increasing v.
    Placed list[11];
    int count = 0;
    // The strict comparison keeps equal keys in the order they were inserted: an echo at the same
    // v as an object is drawn after it. The list has room for 11 entries, the eight objects plus
    // three.
    auto insert = [&](int slot, float key) {
        int at = count;
        while (at > 0 && list[at - 1].key > key) {
            list[at] = list[at - 1];
            --at;
        }
        list[at] = {slot, key};
        ++count;
    };
    // Type, X and Y of a slot are adjacent parameters, hence the stride of 3. Type 0 means the
    // slot is empty.
    for (int k = 0; k < kObjectSlots; ++k)
        if (decodeList(eff[ParamId::ObjectType + 3 * k], 4) != 0)
            insert(k, eff[ParamId::ObjectY + 3 * k]);
    if (decodeToggle(eff[ParamId::EchoOn]))
        insert(8, eff[ParamId::EchoY]);
    if (decodeToggle(eff[ParamId::FxOn]))
        insert(9, eff[ParamId::FxY]);
    if (decodeToggle(eff[ParamId::RadioOn]))
        insert(10, eff[ParamId::RadioProximity]);

    for (int n = 0; n < count; ++n) {
        const int slot = list[n].slot;
        int kind;
        float u, v, level;
        if (slot < 8) {
            kind = decodeList(eff[ParamId::ObjectType + 3 * slot], 4);
            u = eff[ParamId::ObjectX + 3 * slot];
            v = eff[ParamId::ObjectY + 3 * slot];
            level = snapshot.objectActivity[slot];
        } else if (slot == 8) {
            kind = IconKind::Echo;
            u = eff[ParamId::EchoX];
            v = eff[ParamId::EchoY];
            level = snapshot.echoActivity.left;
        } else if (slot == 9) {
            kind = IconKind::Fx;
            u = eff[ParamId::FxDrive];
            v = eff[ParamId::FxY];
            level = 0.0f; // set below: an unlit candle has no level
        } else {
            kind = IconKind::Radio;
            u = eff[ParamId::RadioPan];
            v = eff[ParamId::RadioProximity];
            const float peak = snapshot.outputPeak.left + snapshot.outputPeak.right;
            // Doubled, capped at 1, then scaled by the blend: peaks of 0.2 and 0.2 with a blend of
            // 0.5 give 0.8 x 0.5 = 0.4.
            level = (peak < 0.0f ? 0.0f : std::min(1.0f, 2.0f * peak)) * eff[ParamId::RadioBlend];
        }
        const bool alt = kind == IconKind::Fx && decodeToggle(eff[ParamId::FxBypass]);
        if (slot == 9)
            level = alt ? 0.0f : snapshot.candleGlow;

        const int x = lakePixelX(u);
        int y = lakePixelY(v);
        if (kind != IconKind::Bass) {
            // Everything but the heavy stone bobs with the field under it, at most 2 pixels.
            const float h = snapshot.heights[waterCellRow(v)][waterCellColumn(u, v)];
            // Whole pixels only: h = 0.6 gives 1.2, rounded to 1. Rows count downwards, so a
            // raised surface reduces y, and everything painted from here on follows the moved y.
            const float b = 2.0f * h < -2.0f ? -2.0f : std::round(std::min(2.0f * h, 2.0f));
            y -= static_cast<int>(b);
        }
        const float g = depthScale(v);

        blendGlowEllipse(x, y + 1, static_cast<int>(19.0f * g), 5, 0x060E26, 0.32f);
        // The ring's opacity runs from 0.15 at rest to 0.215 at level 1 or above.
        blendRingEllipse(x, y, static_cast<int>(18.0f * g), 4, 0x99C6DF,
                         level < 0.0f ? 0.15f : 0.15f + 0.065f * std::min(level, 1.0f));
        const std::uint32_t streak = alt ? 0x998792 : kStreakColour[kind];
        for (int r = 1; r <= 6; ++r) {
            const int row = y + 2 * r;
            // Rows only move down, so none after this one can be in the water; a row above the
            // canvas is merely skipped because later ones may be visible.
            if (row > kWaterBottom)
                break;
            if (row < 0)
                continue;
            const int hw = static_cast<int>(static_cast<float>(kStreakHalf[r - 1]) * g);
            // The left edge sways by at most 2 pixels, and the 3r phase keeps the rows out of
            // step.
            const int x0 = x - hw + static_cast<int>(2.0f * std::sin(0.6f * t + 3.0f * static_cast<float>(r)));
            const float a = std::min(1.0f, 0.05f * static_cast<float>(7 - r));
            const int end = std::min(x0 + 2 * hw, kCanvasWidth);
            // One pixel in nine stays unpainted. The pattern hangs on x and not on the swaying x0,
            // so gaps hold still while the edges move, and it shifts by 3 pixels per row: at
            // offsets -5 and 4 in row 1, at 1 in row 2.
            for (int px = std::max(x0, 0); px < end; ++px)
                if ((px - x + 3 * r + 2) % 9 != 0) // gaps in the streak
                    frame[row][px] = blendColour(frame[row][px], streak, a);
        }
        if (kind == IconKind::Fx)
            drawCandleLight(eff, snapshot, x, y, t);
        if (kind == IconKind::Radio && level > 0.0f) {
            const float f = eff[ParamId::RadioFog];
            blendGlowEllipse(x, y - 7, static_cast<int>(21.0f * f) + 18, static_cast<int>(7.0f * f) + 8, 0xB9ECFF,
                             (0.23f * f + 0.14f) * level);
            // The fraction of 0.49t runs from 0 to 1 and repeats. The ring grows from 16 to 40
            // pixels (times g) while fading to nothing, so the jump back to the start does not
            // show.
            const float ph = 0.49f * t - std::floor(0.49f * t);
            blendRingEllipse(x, y, static_cast<int>((24.0f * ph + 16.0f) * g), static_cast<int>(5.0f * ph) + 4, 0xE0F3FF,
                             0.38f * level * (1.0f - ph));
        }
        // Painted after the light, fog and pulse so that the object stands in front of them.
        drawObjectOnWater(kind, x, y, v, t, alt);

        // A selected slot keeps its brackets even when an open overlay or list suppresses those
        // for hovering.
        if (slot == ui.selectedObject || (slot == hovered && hoverShows)) {
            const int d = static_cast<int>(14.0f * g + 0.5f);
            fillRect(x - d, y - 8, 1, 6, 0xE0F3FF);
            fillRect(x - d, y - 8, 3, 1, 0xE0F3FF);
            fillRect(x + d, y - 8, 1, 6, 0xE0F3FF);
            fillRect(x + d - 2, y - 8, 3, 1, 0xE0F3FF);
        }
        // Only the eight object slots have a strength parameter, one each, so its index has no
        // stride of 3.
        if (slot == ui.strengthDragSlot && slot < 8) {
            const float strength = eff[ParamId::ObjectStrength + slot];
            // Keeps the 90-pixel panel on the 600-pixel canvas: at the limits it covers columns 2
            // to 91 and 508 to 597.
            const int cx = std::clamp(x, 47, 553);
            const int by = y >= 150 ? y - 33 : y + 18; // below the object near the far shore
            fillRect(cx - 45, by - 3, 90, 14, 0x090F21);
            const std::string label = "STRENGTH " + std::to_string(static_cast<int>(100.0f * strength + 0.5f)) + "%";
            // Centres the text at 6 pixels per character: the 12 characters of "STRENGTH 43%"
            // start at cx - 36.
            drawText(cx - 3 * static_cast<int>(label.size()), by, label, 0x64FFE1, 1, false);
            fillRect(cx - 35, by + 9, static_cast<int>(70.0f * strength), 1, 0x64FFE1);
        }
    }
}

} // namespace lake
